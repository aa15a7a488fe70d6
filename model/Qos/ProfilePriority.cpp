/*
 * Writes a priority as a plain number, in JSON and as text, and reads it back within 0 to 255.
 */
#include "model/Qos/ProfilePriority.h"
#include "model/Qos/ProfilePriorityJson.h"

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos {

namespace {
constexpr char typeName[] = "Qos::ProfilePriority";
}

std::string toString(ProfilePriority const& v) {
   return std::to_string(v.value());
}
QOS_DEFINE_OSTREAM(ProfilePriority)

void to_json(nlohmann::json& j, ProfilePriority const& v) {
   j = v.value();
}

void from_json(nlohmann::json const& j, ProfilePriority& v) {
   // The range is applied before the cast to 8 bits: 256 would otherwise wrap to 0, the invalid
   // priority.
   v = static_cast<std::uint8_t>(jsonInteger(j, typeName, 0, 255));
}

std::string kivKeyToText(ProfilePriority const& k) {
   return toString(k);
}

void kivKeyFromText(std::string const& text, ProfilePriority& k) {
   k = static_cast<std::uint8_t>(keyTextInteger(text, typeName, 0, 255));
}

}  // namespace Qos
