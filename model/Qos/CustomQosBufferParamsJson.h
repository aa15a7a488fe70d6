#pragma once
// The JSON form of the buffer parameters: objects of their fields (model/Qos/RecordJson.h).
#include "model/Qos/CustomQosBufferParams.h"
#include "model/Qos/RecordJson.h"
