#pragma once
// The JSON form of the CoPP counter table index (a number); the key is a
// record (model/Qos/RecordJson.h).
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/CoppCounterKeys.h"
#include "model/Qos/EnumsJson.h"
#include "model/Qos/RecordJson.h"

namespace Qos {

QOS_VALUE_JSON(PolicyClassMapTobrinIndex)

}  // namespace Qos
