/*
 * Works out the polling interval the PFC watchdog operates with and the log message that a change
 * of its timers calls for. pfcWatchdogOutcome() classifies the new and the previous timers,
 * shortens the interval when it is too long for its limit, and picks the message by comparing the
 * two states. pfcWatchdogOutcomeLog() then turns that result into a log entry. No timers are
 * remembered between calls, so the caller has to supply the previous ones.
 */
#include "Qos/Pfc/PfcWatchdogInterval.h"

#include <cmath>
#include <string>

#include "Qos/Pfc/PfcLogMessages.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Half of correctionThreshold, so the corrected interval does not jump where halving gives way to
// this fallback.
constexpr Pelko::Duration defaultPollingInterval = 0.1;
constexpr Pelko::Duration correctionThreshold = 0.2;

// The facility is looked up on the first call and the reference reused afterwards.
Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

}  // namespace

Pelko::Duration autoCorrectPfcWatchdogPollingInterval(Pelko::Duration limit,
                                                      Pelko::Duration fallback) {
   // A limit of 0.15 gives 0.075, while a limit of 0.5 gives the fallback. A limit of exactly 0.2
   // already takes the fallback.
   Pelko::Duration const value = limit < correctionThreshold ? limit / 2 : fallback;
   // Rounds to whole milliseconds: a limit of 0.1234 is halved to 0.0617, which is 61.7 ms and
   // becomes 0.062.
   return std::round(value * 1000) / 1000;
}

conflictCfgType getPfcWatchdogCfgConflictDetails(Pelko::Duration timeout,
                                                 Pelko::Duration recoveryTime, bool recoveryForced,
                                                 Pelko::Duration pollingInterval) {
   TRACE_AT(tracer(), 6, "getPfcWatchdogCfgConflictDetails");
   // pfcWatchdogOutcome() deals with zeros in the new timers before asking, so this test matters
   // there for the previous ones: coming from a zero timeout or interval counts as coming from no
   // conflict.
   if (pollingInterval == 0 || timeout == 0) return noConflict;
   // The recovery time is judged only when it is the tighter limit. With timeout 1, recovery time
   // 0.3 and polling 0.2, 0.4 exceeds 0.3 and the recovery time is in conflict. With recovery time
   // 2 and polling 0.6 it is passed over, and 1.2 against 1 is a timeout conflict.
   if (recoveryTime != 0 && !recoveryForced && 2 * pollingInterval > recoveryTime &&
       recoveryTime != timeout && timeout > recoveryTime)
      return recoveryTimeConflict;
   return 2 * pollingInterval > timeout ? timeoutConflict : noConflict;
}

PfcWatchdogOutcome pfcWatchdogOutcome(PfcWatchdogTimers const& now, PfcWatchdogTimers const& before,
                                      PfcConflictReporting reporting) {
   using M = PfcWatchdogMessage;
   // With a zero timeout the configured interval passes through unchanged, and the end of an
   // earlier conflict is not logged.
   if (now.timeout == 0) return {now.pollingInterval, M::none};
   // A zero polling interval is filled in from the tighter limit, without a message: timeout 1 and
   // recovery time 0.15 give 0.075.
   if (now.pollingInterval == 0) {
      bool const byRecovery = now.recoveryApplies() && now.timeout > now.recoveryTime;
      return {autoCorrectPfcWatchdogPollingInterval(byRecovery ? now.recoveryTime : now.timeout,
                                                    defaultPollingInterval),
              M::none};
   }
   conflictCfgType const old = before.conflict();
   bool const always = reporting == PfcConflictReporting::always;
   bool const samePolling = before.pollingInterval == now.pollingInterval;
   switch (now.conflict()) {
      case timeoutConflict: {
         // Only the limit in conflict and the polling interval count as the same values, so a
         // change of the recovery time alone does not repeat a timeout warning.
         bool const reported =
             old == timeoutConflict && before.timeout == now.timeout && samePolling;
         return {autoCorrectPfcWatchdogPollingInterval(now.timeout, defaultPollingInterval),
                 always || !reported ? M::warningTimeout : M::none};
      }
      case recoveryTimeConflict: {
         bool const reported = old == recoveryTimeConflict &&
                               before.recoveryTime == now.recoveryTime &&
                               before.recoveryForced == now.recoveryForced && samePolling;
         return {autoCorrectPfcWatchdogPollingInterval(now.recoveryTime, defaultPollingInterval),
                 always || !reported ? M::warningRecoveryTime : M::none};
      }
      case noConflict:
         break;
   }
   // The end of a conflict is logged only on the step out of it, and PfcConflictReporting::always
   // does not change that.
   if (old == noConflict) return {now.pollingInterval, M::none};
   return {now.pollingInterval,
           now.recoveryApplies() ? M::correctedTimeoutRecoveryTime : M::correctedTimeout};
}

void pfcWatchdogOutcomeLog(PfcWatchdogOutcome const& outcome, PfcWatchdogTimers const& now,
                           std::string_view suffix) {
   std::string const tail(suffix);
   // The warnings carry both the configured interval and its replacement; the corrected messages
   // need only the configured one, which is in force again.
   switch (outcome.message) {
      case PfcWatchdogMessage::none:
         return;
      case PfcWatchdogMessage::warningTimeout:
         Kiv::log(pfcWatchdogCfgWarningLog, now.pollingInterval, "timeout", now.timeout,
                  outcome.interval, tail);
         return;
      case PfcWatchdogMessage::warningRecoveryTime:
         Kiv::log(pfcWatchdogCfgWarningLog, now.pollingInterval, "recovery-time", now.recoveryTime,
                  outcome.interval, tail);
         return;
      case PfcWatchdogMessage::correctedTimeout:
         Kiv::log(pfcWatchdogCfgCorrTimeoutLog, now.pollingInterval, now.timeout, tail);
         return;
      case PfcWatchdogMessage::correctedTimeoutRecoveryTime:
         Kiv::log(pfcWatchdogCfgCorrTimeoutRecoveryTimeLog, now.pollingInterval, now.timeout,
                  now.recoveryTime, tail);
         return;
   }
}

}  // namespace Qos::Agent
