// The PFC status mirror's global settings: copied into the DCB
// configuration when they differ, the watchdog version raised for the
// settings the DCB agents program, the operational polling interval with
// its conflict messages, and the clear requests passed on as times.
#include <string>
#include <vector>

#include "platform/Kiv/System.h"
#include "tests/Qos/Pfc/PfcTestSupport.h"

namespace PfcTest {
namespace {

using CA = Pfc::Config::Attr;

// One mirrored setting: writes a value into the status, tells whether the
// DCB configuration holds it, and whether the write raises the version.
struct Setting {
   std::string name;
   // The int is an index into the setting's list of values, not a value itself. That hides the
   // value's type, so settings of different types fit into one table.
   std::function<void(Qos::Status&, int)> put;
   std::function<bool(Pfc::Config const&, int)> holds;
   // Names the attribute on the DCB side, whose publications the test counts.
   Pelko::FieldId configAttr;
   bool raisesVersion;
};

// Turns a typed setter, reader and list of values into the untyped functions of a Setting. The
// lambdas capture by copy, so they own the values and stay usable after this call returns.
template <class V>
Setting setting(std::string name, void (Qos::Status::*put)(V const&),
                V const& (Pfc::Config::*read)() const, Pelko::FieldId attr, bool raises,
                std::vector<V> values) {
   return {name, [=](Qos::Status& s, int i) { (s.*put)(values[i]); },
           [=](Pfc::Config const& c, int i) { return (c.*read)() == values[i]; }, attr, raises};
}

// Expands to four arguments of setting(): the name, the status's setter, the configuration's
// reader and its attribute. It relies on both entities using the same attribute name.
#define QOS_TEST_SETTING(attribute) \
#attribute, &Qos::Status::attribute##Is, &Pfc::Config::attribute, CA::attribute

std::vector<Setting> settings() {
   using Pfc::WatchdogAction;
   using Recovery = Pfc::WatchdogRecoveryConfig;
   // Each list needs two different values, and the first must differ from what a new configuration
   // holds, or start-up would have nothing to write and raise no version. The two recovery
   // settings share the time 3.0 and differ in the flag, so the comparison has to include the
   // flag.
   return {
       setting<bool>(QOS_TEST_SETTING(pfcTaggedUseTrust), false, {true, false}),
       setting<Pelko::U8>(QOS_TEST_SETTING(rxPfcPrioritiesHonored), true, {0x28, 0x81}),
       setting<Pelko::Duration>(QOS_TEST_SETTING(watchdogTimeout), true, {2.5, 0.75}),
       setting<Recovery>(QOS_TEST_SETTING(watchdogRecoveryCfg), true,
                         {Recovery{3.0, true}, Recovery{3.0, false}}),
       setting<WatchdogAction>(QOS_TEST_SETTING(watchdogAction), false,
                               {WatchdogAction::drop, WatchdogAction::errDisable}),
       setting<WatchdogAction>(QOS_TEST_SETTING(watchdogNonDisruptiveAction), false,
                               {WatchdogAction::forward, WatchdogAction::notifyOnly}),
       setting<Pelko::Duration>(QOS_TEST_SETTING(watchdogPollingInterval), true, {0.1, 0.25}),
       setting<Pelko::U8>(QOS_TEST_SETTING(watchdogNonDisruptivePriorities), true, {0x0f, 0xf0}),
       setting<bool>(QOS_TEST_SETTING(forcedNonDisruptiveBehaviour), true, {true, false}),
       setting<bool>(QOS_TEST_SETTING(overrideAction), false, {true, false}),
   };
}
#undef QOS_TEST_SETTING

class PfcStatusMirrorTest : public Fixture {};

TEST_F(PfcStatusMirrorTest, EachSettingIsWrittenOnlyWhenItDiffers) {
   for (auto const& s : settings()) {
      SCOPED_TRACE(s.name);
      sm.reset();
      status = Qos::Status::StatusIs("status");
      pfcConfig = Pfc::Config::ConfigIs("config");
      // Set before build(), so the first check covers the copy made at start-up.
      s.put(*status, 0);
      build();
      EXPECT_TRUE(s.holds(*pfcConfig, 0)) << "at start-up";
      // One differing setting raises the version once. The operational interval recomputed for a
      // new timer does not add a raise of its own.
      EXPECT_EQ(pfcConfig->watchdogVersion(), s.raisesVersion ? 1u : 0u);

      // Attached after start-up, so that the writes made there do not count.
      Publications published(*pfcConfig);
      s.put(*status, 0);
      run();
      EXPECT_EQ(published.total(), 0u) << "an equal value writes nothing";

      s.put(*status, 1);
      run();
      EXPECT_TRUE(s.holds(*pfcConfig, 1));
      // Counted for this attribute alone, because a timer setting also publishes the version and
      // the operational interval.
      EXPECT_EQ(published.count(s.configAttr), 1u);
      EXPECT_EQ(pfcConfig->watchdogVersion(), s.raisesVersion ? 2u : 0u);
   }
}

TEST_F(PfcStatusMirrorTest, ClearRequestsArePassedOnAsTheTimeTheyAreHandled) {
   struct Clear {
      std::string name;
      void (Qos::Status::*request)(Pelko::Duration const&);
      Pelko::Duration const& (Pfc::Config::*read)() const;
   };
   std::vector<Clear> const clears{
       {"clearWatchdogDropCounters", &Qos::Status::clearWatchdogDropCountersIs,
        &Pfc::Config::clearWatchdogDropCounters},
       {"clearWatchdogCounters", &Qos::Status::clearWatchdogCountersIs,
        &Pfc::Config::clearWatchdogCounters},
       {"clearHistoryCounters", &Qos::Status::clearHistoryCountersIs,
        &Pfc::Config::clearHistoryCounters},
   };
   // These requests exist before the mirror does. Start-up must not take them for new ones, or
   // each restart would clear the counters again.
   for (auto const& c : clears) ((*status).*c.request)(5.0);
   build();
   for (auto const& c : clears) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(((*pfcConfig).*c.read)(), 0.0) << "a standing request is not sent again";
   }
   for (auto const& c : clears) {
      SCOPED_TRACE(c.name);
      // The clock moves on before each request, so each clear has a time of its own and a time
      // left over from an earlier one would not match.
      Kiv::EventLoop::instance().advance(2.5);
      Pelko::Duration const now = Kiv::System::currentTime();
      ((*status).*c.request)(5.0);  // the same request time again is a new request
      run();
      EXPECT_EQ(((*pfcConfig).*c.read)(), now);
   }
   // Clear requests are passed on without raising the version, which counts changes of settings.
   EXPECT_EQ(pfcConfig->watchdogVersion(), 0u);
}

TEST_F(PfcStatusMirrorTest, MonitoredPrioritiesFollowTheStatusEntries) {
   status->hwMonitoredPriIs(3, true);
   // An entry that holds false must be mirrored as well, so the checks below test for presence
   // first and for the value second.
   status->hwMonitoredPriIs(5, false);
   build();
   ASSERT_TRUE(pfcConfig->hwMonitoredPri(3));
   EXPECT_TRUE(*pfcConfig->hwMonitoredPri(3));
   ASSERT_TRUE(pfcConfig->hwMonitoredPri(5));
   EXPECT_FALSE(*pfcConfig->hwMonitoredPri(5));
   status->hwMonitoredPriIs(5, true);
   // The configuration keeps its entry for priority 3 and sets it to false; the entry is not
   // removed along with the status's.
   status->hwMonitoredPriDel(3);
   run();
   EXPECT_TRUE(*pfcConfig->hwMonitoredPri(5));
   ASSERT_TRUE(pfcConfig->hwMonitoredPri(3));
   EXPECT_FALSE(*pfcConfig->hwMonitoredPri(3)) << "an entry the status lost reads false";
}

// One step of a global watchdog sequence: the status's timers, then the
// operational interval, the version raises and the messages it gives.
struct Step {
   Timers timers;
   Pelko::Duration operInterval;
   // One raise for each of timeout, recovery settings and polling interval that the step changes.
   // Going from no timers to timeout 2, recovery time 0.8 and polling interval 0.5 changes all
   // three and gives 3.
   unsigned versionRaises;
   // Compared as a whole, so an empty list means that the step must log nothing.
   std::vector<std::string> messages;
};

std::string const warnTimeout =
    "PFC_WATCHDOG_CFG_WARNING: Polling-interval 1 second(s) is greater than half of timeout 1.5 "
    "second(s). Setting polling-interval to 0.1 second(s)";

// The polling interval may be at most half of the timeout and, unless recovery is forced, at most
// half of a recovery time that is set. Otherwise the operational interval becomes 0.1 and a
// warning is logged. With timeout 2 and recovery time 0.8, an interval of 0.5 exceeds 0.4 and is
// corrected; forcing recovery leaves the limit of 1, and 0.5 applies again.
TEST_F(PfcStatusMirrorTest, ConflictSequencesCorrectTheIntervalAndReportEachChangeOnce) {
   struct Sequence {
      std::string name;
      std::vector<Step> steps;
   };
   // A message marks a change in the conflict, not each recomputation. In the first sequence 1
   // exceeds 0.75 and is reported, a repeat and a toggled flag stay silent, and 0.5 ends the
   // conflict with a message. An interval of exactly half the timeout is no conflict.
   std::vector<Sequence> const sequences{
       {"timeout conflict, repeated, flag toggled, resolved",
        {{{1.5, 0, false, 1}, 0.1, 2, {warnTimeout}},
         {{1.5, 0, false, 1}, 0.1, 0, {}},
         {{1.5, 0, true, 1}, 0.1, 1, {}},
         {{1.5, 0, true, 0.5},
          0.5,
          1,
          {"PFC_WATCHDOG_CFG_CORR_TIMEOUT: Applying user configured polling-interval 0.5 "
           "second(s) as it is now less than or equal to half of timeout 1.5 second(s)"}}}},
       {"exactly half the timeout", {{{1, 0, false, 0.5}, 0.5, 2, {}}}},
       {"recovery-time conflict, then forced, then resolved with a recovery time",
        {{{2, 0.8, false, 0.5},
          0.1,
          3,
          {"PFC_WATCHDOG_CFG_WARNING: Polling-interval 0.5 second(s) is greater than half of "
           "recovery-time 0.8 second(s). Setting polling-interval to 0.1 second(s)"}},
         {{2, 0.8, true, 0.5},
          0.5,
          1,
          {"PFC_WATCHDOG_CFG_CORR_TIMEOUT: Applying user configured polling-interval 0.5 "
           "second(s) as it is now less than or equal to half of timeout 2 second(s)"}},
         {{2, 0.8, false, 0.5},
          0.1,
          1,
          {"PFC_WATCHDOG_CFG_WARNING: Polling-interval 0.5 second(s) is greater than half of "
           "recovery-time 0.8 second(s). Setting polling-interval to 0.1 second(s)"}},
         {{2, 1.2, false, 0.5},
          0.5,
          1,
          {"PFC_WATCHDOG_CFG_CORR_TIMEOUT_RECOVERY_TIME: Applying user configured "
           "polling-interval 0.5 second(s) as it is now less than or equal to half of both "
           "timeout 2 second(s) and recovery-time 1.2 second(s)"}}}},
       {"recovery time equal to the timeout is judged as the timeout",
        {{{0.8, 0.8, false, 0.5},
          0.1,
          3,
          {"PFC_WATCHDOG_CFG_WARNING: Polling-interval 0.5 second(s) is greater than half of "
           "timeout 0.8 second(s). Setting polling-interval to 0.1 second(s)"}}}},
       {"no polling interval is corrected silently",
        {{{0.15, 0, false, 0}, 0.075, 1, {}},
         {{0.3, 0, false, 0}, 0.1, 1, {}},
         {{0.2, 0, false, 0}, 0.1, 1, {}},
         {{0.19, 0, false, 0}, 0.095, 1, {}},
         {{2, 0.15, false, 0}, 0.075, 2, {}},
         {{0.0015, 0, false, 0}, 0.001, 2, {}},
         {{0.0009, 0, false, 0}, 0, 1, {}}}},
       {"no timeout takes the polling interval as it is, even out of a conflict",
        {{{1.5, 0, false, 1}, 0.1, 2, {warnTimeout}}, {{0, 0, false, 1}, 1, 1, {}}}},
   };
   for (auto const& seq : sequences) {
      SCOPED_TRACE(seq.name);
      sm.reset();
      status = Qos::Status::StatusIs("status");
      pfcConfig = Pfc::Config::ConfigIs("config");
      build();
      // The steps run on one mirror without a restart, so each step starts from the settings and
      // the conflict state the previous one left.
      for (std::size_t i = 0; i < seq.steps.size(); ++i) {
         SCOPED_TRACE(i);
         Step const& step = seq.steps[i];
         log.clear();
         // The version keeps counting through a sequence, so a step is judged by the difference
         // from here.
         Pelko::U32 const version = pfcConfig->watchdogVersion();
         globalTimersIs(step.timers);
         run();
         // Without a polling interval the result is the smaller of 0.1 and half the limiting time,
         // rounded to milliseconds: 0.19 gives 0.095 and 0.3 gives 0.1, while 0.0015 gives
         // 0.00075, rounded to 0.001, and 0.0009 gives 0.00045, rounded to 0.
         EXPECT_DOUBLE_EQ(pfcConfig->watchdogOperPollingInterval(), step.operInterval);
         EXPECT_EQ(pfcConfig->watchdogVersion() - version, step.versionRaises);
         EXPECT_EQ(logged(), step.messages);
      }
   }
}

TEST_F(PfcStatusMirrorTest, MessagesCarryTheirSeverities) {
   build();
   globalTimersIs({1.5, 0, false, 1});
   run();
   // The first timers conflict, 1 against 0.75, and these resolve it, so the log holds the warning
   // followed by the correction.
   globalTimersIs({1.5, 0, false, 0.5});
   run();
   // An assertion, because the lines below index both records.
   ASSERT_EQ(log.records().size(), 2u);
   EXPECT_EQ(log.records()[0].severity, 4u);
   EXPECT_EQ(log.records()[1].severity, 6u);
}

// Every recomputation writes the interval, also when it stays the same;
// the per-port machines re-evaluate on it.
TEST_F(PfcStatusMirrorTest, OperationalIntervalIsWrittenOnEveryRecomputation) {
   build();
   Publications published(*pfcConfig);
   status->watchdogTimeoutIs(0.5);
   run();
   // Half of 0.5 and half of 0.6 both exceed the cap, so the value stays 0.1 while the attribute
   // is published twice.
   status->watchdogTimeoutIs(0.6);
   run();
   EXPECT_EQ(published.count(CA::watchdogOperPollingInterval), 2u);
   EXPECT_DOUBLE_EQ(pfcConfig->watchdogOperPollingInterval(), 0.1);
}

TEST_F(PfcStatusMirrorTest, StartUpComparesWithWhatTheDcbConfigurationHolds) {
   pfcConfig->watchdogTimeoutIs(1.5);
   pfcConfig->watchdogPollingIntervalIs(1);
   // The corrected value for these timers, since 1 exceeds half of 1.5. The configuration is thus
   // just as an earlier mirror would have left it.
   pfcConfig->watchdogOperPollingIntervalIs(0.1);
   pfcConfig->watchdogVersionIs(7);
   globalTimersIs({1.5, 0, false, 1});
   build();
   // Start-up neither resets nor raises a version it finds, and a conflict that was already
   // corrected is not reported again after a restart.
   EXPECT_EQ(pfcConfig->watchdogVersion(), 7u) << "nothing differs, nothing recomputed";
   EXPECT_TRUE(log.records().empty());
}

}  // namespace
}  // namespace PfcTest
