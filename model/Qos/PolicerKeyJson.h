#pragma once
// The JSON form of the types of model/Qos/PolicerKey.h.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/PolicerKey.h"

namespace Qos {

QOS_VALUE_JSON(PolicerKey)
QOS_VALUE_JSON(PolicerChangeNotifieeKey)

}  // namespace Qos
