#pragma once
// The JSON form of scheduling-group keys: objects of their fields (model/Qos/RecordJson.h).
#include "model/Qos/RecordJson.h"
#include "model/Qos/IntfSchedulingGroup.h"
#include "platform/Plexa/IntfIdJson.h"
