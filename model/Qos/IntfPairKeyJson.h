#pragma once
// The JSON form of the records of model/Qos/IntfPairKey.h: objects of their fields
// (model/Qos/RecordJson.h).
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/RecordJson.h"
#include "platform/Plexa/IntfIdJson.h"
