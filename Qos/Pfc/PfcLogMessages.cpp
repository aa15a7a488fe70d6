/*
 * Defines three log messages about the PFC watchdog polling interval and a handle bound to each.
 * The formats are filled by position in printf style: each %g takes a floating-point number of
 * seconds and each %s a string, so a change to a format has to be matched wherever its arguments
 * are passed.
 */
#include "Qos/Pfc/PfcLogMessages.h"

namespace Qos::Agent {

// Severity 4 is a warning on the platform's scale, 6 a notice.
KIV_LOG_DESCRIPTOR(pfcWatchdogCfgWarning, "PFC_WATCHDOG_CFG_WARNING",
                   "Polling-interval %g second(s) is greater than half of %s %g second(s). "
                   "Setting polling-interval to %g second(s)%s",
                   "Notify the user that configuration for PFC Watchdog is faulty and fall back to "
                   "a config which guarantees watchdog performance",
                   4);
KIV_LOG_DESCRIPTOR(pfcWatchdogCfgCorrTimeout, "PFC_WATCHDOG_CFG_CORR_TIMEOUT",
                   "Applying user configured polling-interval %g second(s) as it is now less than "
                   "or equal to half of timeout %g second(s)%s",
                   "Use configured values when there are no conflicts", 6);
// Equality counts as fitting: with a timeout of 2 seconds and a recovery-time of 1 second, the
// text holds for a polling-interval up to 0.5 seconds.
KIV_LOG_DESCRIPTOR(pfcWatchdogCfgCorrTimeoutRecoveryTime,
                   "PFC_WATCHDOG_CFG_CORR_TIMEOUT_RECOVERY_TIME",
                   "Applying user configured polling-interval %g second(s) as it is now less than "
                   "or equal to half of both timeout %g second(s) and recovery-time %g second(s)%s",
                   "Use configured values when there are no conflicts", 6);

// Defined after the descriptors of this unit, so these are built after them.
Kiv::LogHandle pfcWatchdogCfgWarningLog(pfcWatchdogCfgWarning, 0.0, 1.0, 0, 0);
Kiv::LogHandle pfcWatchdogCfgCorrTimeoutLog(pfcWatchdogCfgCorrTimeout, 0.0, 1.0, 0, 0);
Kiv::LogHandle pfcWatchdogCfgCorrTimeoutRecoveryTimeLog(pfcWatchdogCfgCorrTimeoutRecoveryTime, 0.0,
                                                        1.0, 0, 0);

}  // namespace Qos::Agent
