#pragma once
// The JSON form of the types of model/Qos/ProfilePriority.h.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/ProfilePriority.h"

namespace Qos {

QOS_VALUE_JSON(ProfilePriority)

}  // namespace Qos
