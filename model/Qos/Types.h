#pragma once
// Every hand-written value type of the QoS data model: bounded numbers,
// enumerations, bounded names, composite values and keys, and the interface
// classification. Entity schemas include this header.
#include "model/InterfacePolicing/Types.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/Enums.h"
#include "model/Qos/IntfClassification.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/Names.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/Pairs.h"
#include "model/Qos/PolicerKey.h"
#include "model/Qos/PolicyMapKeys.h"
#include "model/Qos/ProfilePriority.h"
#include "model/Qos/Rates.h"
#include "model/Qos/ServicePolicyKey.h"
#include "model/Qos/Stamps.h"
#include "model/Qos/Thresholds.h"
#include "model/Qos/TxQueue.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/String.h"
#include "platform/Plexa/IntfId.h"
