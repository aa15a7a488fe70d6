/*
 * Holds the parts of enumeration reading and writing that do not depend on the type, for the
 * functions the QOS_*_ENUM_DEFINE macros generate. A number is first read with the bounds 0 to
 * 255, so it fits the 8-bit type, and enumMember then narrows it to what the type takes.
 */
#include "model/Qos/EnumSupport.h"
#include "model/Qos/EnumSupportJson.h"

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

#include <fmt/format.h>

namespace Qos {

long long enumFromJson(nlohmann::json const& j, char const* typeName) {
   return jsonInteger(j, typeName, 0, 255);
}

long long enumFromKeyText(std::string const& text, char const* typeName) {
   return keyTextInteger(text, typeName, 0, 255);
}

// Lists the accepted members in the message: 2 read as a Direction gives "Qos::Direction: 2 names
// no member (0 directionInput_, 1 directionOutput_)". Key text that names no member also ends
// here, so it too fails with a JsonError.
void noEnumMember(long long v, char const* typeName,
                  std::vector<std::pair<unsigned, char const*>> const& members) {
   std::string list;
   for (auto const& [n, name] : members)
      list += fmt::format("{}{} {}", list.empty() ? "" : ", ", n, name);
   throw Kiv::JsonError("", fmt::format("{}: {} names no member ({})", typeName, v, list));
}

// For 64 read as a DscpVal, whose last is 63, the text is "Qos::DscpVal: 64 is not from 0 to 63".
void beyondEnumRange(long long v, char const* typeName, long long last) {
   throw Kiv::JsonError("", fmt::format("{}: {} is not from 0 to {}", typeName, v, last));
}

void enumToJson(nlohmann::json& j, unsigned value) {
   j = value;
}

}  // namespace Qos
