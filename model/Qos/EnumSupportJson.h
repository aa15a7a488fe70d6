#pragma once
// The JSON form of the data model's enumerations: the number, 0 to 255.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/EnumSupport.h"

namespace Qos {

long long enumFromJson(nlohmann::json const& j, char const* typeName);
void enumToJson(nlohmann::json& j, unsigned value);

}  // namespace Qos
