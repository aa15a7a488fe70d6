/*
 * Conversions for bounded numbers that need no template: values pass as long long, so an 8-bit one
 * prints as a number, not a character, and readers get the range as arguments.
 */
#include "model/Qos/Bounded.h"
#include "model/Qos/BoundedJson.h"

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos::BoundedSupport {

void toJson(nlohmann::json& j, long long v) {
   j = v;
}

long long fromJson(nlohmann::json const& j, char const* typeName, long long lo, long long hi) {
   return jsonInteger(j, typeName, lo, hi);
}

long long fromKeyText(std::string const& text, char const* typeName, long long lo, long long hi) {
   return keyTextInteger(text, typeName, lo, hi);
}

std::ostream& print(std::ostream& os, long long v) {
   return os << v;
}

}  // namespace Qos::BoundedSupport
