/*
 * Turns the two policer keys into text and JSON and back; toString gives the key text too. Both
 * texts start with the numeric type and the priority, written and read by one pair of helpers, so
 * a change to one helper needs the matching change in the other. The readers fill local values
 * first and assign the result as their last step, so the caller's key is replaced as a whole.
 */
#include "model/Qos/PolicerKey.h"
#include "model/Qos/PolicerKeyJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

constexpr char policerKeyName[] = "Qos::PolicerKey";
constexpr char notifieeKeyName[] = "Qos::PolicerChangeNotifieeKey";

// The type goes out as its number, so renumbering the enum changes the key text.
std::string typeAndPriority(PolicerKey const& k) {
   return fmt::format("{}:{}", static_cast<unsigned>(k.policerType()), k.priority());
}

// Reads "type:priority:" off the front of `rest`.
void readTypeAndPriority(std::string_view& rest, char const* typeName, std::string_view whole,
                         InterfacePolicing::PolicerType& type, ProfilePriority& prio) {
   // Order matters here: the call moves `rest` past one field, so the type has to be read before
   // the priority.
   type = Kiv::keyFromText<InterfacePolicing::PolicerType>(keyTextField(rest, typeName, whole));
   prio = Kiv::keyFromText<ProfilePriority>(keyTextField(rest, typeName, whole));
}

}  // namespace

std::string toString(PolicerKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(PolicerKey)

void to_json(nlohmann::json& j, PolicerKey const& v) {
   j = {{"policerType", v.policerType()},
        {"policerName", v.policerName()},
        {"priority", v.priority()}};
}

void from_json(nlohmann::json const& j, PolicerKey& v) {
   auto type = InterfacePolicing::PolicerType::defaultPolicer_;
   InterfacePolicing::PolicerName name;
   ProfilePriority prio;
   JsonFields(j, policerKeyName)
       .field("policerType", type)
       .field("policerName", name)
       .field("priority", prio)
       .done();
   v = PolicerKey(type, name, prio);
}

std::string kivKeyToText(PolicerKey const& k) {
   return typeAndPriority(k) + ":" + k.policerName().value();
}

void kivKeyFromText(std::string const& text, PolicerKey& k) {
   std::string_view rest = text;
   auto type = InterfacePolicing::PolicerType::defaultPolicer_;
   ProfilePriority prio;
   readTypeAndPriority(rest, policerKeyName, text, type, prio);
   // Whatever follows the second colon is the name, colons included: "3:2:a:b" gives type 3,
   // priority 2 and name "a:b".
   k = PolicerKey(type, InterfacePolicing::PolicerName(rest), prio);
}

std::string toString(PolicerChangeNotifieeKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(PolicerChangeNotifieeKey)

void to_json(nlohmann::json& j, PolicerChangeNotifieeKey const& v) {
   j = {{"policerKey", v.policerKey()}, {"clientName", v.clientName()}};
}

void from_json(nlohmann::json const& j, PolicerChangeNotifieeKey& v) {
   PolicerKey key;
   std::string client;
   JsonFields(j, notifieeKeyName).field("policerKey", key).field("clientName", client).done();
   v = PolicerChangeNotifieeKey(key, client);
}

std::string kivKeyToText(PolicerChangeNotifieeKey const& k) {
   // Type 3, priority 2, name "pg1" and client "c" give "3:2:3:pg1:c".
   auto const& name = k.policerKey().policerName().value();
   return fmt::format("{}:{}:{}:{}", typeAndPriority(k.policerKey()), name.size(), name,
                      k.clientName());
}

void kivKeyFromText(std::string const& text, PolicerChangeNotifieeKey& k) {
   std::string_view rest = text;
   auto type = InterfacePolicing::PolicerType::defaultPolicer_;
   ProfilePriority prio;
   readTypeAndPriority(rest, notifieeKeyName, text, type, prio);
   auto length = static_cast<std::size_t>(keyTextInteger(keyTextField(rest, notifieeKeyName, text),
                                                         notifieeKeyName, 0, 1'000'000'000));
   // For "3:2:3:pg1:c" the rest is now "pg1:c": 5 characters, at least 3 + 1, with the colon at
   // index 3. The size test comes first to keep that index inside the text.
   if (rest.size() < length + 1 || rest[length] != ':') badKeyText(notifieeKeyName, text);
   InterfacePolicing::PolicerName name(rest.substr(0, length));
   rest.remove_prefix(length + 1);
   k = PolicerChangeNotifieeKey(PolicerKey(type, name, prio), std::string(rest));
}

}  // namespace Qos
