#pragma once
// The JSON form of the records of model/Qos/Pairs.h: objects of their fields
// (model/Qos/RecordJson.h).
#include "model/Qos/BoundedJson.h"
#include "model/Qos/Pairs.h"
#include "model/Qos/RecordJson.h"
