/*
 * Explains why a key that parses still names no entry. unsetKeyFault finds the key type's row by
 * name and calls its function, which parses the text and checks the bounded fields for their unset
 * value. An empty string means there is nothing to report.
 */
#include "model/Qos/UnsetKeys.h"

#include <fmt/format.h>

#include <exception>
#include <optional>

#include "model/Qos/Numbers.h"
#include "model/Qos/Pairs.h"
#include "model/Qos/TxQueue.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

template <class B>
std::string unsetField(B v) {
   if (v.isValid()) return {};
   // The unary plus promotes small integer types to int, so they print as numbers and not as
   // characters.
   return fmt::format("{} {} is the unset value, which names no entry (a key is from {} to {})",
                      B::typeName(), +v.value(), +B::min, +B::max);
}

template <class K>
std::optional<K> read(std::string const& text) {
   // A parse failure becomes nullopt, which the callers turn into an empty result, because
   // malformed text is the key reader's to report.
   try {
      return Kiv::keyFromText<K>(text);
   } catch (std::exception const&) {
      return std::nullopt;
   }
}

template <class B>
std::string bounded(std::string const& text) {
   auto const k = read<B>(text);
   return k ? unsetField(*k) : std::string();
}

// The first of two fields that is unset.
std::string firstUnset(std::string a, std::string b) {
   // When both are empty this returns b, which is empty too, so a fully set pair reports nothing.
   return a.empty() ? b : a;
}

std::string cosDeiPair(std::string const& text) {
   auto const k = read<CosDeiPair>(text);
   return k ? firstUnset(unsetField(k->cos), unsetField(k->dei)) : std::string();
}

std::string tcDpPair(std::string const& text) {
   auto const k = read<TcDpPair>(text);
   return k ? firstUnset(unsetField(k->tc), unsetField(k->dp)) : std::string();
}

std::string txQueue(std::string const& text) {
   auto const k = read<TxQueue>(text);
   // Only the id is checked: "16:0" is reported for its id 16, whatever the queue type.
   return k ? unsetField(k->id) : std::string();
}

struct Row {
   std::string_view type;
   std::string (*fault)(std::string const&);
};

// The names must match the schema's spelling exactly; a type not listed here gets an empty result,
// as if its key were fine.
constexpr Row rows[] = {
    {"Qos::Dscp", bounded<Dscp>},
    {"Qos::Cos", bounded<Cos>},
    {"Qos::Exp", bounded<Exp>},
    {"Qos::Dei", bounded<Dei>},
    {"Qos::TrafficClass", bounded<TrafficClass>},
    {"Qos::TxQueueId", bounded<TxQueueId>},
    {"Qos::DropPrecedence", bounded<DropPrecedence>},
    {"Qos::PriorityGroup", bounded<PriorityGroup>},
    {"Qos::TxQueue", txQueue},
    {"Qos::CosDeiPair", cosDeiPair},
    {"Qos::TcDpPair", tcDpPair},
};

}  // namespace

std::string unsetKeyFault(std::string_view keyType, std::string const& text) {
   for (auto const& r : rows)
      if (r.type == keyType) return r.fault(text);
   return {};
}

}  // namespace Qos
