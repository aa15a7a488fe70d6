#pragma once
// The JSON form of hardware tx-queues: objects of their fields (model/Qos/RecordJson.h).
#include "model/Qos/HwTxQueue.h"
#include "model/Qos/RecordJson.h"
#include "model/Qos/TxQueueJson.h"
