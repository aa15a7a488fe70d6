#pragma once
// Value types and helpers of the interface library.
#include "Interface/CpuCounter.h"
#include "Interface/EthSpeed.h"
#include "Interface/LoadIntervalConfig.h"
#include "Interface/Rate.h"
