/*
 * Gives the CoPP table index and the policy class key their text, JSON and hash forms. The index
 * is a plain decimal number everywhere. The key becomes six parts joined by ":", where escaped and
 * splitEscaped must stay exact inverses so that names holding ":" or "\" survive a round trip. Its
 * enumerations are written as numbers, and toString gives the same text as the collection key.
 */
#include "model/Qos/CoppCounterKeys.h"
#include "model/Qos/CoppCounterKeysJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <ostream>
#include <vector>

#include "platform/Kiv/CharRange.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ValueText.h"

namespace Qos {

namespace {

// Splits at ":" not preceded by "\" and removes the escapes.
std::vector<std::string> splitEscaped(std::string const& text) {
   // Starting with one empty part makes n separators give n + 1 parts, so empty text gives one
   // part and adjacent separators keep an empty name in its place.
   std::vector<std::string> parts(1);
   for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      // A "\" takes the next character literally: "a\:b:c" gives "a:b" and "c". A lone "\" at the
      // very end has nothing to escape and is kept.
      if (c == '\\' && i + 1 < text.size()) {
         parts.back() += text[++i];
      } else if (c == ':') {
         parts.emplace_back();
      } else {
         parts.back() += c;
      }
   }
   return parts;
}

// The "\" must be escaped as well as the ":"; otherwise a name ending in "\" would hide the
// separator that follows it, and the key would split into too few parts.
std::string escaped(std::string const& s) {
   std::string out;
   for (char c : s) {
      if (c == ':' || c == '\\') out += '\\';
      out += c;
   }
   return out;
}

// Formatting the enumeration itself would give the member's name, but the key text holds its
// number.
template <class E>
unsigned number(E e) {
   return static_cast<unsigned>(e);
}

template <class E>
E enumFromText(std::string const& s) {
   return Kiv::keyFromText<E>(s);
}

}  // namespace

PolicyClassMapTobrinIndex::PolicyClassMapTobrinIndex(Kiv::CharRange& in)
    : value_(Kiv::takeU64(in)) {}

void kivValueToStrep(std::string& out, PolicyClassMapTobrinIndex const& v) {
   out += std::to_string(v.value());
}

std::string toString(PolicyClassMapTobrinIndex const& v) {
   return std::to_string(v.value());
}
QOS_DEFINE_OSTREAM(PolicyClassMapTobrinIndex)

void to_json(nlohmann::json& j, PolicyClassMapTobrinIndex const& v) {
   j = v.value();
}

void from_json(nlohmann::json const& j, PolicyClassMapTobrinIndex& v) {
   // The first test accepts the whole unsigned 64-bit range, so values above the signed maximum
   // never reach get<long long>. The second accepts a non-negative number stored as signed. So -1,
   // 1.0 and "1" are all refused.
   if (!j.is_number_unsigned() && !(j.is_number_integer() && j.get<long long>() >= 0))
      throw Kiv::JsonError("", fmt::format("Qos::PolicyClassMapTobrinIndex: expected an unsigned "
                                           "integer, not {}",
                                           Kiv::jsonExcerpt(j)));
   v = PolicyClassMapTobrinIndex(j.get<Pelko::U64>());
}

std::string kivKeyToText(PolicyClassMapTobrinIndex const& k) {
   return toString(k);
}

void kivKeyFromText(std::string const& text, PolicyClassMapTobrinIndex& k) {
   Pelko::U64 v = 0;
   auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
   // from_chars stops at the first character that is not a digit, so comparing p with the end is
   // what refuses "12x". Signs, leading spaces and numbers of 2^64 or more fail through ec. k is
   // assigned only after all checks, so a failure leaves it unchanged.
   if (text.empty() || ec != std::errc() || p != text.data() + text.size())
      throw Kiv::KeyTextError(
          fmt::format("Qos::PolicyClassMapTobrinIndex: not an index: {}", Kiv::quoted(text)));
   k = PolicyClassMapTobrinIndex(v);
}

// Covers the same six fields that operator== compares; a field added to the key belongs in both,
// and in the text form.
std::size_t PolicyClassMapKey::hash() const noexcept {
   return hashOf(pmapName, number(type), number(direction), instanceName, cmapName,
                 number(cmapDirection));
}

std::string kivKeyToText(PolicyClassMapKey const& k) {
   return fmt::format("{}:{}:{}:{}:{}:{}", escaped(k.pmapName), number(k.type), number(k.direction),
                      escaped(k.instanceName), escaped(k.cmapName), number(k.cmapDirection));
}

void kivKeyFromText(std::string const& text, PolicyClassMapKey& k) {
   auto parts = splitEscaped(text);
   // A wrong number of parts is refused before k is touched. After that the fields are filled in
   // order, so an enumeration part that throws leaves the earlier fields already replaced.
   if (parts.size() != 6)
      throw Kiv::KeyTextError(
          fmt::format("Qos::PolicyClassMapKey: not a key: {}", Kiv::quoted(text)));
   k.pmapName = parts[0];
   k.type = enumFromText<MapType>(parts[1]);
   k.direction = enumFromText<Direction>(parts[2]);
   k.instanceName = parts[3];
   k.cmapName = parts[4];
   k.cmapDirection = enumFromText<Direction>(parts[5]);
}

std::string toString(PolicyClassMapKey const& k) {
   return kivKeyToText(k);
}
QOS_DEFINE_OSTREAM(PolicyClassMapKey)

}  // namespace Qos
