#pragma once
// The PFC watchdog's operational polling interval: a configured interval
// that is too long for the timeout or the recovery time is replaced by one
// short enough, and the change into and out of such a conflict is logged.
// The global and the per-port watchdog configuration share these rules.
#include <string_view>

#include "platform/Pelko/Duration.h"

namespace Qos::Agent {

// Which limit a polling interval is too long for.
enum conflictCfgType { noConflict = 0, timeoutConflict = 1, recoveryTimeConflict = 2 };

// The interval that guarantees the watchdog's performance for `limit`: half
// of it below 0.2 s, `fallback` otherwise, in whole milliseconds.
Pelko::Duration autoCorrectPfcWatchdogPollingInterval(Pelko::Duration limit,
                                                      Pelko::Duration fallback);

// A polling interval of exactly half the timeout (or recovery time) is no
// conflict; a recovery time equal to the timeout is judged as the timeout.
conflictCfgType getPfcWatchdogCfgConflictDetails(Pelko::Duration timeout,
                                                 Pelko::Duration recoveryTime, bool recoveryForced,
                                                 Pelko::Duration pollingInterval);

// One watchdog configuration, global or of a port.
struct PfcWatchdogTimers {
   Pelko::Duration timeout = 0;
   Pelko::Duration recoveryTime = 0;
   bool recoveryForced = false;
   Pelko::Duration pollingInterval = 0;

   // A recovery time counts only while it is above 0 and not forced.
   bool recoveryApplies() const { return recoveryTime > 0 && !recoveryForced; }
   conflictCfgType conflict() const {
      return getPfcWatchdogCfgConflictDetails(timeout, recoveryTime, recoveryForced,
                                              pollingInterval);
   }
   friend bool operator==(PfcWatchdogTimers const&, PfcWatchdogTimers const&) = default;
};

enum class PfcWatchdogMessage {
   none,
   warningTimeout,
   warningRecoveryTime,
   correctedTimeout,
   correctedTimeoutRecoveryTime,
};

// Whether a conflict that persists with the same values is logged again.
enum class PfcConflictReporting { onChange, always };

struct PfcWatchdogOutcome {
   Pelko::Duration interval = 0;
   PfcWatchdogMessage message = PfcWatchdogMessage::none;
   friend bool operator==(PfcWatchdogOutcome const&, PfcWatchdogOutcome const&) = default;
};

// The interval for `now` and the message its change from `before` calls
// for. The interval depends on `now` alone.
PfcWatchdogOutcome pfcWatchdogOutcome(PfcWatchdogTimers const& now, PfcWatchdogTimers const& before,
                                      PfcConflictReporting reporting);

// Emits the outcome's message for `now`; `suffix` ends the text (the
// interface a port's message is about, or empty).
void pfcWatchdogOutcomeLog(PfcWatchdogOutcome const& outcome, PfcWatchdogTimers const& now,
                           std::string_view suffix);

}  // namespace Qos::Agent
