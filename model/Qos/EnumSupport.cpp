#include "model/Qos/EnumSupport.h"
#include "model/Qos/EnumSupportJson.h"

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos {

long long enumFromJson(nlohmann::json const& j, char const* typeName) {
   return jsonInteger(j, typeName, 0, 255);
}

long long enumFromKeyText(std::string const& text, char const* typeName) {
   return keyTextInteger(text, typeName, 0, 255);
}

void enumToJson(nlohmann::json& j, unsigned value) {
   j = value;
}

}  // namespace Qos
