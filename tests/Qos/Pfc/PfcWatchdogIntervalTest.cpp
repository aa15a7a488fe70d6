// The polling-interval rules shared by the global and the per-port watchdog
// configuration, as tables without a machine.
#include <gtest/gtest.h>

#include <vector>

#include "Qos/Pfc/PfcWatchdogInterval.h"

namespace {

using namespace Qos::Agent;

// Runs tables of timer values, in seconds, through the polling-interval functions. The first gives
// the interval for a limit: the default, or half the limit when that is below 0.2, rounded to
// whole milliseconds. The second judges a configured interval against half the timeout and half
// the recovery time. The third joins both, yielding the interval to use and the message to log; it
// takes the previous timers as an argument.
TEST(PfcWatchdogIntervalTest, AutoCorrectionHalvesLimitsBelowTwoTenthsInWholeMilliseconds) {
   struct Case {
      Pelko::Duration limit, expected;
   };
   // 0.19 is halved to 0.095, while 0.2 already takes the default of 0.1. Rounding goes to the
   // nearest millisecond: 0.0015 halves to 0.00075 and becomes 0.001, 0.0009 halves to 0.00045 and
   // becomes 0.
   for (auto const& c : std::vector<Case>{{0.15, 0.075},
                                          {0.19, 0.095},
                                          {0.2, 0.1},
                                          {0.3, 0.1},
                                          {5.0, 0.1},
                                          {0.0015, 0.001},
                                          {0.0009, 0.0},
                                          {0.0, 0.0}}) {
      SCOPED_TRACE(c.limit);
      EXPECT_DOUBLE_EQ(autoCorrectPfcWatchdogPollingInterval(c.limit, 0.1), c.expected);
   }
   // The limit is large enough for the default to apply, so 0.2504 shows that the default is
   // rounded as well, not just a halved limit.
   EXPECT_DOUBLE_EQ(autoCorrectPfcWatchdogPollingInterval(1.0, 0.2504), 0.25) << "rounded too";
}

TEST(PfcWatchdogIntervalTest, ConflictClassification) {
   struct Case {
      Pelko::Duration timeout, recovery;
      bool forced;
      Pelko::Duration polling;
      conflictCfgType expected;
   };
   // A conflict needs an interval strictly above half the time it is judged against: 1 exceeds
   // 0.75, half of 1.5, but 0.5 does not exceed half of 1. A recovery time counts as the cause
   // only when it is shorter than the timeout.
   for (auto const& c : std::vector<Case>{
            {1.5, 0, false, 1, timeoutConflict},
            {1, 0, false, 0.5, noConflict},  // exactly half the timeout
            {2, 0.8, false, 0.5, recoveryTimeConflict},
            {2, 0.8, true, 0.5, noConflict},          // forced: no recovery time
            {2, 1.0, false, 0.5, noConflict},         // exactly half the recovery time
            {0.8, 0.8, false, 0.5, timeoutConflict},  // equal: judged as the timeout
            {0.8, 2, false, 0.5, timeoutConflict},    // recovery longer than timeout
            {0.8, 2, false, 0.4, noConflict},
            {0, 0.8, false, 5, noConflict},  // no timeout
            {2, 0.8, false, 0, noConflict},  // no polling interval
        }) {
      SCOPED_TRACE(testing::Message()
                   << c.timeout << " " << c.recovery << " " << c.forced << " " << c.polling);
      EXPECT_EQ(getPfcWatchdogCfgConflictDetails(c.timeout, c.recovery, c.forced, c.polling),
                c.expected);
   }
}

TEST(PfcWatchdogIntervalTest, OutcomeDependsOnTheNewValuesAndReportingOnTheChange) {
   using M = PfcWatchdogMessage;
   using R = PfcConflictReporting;
   // Polling at 1 exceeds half of 1.5, so this set conflicts with its timeout; rows use it both as
   // the new and as the previous configuration.
   PfcWatchdogTimers const conflicting{1.5, 0, false, 1};
   struct Case {
      PfcWatchdogTimers now, before;
      R reporting;
      PfcWatchdogOutcome expected;
   };
   // A conflict falls back to 0.1. On change, a repeated conflict warns again only if the time
   // that causes it changed: a recovery conflict at 0.8 stays quiet when the timeout goes from 3
   // to 2, but warns when the recovery time goes from 0.9 to 0.8. With no interval configured, the
   // shorter of the times that count is the limit, so 2 and 0.15 give 0.075, or 0.1 once recovery
   // is forced.
   for (auto const& c : std::vector<Case>{
            {conflicting, {}, R::onChange, {0.1, M::warningTimeout}},
            {conflicting, conflicting, R::onChange, {0.1, M::none}},
            {conflicting, conflicting, R::always, {0.1, M::warningTimeout}},
            {conflicting, {1.5, 0, true, 1}, R::onChange, {0.1, M::none}},
            {conflicting, {2, 0, false, 1}, R::onChange, {0.1, M::warningTimeout}},
            {{1.5, 0, false, 0.5}, conflicting, R::onChange, {0.5, M::correctedTimeout}},
            {{2, 0.8, false, 0.5}, {}, R::onChange, {0.1, M::warningRecoveryTime}},
            {{2, 0.8, false, 0.5}, {2, 0.8, false, 0.5}, R::onChange, {0.1, M::none}},
            {{2, 0.8, false, 0.5}, {3, 0.8, false, 0.5}, R::onChange, {0.1, M::none}},
            {{2, 0.8, false, 0.5},
             {2, 0.9, false, 0.5},
             R::onChange,
             {0.1, M::warningRecoveryTime}},
            {{2, 1.2, false, 0.5},
             {2, 0.8, false, 0.5},
             R::onChange,
             {0.5, M::correctedTimeoutRecoveryTime}},
            {{2, 0.8, true, 0.5}, {2, 0.8, false, 0.5}, R::onChange, {0.5, M::correctedTimeout}},
            {{0, 0, false, 7}, conflicting, R::always, {7, M::none}},
            {{0.15, 0, false, 0}, conflicting, R::always, {0.075, M::none}},
            {{2, 0.15, false, 0}, {}, R::always, {0.075, M::none}},
            {{2, 0.15, true, 0}, {}, R::always, {0.1, M::none}},
            {{1, 0, false, 0.5}, {}, R::always, {0.5, M::none}},
        }) {
      SCOPED_TRACE(testing::Message()
                   << c.now.timeout << " " << c.now.recoveryTime << " " << c.now.recoveryForced
                   << " " << c.now.pollingInterval << " after " << c.before.timeout << " "
                   << c.before.recoveryTime << " " << c.before.recoveryForced << " "
                   << c.before.pollingInterval);
      PfcWatchdogOutcome const got = pfcWatchdogOutcome(c.now, c.before, c.reporting);
      EXPECT_DOUBLE_EQ(got.interval, c.expected.interval);
      EXPECT_EQ(got.message, c.expected.message);
   }
}

}  // namespace
