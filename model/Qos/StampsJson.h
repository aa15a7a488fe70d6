#pragma once
// The JSON form of the types of model/Qos/Stamps.h.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/Stamps.h"

namespace Qos {

QOS_VALUE_JSON(UniqueId)
QOS_VALUE_JSON(LoadInterval)

}  // namespace Qos
