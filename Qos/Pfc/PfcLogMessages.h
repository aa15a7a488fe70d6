#pragma once
// The structured log messages of the PFC watchdog configuration and their
// rate-limited handles, which live from program load to process exit.
#include "platform/Log/LogDescriptor.h"
#include "platform/Log/LogHandle.h"

namespace Qos::Agent {

// A polling interval too long for a limit was replaced; arguments: the
// configured interval, the limit's name, the limit, the interval applied,
// the text that ends the message.
extern Kiv::LogDescriptor pfcWatchdogCfgWarning;
// The configured interval applies again; arguments: the interval, the
// timeout, the text that ends the message.
extern Kiv::LogDescriptor pfcWatchdogCfgCorrTimeout;
// As above, with the recovery time before the text that ends the message.
extern Kiv::LogDescriptor pfcWatchdogCfgCorrTimeoutRecoveryTime;

extern Kiv::LogHandle pfcWatchdogCfgWarningLog;
extern Kiv::LogHandle pfcWatchdogCfgCorrTimeoutLog;
extern Kiv::LogHandle pfcWatchdogCfgCorrTimeoutRecoveryTimeLog;

}  // namespace Qos::Agent
