/*
 * Hands each enum to QOS_VALUE_JSON inside namespace Qos, the namespace that argument-dependent
 * lookup searches when nlohmann converts a value of a type declared there. The forward header only
 * declares the json type, so code that builds or reads json values needs the full nlohmann header
 * too.
 */
#pragma once
// The JSON form of the types of model/Qos/Enums.h.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/Enums.h"

namespace Qos {

QOS_VALUE_JSON(MapType)
QOS_VALUE_JSON(Direction)
QOS_VALUE_JSON(TrustMode)
QOS_VALUE_JSON(TxQueuePriority)
QOS_VALUE_JSON(RewriteEnableMode)
QOS_VALUE_JSON(ShapeRateUnit)
QOS_VALUE_JSON(GuaranteedBwUnit)
QOS_VALUE_JSON(QueueThresholdUnit)
QOS_VALUE_JSON(DropThresholdUnit)
QOS_VALUE_JSON(QueueType)
QOS_VALUE_JSON(ActionType)
QOS_VALUE_JSON(PolicerActionColour)
QOS_VALUE_JSON(RateUnit)
QOS_VALUE_JSON(BurstUnit)
QOS_VALUE_JSON(ClassMapMatchOption)
QOS_VALUE_JSON(ClassMapMatchCondition)
QOS_VALUE_JSON(ClassMapCpType)
QOS_VALUE_JSON(ClassMapCpStaticType)
QOS_VALUE_JSON(ClassMapMatchBuiltIn)
QOS_VALUE_JSON(DeiValue)
QOS_VALUE_JSON(DscpVal)
QOS_VALUE_JSON(CustomQosBufferValid)
QOS_VALUE_JSON(CustomQosBufferProfileInputStatus)

}  // namespace Qos
