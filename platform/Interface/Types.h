#pragma once
// Value types and helpers of the interface library.
#include "platform/Interface/CpuCounter.h"
#include "platform/Interface/EthSpeed.h"
#include "platform/Interface/LoadIntervalConfig.h"
#include "platform/Interface/Rate.h"
