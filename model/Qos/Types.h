#pragma once
// Every hand-written value type of the QoS data model: bounded numbers,
// enumerations, bounded names, composite values and keys, and the interface
// classification. Entity schemas include this header.
#include "InterfacePolicing/Types.h"
#include "Pelko/Duration.h"
#include "Pelko/String.h"
#include "Plexa/IntfId.h"
#include "Qos/BuiltInNames.h"
#include "Qos/Enums.h"
#include "Qos/IntfClassification.h"
#include "Qos/IntfPairKey.h"
#include "Qos/Names.h"
#include "Qos/Numbers.h"
#include "Qos/Pairs.h"
#include "Qos/PolicerKey.h"
#include "Qos/PolicyMapKeys.h"
#include "Qos/ProfilePriority.h"
#include "Qos/Rates.h"
#include "Qos/ServicePolicyKey.h"
#include "Qos/Stamps.h"
#include "Qos/Thresholds.h"
#include "Qos/TxQueue.h"
