#pragma once
// The JSON form of the types of model/InterfacePolicing/Enums.h.
#include <nlohmann/json_fwd.hpp>

#include "model/InterfacePolicing/Enums.h"

namespace InterfacePolicing {

QOS_VALUE_JSON(PolicerDir)
QOS_VALUE_JSON(PolicerType)
QOS_VALUE_JSON(ConfigType)
QOS_VALUE_JSON(ConfigEventType)

}  // namespace InterfacePolicing
