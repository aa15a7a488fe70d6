/*
 * Writes and reads the two keys made of a direction and a name through one pair of helpers;
 * toString gives the key text, so a change of form shows in both.
 */
#include "model/Qos/PolicyMapKeys.h"
#include "model/Qos/PolicyMapKeysJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

// "direction:name", the form of both keys.
std::string directionNameText(Direction d, std::string const& name) {
   return fmt::format("{}:{}", static_cast<unsigned>(d), name);
}

// Only the first colon separates: "0:a:b" gives direction 0 and name "a:b", which is why the
// writer needs no escaping.
void directionNameFromText(std::string const& text, char const* typeName, Direction& d,
                           std::string& name) {
   std::string_view rest = text;
   d = Kiv::keyFromText<Direction>(keyTextField(rest, typeName, text));
   name = std::string(rest);
}

}  // namespace

std::string toString(CounterKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(CounterKey)

std::string kivKeyToText(CounterKey const& k) {
   return directionNameText(k.direction, k.cmapName);
}

void kivKeyFromText(std::string const& text, CounterKey& k) {
   // Reading into a fresh key leaves k alone until the whole text has been read.
   CounterKey r;
   directionNameFromText(text, "Qos::CounterKey", r.direction, r.cmapName);
   k = r;
}

std::string toString(PolicyMapHwStatusKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(PolicyMapHwStatusKey)

std::string kivKeyToText(PolicyMapHwStatusKey const& k) {
   return directionNameText(k.direction, k.pmapName);
}

void kivKeyFromText(std::string const& text, PolicyMapHwStatusKey& k) {
   // As for CounterKey, a throw while reading leaves k as it was.
   PolicyMapHwStatusKey r;
   directionNameFromText(text, "Qos::PolicyMapHwStatusKey", r.direction, r.pmapName);
   k = r;
}

}  // namespace Qos
