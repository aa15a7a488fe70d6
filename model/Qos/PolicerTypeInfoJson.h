#pragma once
// The JSON form of class policer identities: objects of their fields (model/Qos/RecordJson.h).
#include "model/InterfacePolicing/EnumsJson.h"
#include "model/Qos/BoundedNameJson.h"
#include "model/Qos/PolicerTypeInfo.h"
#include "model/Qos/ProfilePriorityJson.h"
#include "model/Qos/RecordJson.h"
