#pragma once
// The JSON form of the records of model/Qos/Rates.h: objects of their fields
// (model/Qos/RecordJson.h).
#include "model/Qos/BoundedJson.h"
#include "model/Qos/EnumsJson.h"
#include "model/Qos/Rates.h"
#include "model/Qos/RecordJson.h"
