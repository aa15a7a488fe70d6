// The per-port machines of the PFC status mirror: one port entry of the DCB
// configuration per interface whose status has a PFC port status, its
// settings, its watchdog timers and whether its watchdog runs; stale
// entries at start-up; fabric interfaces.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Pfc/PfcTestSupport.h"

namespace PfcTest {
namespace {

// Edits a Qos::Status and checks what the mirror sm and its per-port machines make of it in
// pfcConfig. A test sets up the status, calls build() to start the mirror, edits further and calls
// run() before it looks at the entries or the log. What is set before build() exercises start-up,
// what is set after it exercises the following of changes. The status, pfcConfig, sm and log are
// shared through Fixture, so a loop over cases resets sm and makes new entities for each case.
class PfcPortEntriesTest : public Fixture {};

TEST_F(PfcPortEntriesTest, EntryExistsWhileTheStatusHasAPortStatusAndCarriesItsSettings) {
   // 0x28 has bits 3 and 5 set. The first flag is the port's enable flag, the second its watchdog
   // enable flag; they differ so that a swap of the two would show.
   auto const port = portStatusIs("Ethernet1", 0x28, true, false);
   port->watchdogPortActionIs(Pfc::WatchdogAction::drop);
   build();
   auto e = entry("Ethernet1");
   ASSERT_TRUE(e);
   EXPECT_TRUE(e->enabled());
   EXPECT_EQ(e->priorities(), 0x28);
   EXPECT_FALSE(e->watchdogEnabled());
   EXPECT_EQ(e->watchdogPortAction(), Pfc::WatchdogAction::drop);

   port->prioritiesIs(0x01);
   port->watchdogPortActionIs(Pfc::WatchdogAction::errDisable);
   run();
   // e was fetched before the edit, so the new values must be written into the same entry, not
   // into a replacement.
   EXPECT_EQ(e->priorities(), 0x01);
   EXPECT_EQ(e->watchdogPortAction(), Pfc::WatchdogAction::errDisable);

   auto const st = status->intfStatus(Plexa::IntfId("Ethernet1"));
   // The interface status stays and loses just its port status. That separates the two lifetimes:
   // the entry follows the port status, the machine follows the interface status.
   st->pfcPortStatusDel();
   run();
   EXPECT_FALSE(entry("Ethernet1")) << "the status lost its PFC port status";
   EXPECT_TRUE(sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"))) << "the machine stays";

   // The machine that stayed has to make the entry again when a port status comes back.
   portStatusIs("Ethernet1", 0x04);
   run();
   ASSERT_TRUE(entry("Ethernet1"));
   EXPECT_EQ(entry("Ethernet1")->priorities(), 0x04);

   status->intfStatusDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_FALSE(entry("Ethernet1")) << "removed before the machine goes";
   EXPECT_FALSE(sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1")));
}

TEST_F(PfcPortEntriesTest, PortTimersCarryTheirOwnIntervalAndReportEveryConflict) {
   auto const port = portStatusIs("Ethernet1/2");
   build();
   auto const e = entry("Ethernet1/2");
   ASSERT_TRUE(e);
   EXPECT_EQ(e->portWatchdogVersion(), 0u) << "no timers, nothing written";

   std::string const warning =
       "PFC_WATCHDOG_CFG_WARNING: Polling-interval 1 second(s) is greater than half of timeout "
       "1.5 second(s). Setting polling-interval to 0.1 second(s) on interface Ethernet1/2";
   // The values are timeout, recovery time, forced recovery and polling interval. Half of 1.5 is
   // 0.75, and the polling interval of 1 is above it, so the operational interval falls back to
   // 0.1.
   Pfc::PortTimerConfig timers = portTimers({1.5, 0, false, 1});
   port->portTimerConfigIs(timers);
   run();
   // The entry keeps the configured polling interval of 1 and carries the corrected 0.1 beside it,
   // so the two stay distinguishable.
   Pfc::PortTimerConfig expected = timers;
   expected.operPollingInterval = 0.1;
   EXPECT_EQ(e->portTimerConfig(), expected);
   EXPECT_EQ(e->portWatchdogVersion(), 1u);
   EXPECT_EQ(logged(), std::vector<std::string>{warning});

   // The interface re-resolved with the same timers: nothing is written.
   log.clear();
   port->portTimerConfigIs(timers);
   run();
   EXPECT_EQ(e->portWatchdogVersion(), 1u);
   EXPECT_TRUE(log.records().empty());

   // Other timers, the same conflict: reported again.
   timers.forcedRecovery = true;
   // The flag does not touch the conflict of 1 against 0.75, yet a port repeats its warning on any
   // such change of its timers. The global timers differ here: toggling their flag in a standing
   // conflict logs nothing.
   port->portTimerConfigIs(timers);
   run();
   EXPECT_EQ(e->portWatchdogVersion(), 2u);
   EXPECT_EQ(logged(), std::vector<std::string>{warning});

   log.clear();
   // 0.5 is within half of the timeout, 0.75, so the configured interval takes effect and the end
   // of the conflict is logged once.
   timers.pollingInterval = 0.5;
   port->portTimerConfigIs(timers);
   run();
   EXPECT_DOUBLE_EQ(e->portTimerConfig().operPollingInterval, 0.5);
   EXPECT_EQ(logged(), std::vector<std::string>{
                           "PFC_WATCHDOG_CFG_CORR_TIMEOUT: Applying user configured "
                           "polling-interval 0.5 second(s) as it is now less than or equal to "
                           "half of timeout 1.5 second(s) on interface Ethernet1/2"});
}

TEST_F(PfcPortEntriesTest, RecoveryTimeConflictOfAPortNamesTheInterface) {
   auto const port = portStatusIs("Ethernet7");
   build();
   // Half of the timeout is 1, which 0.5 respects, but half of the recovery time is 0.4. The
   // message therefore has to name the recovery time and not the timeout.
   port->portTimerConfigIs(portTimers({2, 0.8, false, 0.5}));
   run();
   EXPECT_EQ(logged(), std::vector<std::string>{
                           "PFC_WATCHDOG_CFG_WARNING: Polling-interval 0.5 second(s) is greater "
                           "than half of recovery-time 0.8 second(s). Setting polling-interval "
                           "to 0.1 second(s) on interface Ethernet7"});
}

// A port's watchdog runs when the port is enabled, its watchdog is enabled and there is an
// operational interval, global or its own. The last two cases supply both intervals, so that the
// cleared flag alone accounts for the result.
TEST_F(PfcPortEntriesTest, WatchdogRunsOnEnabledPortsWithAGlobalOrOwnInterval) {
   struct Case {
      std::string name;
      bool enabled, watchdogEnabled;
      Pelko::Duration globalTimeout;  // 0.4 gives an operational interval of 0.1
      Timers own;
      bool active;
   };
   for (auto const& c : std::vector<Case>{
            {"global interval", true, true, 0.4, {}, true},
            {"no interval at all", true, true, 0, {}, false},
            {"own interval", true, true, 0, {1, 0, false, 0.2}, true},
            {"port disabled", false, true, 0.4, {1, 0, false, 0.2}, false},
            {"watchdog disabled", true, false, 0.4, {1, 0, false, 0.2}, false},
        }) {
      SCOPED_TRACE(c.name);
      // The old mirror goes before its entities are replaced, and build() below starts a new one
      // on the new pair, so no entry of an earlier case can be seen.
      sm.reset();
      status = Qos::Status::StatusIs("status");
      pfcConfig = Pfc::Config::ConfigIs("config");
      auto const port = portStatusIs("Ethernet1", 0x08, c.enabled, c.watchdogEnabled);
      // A timeout of 0 in the table stands for a port without timers of its own; its timer
      // configuration is then left untouched.
      if (c.own.timeout != 0) port->portTimerConfigIs(portTimers(c.own));
      status->watchdogTimeoutIs(c.globalTimeout);
      build();
      ASSERT_TRUE(entry("Ethernet1"));
      EXPECT_EQ(entry("Ethernet1")->watchdogActive(), c.active);
   }
}

TEST_F(PfcPortEntriesTest, GlobalIntervalChangeReEvaluatesEveryPort) {
   // Neither port has timers of its own, so the global interval alone decides whether their
   // watchdogs run.
   portStatusIs("Ethernet1");
   portStatusIs("Ethernet2");
   build();
   EXPECT_FALSE(entry("Ethernet1")->watchdogActive());
   EXPECT_FALSE(entry("Ethernet2")->watchdogActive());
   status->watchdogTimeoutIs(0.4);
   run();
   EXPECT_TRUE(entry("Ethernet1")->watchdogActive());
   EXPECT_TRUE(entry("Ethernet2")->watchdogActive());
   status->watchdogTimeoutIs(0);
   // With no timeout the operational interval is the polling interval as it stands. Clearing the
   // timeout alone would not ensure an interval of 0, so both are cleared.
   status->watchdogPollingIntervalIs(0);
   run();
   EXPECT_FALSE(entry("Ethernet1")->watchdogActive());
}

// The operational interval is written on every recomputation; the ports
// re-evaluate only when it takes another value, since nothing else of
// theirs can change with it.
TEST_F(PfcPortEntriesTest, RewriteOfTheSameGlobalIntervalLeavesThePortsAlone) {
   portStatusIs("Ethernet1");
   portStatusIs("Ethernet2");
   status->watchdogTimeoutIs(0.5);  // an operational interval of 0.1
   build();
   // Attached after build(), so the writes of start-up are not counted.
   Publications one(*entry("Ethernet1")), two(*entry("Ethernet2"));
   // Half of 0.6 is 0.3, and without a polling interval the result is capped at 0.1, the same as
   // for 0.5.
   status->watchdogTimeoutIs(0.6);  // 0.1 again
   run();
   EXPECT_EQ(one.total() + two.total(), 0u);

   // Half of 0.15 lies below the cap, so the interval really changes. Each port then writes
   // watchdogActive once, although the flag was already true.
   status->watchdogTimeoutIs(0.15);  // 0.075
   run();
   EXPECT_EQ(one.count(Pfc::PortConfig::Attr::watchdogActive), 1u);
   EXPECT_EQ(two.count(Pfc::PortConfig::Attr::watchdogActive), 1u);
}

// The mirror hands a new global interval to the per-port machines that
// follow their inputs and are no zombie, as their own subscription would.
TEST_F(PfcPortEntriesTest, PortSwitchedOffOrAZombieMissesANewGlobalInterval) {
   struct Case {
      char const* name;
      // Applied to the port's machine after start-up, so that each case begins with a machine that
      // was built normally.
      std::function<void(IntfPfcStatusSm&)> mark;
      bool hears;
   };
   for (auto const& c : std::vector<Case>{
            {"following", [](IntfPfcStatusSm&) {}, true},
            {"switched off", [](IntfPfcStatusSm& m) { m.hasNotificationActiveIs(false); }, false},
            {"a zombie", [](IntfPfcStatusSm& m) { m.kivDoZombieReactors(true); }, false},
        }) {
      SCOPED_TRACE(c.name);
      sm.reset();
      status = Qos::Status::StatusIs("status");
      pfcConfig = Pfc::Config::ConfigIs("config");
      portStatusIs("Ethernet1");
      build();
      c.mark(*sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1")));
      // Start-up ran without an interval and left the watchdog inactive. A flag still false after
      // this change means that the machine did not hear of it.
      status->watchdogTimeoutIs(0.4);
      run();
      EXPECT_EQ(entry("Ethernet1")->watchdogActive(), c.hears);
   }
}

// Another writer removed the entry: the next change makes it anew, with the
// status's enable flag, and writes there.
TEST_F(PfcPortEntriesTest, EntryRemovedByAnotherWriterIsMadeAgain) {
   auto const port = portStatusIs("Ethernet1", 0x08);
   build();
   // Held across the removal, since the checks below compare the new entry with it and read its
   // priorities.
   auto const old = entry("Ethernet1");
   pfcConfig->portConfigDel("Ethernet1");
   port->prioritiesIs(0x10);
   run();
   auto const now = entry("Ethernet1");
   ASSERT_TRUE(now);
   EXPECT_NE(now, old);
   EXPECT_TRUE(now->enabled());
   EXPECT_EQ(now->priorities(), 0x10);
   EXPECT_EQ(old->priorities(), 0x08) << "nothing written to the entry that went";
}

// Start-up must cope with entries left by an earlier run: one to rewrite, and four to delete for
// different reasons.
TEST_F(PfcPortEntriesTest, StartUpDeletesStaleEntriesAndRewritesTheOthers) {
   portStatusIs("Ethernet1", 0x08);
   status->intfStatusIs(Plexa::IntfId("Ethernet2"));  // no PFC port status
   // 0x80 differs from the status's 0x08, so the final value shows that start-up overwrote the
   // entry and did not just keep it.
   pfcConfig->portConfigIs("Ethernet1")->prioritiesIs(0x80);
   pfcConfig->portConfigIs("Ethernet2");
   pfcConfig->portConfigIs("Ethernet9");    // no interface status
   pfcConfig->portConfigIs("not a port");   // no interface at all
   pfcConfig->portConfigIs("Ethernet1.0");  // no interface either
   build();
   std::vector<std::string> names;
   // The whole collection is compared, so a single stale entry that survives fails the test.
   pfcConfig->portConfigForEach([&](Pelko::String const& n, auto const&) { names.push_back(n); });
   EXPECT_EQ(names, std::vector<std::string>{"Ethernet1"});
   EXPECT_EQ(entry("Ethernet1")->priorities(), 0x08);
   // Ethernet1 and Ethernet2 both have an interface status and so a machine, although Ethernet2
   // has no entry.
   EXPECT_EQ(sm->intfPfcStatusSmSize(), 2u);
}

// A fabric interface gets no per-port machine, neither at start-up nor
// later, and an entry named after one is stale.
TEST_F(PfcPortEntriesTest, FabricInterfacesHaveNoPortEntries) {
   portStatusIs("Fabric1", 0x08);
   pfcConfig->portConfigIs("Fabric1")->prioritiesIs(0x08);
   // Priority 3 matches the stale entry's 0x08. Once that entry is deleted no port backs the
   // priority, so start-up has to take it out as well.
   pfcConfig->losslessPrioritiesIs(3);
   build();
   EXPECT_FALSE(sm->intfPfcStatusSm(Plexa::IntfId("Fabric1")));
   EXPECT_FALSE(entry("Fabric1"));
   EXPECT_TRUE(lossless().empty());

   // The same rule for an interface that appears while the mirror runs, which takes the path of a
   // change and not of start-up.
   portStatusIs("Fabric2", 0x08);
   run();
   EXPECT_FALSE(sm->intfPfcStatusSm(Plexa::IntfId("Fabric2")));
   EXPECT_FALSE(entry("Fabric2"));
   EXPECT_EQ(sm->intfPfcStatusSmSize(), 0u);
}

TEST_F(PfcPortEntriesTest, SwitchedOffTheMirrorAndItsPortsMissStatusChanges) {
   auto const port = portStatusIs("Ethernet1", 0x08);
   build();
   // Switching the mirror off has to reach its port machines too; otherwise the port edit below
   // would still be copied.
   sm->hasNotificationActiveIs(false);
   EXPECT_FALSE(sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"))->notificationActive());
   port->prioritiesIs(0x10);
   // The three edits cover a port's own setting, a global setting and a new interface, each of
   // which must be missed.
   status->pfcTaggedUseTrustIs(true);
   portStatusIs("Ethernet2");
   run();
   EXPECT_EQ(entry("Ethernet1")->priorities(), 0x08);
   EXPECT_FALSE(pfcConfig->pfcTaggedUseTrust());
   EXPECT_FALSE(entry("Ethernet2"));

   sm->hasNotificationActiveIs(true);
   EXPECT_TRUE(sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"))->notificationActive());
   // 0x20 differs from the old 0x08 and from the missed 0x10, so the entry can have it from this
   // edit alone.
   port->prioritiesIs(0x20);
   run();
   EXPECT_EQ(entry("Ethernet1")->priorities(), 0x20);
}

TEST_F(PfcPortEntriesTest, DestructionLeavesTheDcbConfigurationAsItIs) {
   portStatusIs("Ethernet1", 0x08);
   status->watchdogTimeoutIs(0.4);
   build();
   // Kept beyond the mirror's end so that the state the machine is left in can be examined.
   auto const machine = sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"));
   sm.reset();
   ASSERT_TRUE(entry("Ethernet1"));
   // Bit 3 of 0x08 makes priority 3 lossless. The interval below is 0.1 because half of the
   // timeout 0.4 exceeds the cap.
   EXPECT_EQ(lossless(), std::vector<Pelko::U8>{3});
   EXPECT_DOUBLE_EQ(pfcConfig->watchdogOperPollingInterval(), 0.1);
   EXPECT_FALSE(machine->notificationActive());
   EXPECT_TRUE(machine->zombie());
   EXPECT_EQ(status->publisher().subscribers(), 0u);
   // With a running mirror this would delete the entry. With no subscriber left on the status, the
   // entry has to survive.
   status->intfStatusDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_TRUE(entry("Ethernet1"));
}

TEST_F(PfcPortEntriesTest, KeyedFactoryKeepsAMachineAndRefusesOtherArguments) {
   portStatusIs("Ethernet1");
   build();
   auto const st = status->intfStatus(Plexa::IntfId("Ethernet1"));
   auto const machine = sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"));
   // The machines are keyed by interface. Asking again with the same status and configuration
   // returns the existing one, while another configuration for the same key is refused.
   EXPECT_EQ(sm->intfPfcStatusSmIs(st, pfcConfig), machine);
   EXPECT_THROW(sm->intfPfcStatusSmIs(nullptr, pfcConfig), Pelko::NullPointerException);
   EXPECT_THROW(sm->intfPfcStatusSmIs(st, Pfc::Config::ConfigIs("other")),
                Pelko::ReinstantiationException);
   // Deletion hands back the machine it removed, and null when there was none.
   EXPECT_EQ(sm->intfPfcStatusSmDel(Plexa::IntfId("Ethernet1")), machine);
   EXPECT_FALSE(sm->intfPfcStatusSmDel(Plexa::IntfId("Ethernet1")));
}

// The status entry replaced while the mirror was switched off: the next
// change of it is followed by a machine of the new entry.
TEST_F(PfcPortEntriesTest, MachineOfAnEarlierStatusEntryMakesWay) {
   portStatusIs("Ethernet1", 0x08);
   build();
   auto const old = sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"));
   // While switched off the mirror misses both the removal and the new status, so its machine
   // stays bound to the entry that went.
   sm->hasNotificationActiveIs(false);
   status->intfStatusDel(Plexa::IntfId("Ethernet1"));
   portStatusIs("Ethernet1", 0x10);
   sm->hasNotificationActiveIs(true);
   // The replacement itself went unnoticed, so the handler is called directly. No run() follows:
   // the exchange of machines must be complete when it returns.
   sm->handleIntfStatus(Plexa::IntfId("Ethernet1"));
   auto const now = sm->intfPfcStatusSm(Plexa::IntfId("Ethernet1"));
   EXPECT_NE(now, old);
   EXPECT_TRUE(old->zombie());
   ASSERT_TRUE(entry("Ethernet1"));
   EXPECT_EQ(entry("Ethernet1")->priorities(), 0x10);
}

TEST_F(PfcPortEntriesTest, AbsentEntitiesWriteNothing) {
   portStatusIs("Ethernet1", 0x08);
   // Without a DCB configuration the port machines are still made, and the edits below must pass
   // without anything to write to.
   pfcConfig = nullptr;
   build();
   EXPECT_EQ(sm->intfPfcStatusSmSize(), 1u);
   status->watchdogTimeoutIs(1);
   status->clearHistoryCountersIs(3);
   portStatusIs("Ethernet2", 0x08);
   run();

   sm.reset();
   status = nullptr;
   pfcConfig = Pfc::Config::ConfigIs("config");
   pfcConfig->portConfigIs("Ethernet1");
   build();
   EXPECT_TRUE(entry("Ethernet1")) << "without a status nothing is stale";
   // Bit 1 of 0x02 makes priority 1 lossless. The lossless priorities thus follow the port entries
   // themselves, even when there is no status.
   pfcConfig->portConfigIs("Ethernet2")->prioritiesIs(0x02);
   EXPECT_EQ(lossless(), std::vector<Pelko::U8>{1});
}

TEST_F(PfcPortEntriesTest, TraceLinesStartWithTheMachinesPrintedForm) {
   auto const port = portStatusIs("Ethernet1");
   build();
   // Installed after build(), so the lines looked for must come from the two edits below and not
   // from start-up.
   Trace::CaptureSink capture("QosSm/6,8");
   status->watchdogTimeoutIs(0.5);
   // 0.2 is within half of the timeout 1, so the traced operational interval is the configured
   // one.
   port->portTimerConfigIs(portTimers({1, 0, false, 0.2}));
   run();
   auto const lines = capture.texts("QosSm");
   // Each line has to be present; their order and any further lines do not matter.
   for (std::string const expected :
        {"PfcStatusSm::handlePfcWatchdogTimeout", "PfcStatusSm::handlePfcWatchdogConfig",
         "IntfPfcStatusSm( Ethernet1 )::updatePfcWatchdogActiveStatus",
         "IntfPfcStatusSm( Ethernet1 )::handlePfcPortWatchdogConfig",
         "IntfPfcStatusSm( Ethernet1 )::handlePfcTimerIntfStatus operPollingInterval = 0.2"})
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

}  // namespace
}  // namespace PfcTest
