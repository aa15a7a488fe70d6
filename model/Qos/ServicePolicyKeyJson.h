#pragma once
// The JSON form of the records of model/Qos/ServicePolicyKey.h: objects of their fields
// (model/Qos/RecordJson.h).
#include "model/Qos/BoundedNameJson.h"
#include "model/Qos/EnumsJson.h"
#include "model/Qos/RecordJson.h"
#include "model/Qos/ServicePolicyKey.h"
