// The PFC and watchdog globals mirrored from the resolved configuration into
// the status, the watchdog counter-clear requests and the monitored
// priorities.
#include <functional>
#include <string>
#include <vector>

#include "platform/Kiv/System.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using A = Qos::Status::Attr;

// One copied setting: a value for the start-up, another for a later change
// and the trace line of that change.
struct Setting {
   // With later false both objects get the first value; with later true the configuration alone
   // gets the second one, so the status can reach it only through the machine.
   std::function<void(Qos::Config&, Qos::Status&, bool later)> write;
   std::function<bool(Qos::Status const&, bool later)> holds;
   // Key by which the recorded status publications are counted and compared.
   Pelko::FieldId statusAttr;
   std::string trace;
};

// Builds a Setting from member pointers, so one pair of closures serves attributes of different
// types. The closures capture by value because they outlive this call. V is spelled out at calls
// whose literals could deduce another type than the accessors do, such as the int 0x28 for a U8
// attribute.
template <class V>
Setting copied(void (Qos::Config::*configure)(V const&), void (Qos::Status::*preset)(V const&),
               V const& (Qos::Status::*read)() const, Pelko::FieldId statusAttr, V first, V later,
               std::string trace) {
   return {[=](Qos::Config& c, Qos::Status& s, bool l) {
              (c.*configure)(l ? later : first);
              if (!l) (s.*preset)(first);  // already equal: written all the same
           },
           [=](Qos::Status const& s, bool l) { return (s.*read)() == (l ? later : first); },
           statusAttr, std::move(trace)};
}

// Expands to the first four arguments of copied: configuration setter, status setter, status
// getter and attribute id. It relies on both classes using the same attribute name, and on the
// alias A above.
#define QOS_TEST_SETTING(attribute) \
   &Qos::Config::attribute##Is, &Qos::Status::attribute##Is, &Qos::Status::attribute, A::attribute

// The two values of an entry must differ, or the later write would be no change. Where a handler
// traces its value, the text holds the later one, such as 0.75 after a start-up value of 2.5.
// Texts are compared whole, so the trailing spaces count.
std::vector<Setting> settings() {
   using Pfc::WatchdogAction;
   using Recovery = Pfc::WatchdogRecoveryConfig;
   return {
       copied(QOS_TEST_SETTING(pfcTaggedUseTrust), true, false,
              "ConfigSm::handlePfcTaggedUseTrust"),
       copied<Pelko::U8>(QOS_TEST_SETTING(rxPfcPrioritiesHonored), 0x28, 0x81,
                         "ConfigSm::handleRxPfcPrioritiesHonored"),
       copied<Pelko::Duration>(QOS_TEST_SETTING(watchdogTimeout), 2.5, 0.75,
                               "ConfigSm::handlePfcWatchdogTimeout ( 0.75 ) "),
       copied(
           QOS_TEST_SETTING(watchdogRecoveryCfg), Recovery{3.0, true}, Recovery{0.5, false},
           "ConfigSm::handlePfcWatchdogRecoveryCfg ( {\"forced\":false,\"recoveryTime\":0.5} ) "),
       copied(QOS_TEST_SETTING(watchdogAction), WatchdogAction::drop, WatchdogAction::errDisable,
              "ConfigSm::handlePfcWatchdogAction ( errDisable ) "),
       copied(QOS_TEST_SETTING(watchdogNonDisruptiveAction), WatchdogAction::forward,
              WatchdogAction::notifyOnly,
              "ConfigSm::handlePfcWatchdogNonDisruptiveAction ( notifyOnly ) "),
       copied<Pelko::Duration>(QOS_TEST_SETTING(watchdogPollingInterval), 0.1, 0.25,
                               "ConfigSm::handlePfcWatchdogPollingInterval ( 0.25 ) "),
       copied<Pelko::U8>(QOS_TEST_SETTING(watchdogNonDisruptivePriorities), 0x0f, 0xf0,
                         "ConfigSm::handlePfcWatchdogNonDisruptivePriorities"),
       copied(QOS_TEST_SETTING(forcedNonDisruptiveBehaviour), true, false,
              "ConfigSm::handlePfcWatchdogForcedNonDisruptiveBehaviour "
              "forcedNonDisruptiveBehaviourIs false"),
       copied(QOS_TEST_SETTING(overrideAction), true, false,
              "ConfigSm::handlePfcWatchdogOverrideAction"),
   };
}
#undef QOS_TEST_SETTING

// Unlike a Setting, the configured time is not what ends up in the status: the status gets the
// time at which the request is handled. Hence there is no expected value here, just the means to
// preset and read it.
struct ClearRequest {
   void (Qos::Config::*request)(Pelko::Duration const&);
   void (Qos::Status::*preset)(Pelko::Duration const&);
   Pelko::Duration const& (Qos::Status::*read)() const;
   Pelko::FieldId statusAttr;
   std::string trace;
};

std::vector<ClearRequest> const clearRequests{
    {&Qos::Config::clearWatchdogDropCountersIs, &Qos::Status::clearWatchdogDropCountersIs,
     &Qos::Status::clearWatchdogDropCounters, A::clearWatchdogDropCounters,
     "ConfigSm::handleClearWatchdogDropCounters"},
    {&Qos::Config::clearWatchdogCountersIs, &Qos::Status::clearWatchdogCountersIs,
     &Qos::Status::clearWatchdogCounters, A::clearWatchdogCounters,
     "ConfigSm::handleClearWatchdogCounters"},
    {&Qos::Config::clearHistoryCountersIs, &Qos::Status::clearHistoryCountersIs,
     &Qos::Status::clearHistoryCounters, A::clearHistoryCounters,
     "ConfigSm::handleClearHistoryCounters"},
};

class PfcGlobalsTest : public Fixture {
protected:
   // Moves the event loop's clock, from which the handled times in the status follow.
   static void advance(Pelko::Duration seconds) { Kiv::EventLoop::instance().advance(seconds); }
};

// Start-up is checked by counting publications, later changes by value, publication and trace
// together.
TEST_F(PfcGlobalsTest, SettingsAreCopiedAtStartUpEvenWhenEqualAndOnEachChange) {
   auto const all = settings();
   // The presets come before the recorder is made, so they are not counted as start-up writes.
   for (auto const& s : all) s.write(*config, *status, false);
   Publications atStartUp(*status);
   build();
   for (auto const& s : all) {
      EXPECT_TRUE(s.holds(*status, false)) << s.trace;
      // The value was equal before build(), so holds() would pass without any write; the single
      // publication is the proof that the machine wrote it.
      EXPECT_EQ(atStartUp.count(s.statusAttr), 1u) << s.trace;
   }

   // One setting changes per round, with a new recorder and a new capture, so a handler that also
   // wrote or traced something else would show up in that round.
   for (auto const& s : all) {
      Trace::CaptureSink capture("QosSm/6");
      Publications written(*status);
      s.write(*config, *status, true);
      run();
      EXPECT_TRUE(s.holds(*status, true)) << s.trace;
      // The whole list is compared, so exactly one publication is allowed. The -1 stands where a
      // map attribute would carry its key, since these settings are plain values.
      EXPECT_EQ(written.changes(), (std::vector<Publications::Change>{{s.statusAttr, -1}}));
      EXPECT_EQ(capture.texts("QosSm"), std::vector<std::string>{s.trace});
   }
}

// Pins the replay order for a configuration left at its defaults, apart from two monitored
// priorities. The order is not that of settings(): here the recovery configuration follows both
// actions.
TEST_F(PfcGlobalsTest, StartUpReplaysTheGlobalsInOrderAtLevelSix) {
   // Two entries give two handleHwMonitoredPri lines below, one of them for a priority that is
   // configured as false.
   config->hwMonitoredPriIs(4, true);
   config->hwMonitoredPriIs(2, false);
   Trace::CaptureSink capture("QosSm/6");
   build();
   std::vector<std::string> const expected{
       "ConfigSm::handlePfcTaggedUseTrust",
       "ConfigSm::handleRxPfcPrioritiesHonored",
       "ConfigSm::handlePfcWatchdogTimeout ( 0 ) ",
       "ConfigSm::handlePfcWatchdogAction ( none ) ",
       "ConfigSm::handlePfcWatchdogNonDisruptiveAction ( none ) ",
       "ConfigSm::handlePfcWatchdogRecoveryCfg ( {\"forced\":false,\"recoveryTime\":0.0} ) ",
       "ConfigSm::handlePfcWatchdogPollingInterval ( 0 ) ",
       "ConfigSm::handlePfcWatchdogNonDisruptivePriorities",
       "ConfigSm::handlePfcWatchdogForcedNonDisruptiveBehaviour forcedNonDisruptiveBehaviourIs "
       "false",
       "ConfigSm::handleHwMonitoredPri",
       "ConfigSm::handleHwMonitoredPri",
       "ConfigSm::handlePfcWatchdogOverrideAction",
       "ConfigSm::handleTxQueueShapeRateAdaptive"};
   // The clear handlers trace at this same level, as the next test shows, so their absence from
   // the complete list means that they did not run.
   EXPECT_EQ(capture.texts("QosSm"), expected) << "no clear request is replayed";
}

// A request is an event, not a setting: start-up must not repeat an old one, and asking again with
// an equal time must still clear again.
TEST_F(PfcGlobalsTest, ClearRequestsBecomeTheTimesTheyAreHandled) {
   // The request time 5.0 and the status time 7.0 differ on purpose: a 5.0 in the status would
   // mean a copy, and a 7.0 means that it was left alone.
   for (auto const& c : clearRequests) {
      ((*config).*c.request)(5.0);
      ((*status).*c.preset)(7.0);
   }
   Publications atStartUp(*status);
   build();
   for (auto const& c : clearRequests) {
      EXPECT_EQ(((*status).*c.read)(), 7.0) << "not replayed: " << c.trace;
      // Backs up the value check: even a write of the same 7.0 would be counted here.
      EXPECT_EQ(atStartUp.count(c.statusAttr), 0u) << c.trace;
   }

   // The configuration still holds 5.0 from the first loop, so both writes in a round repeat an
   // equal value and have to be handled nonetheless.
   for (auto const& c : clearRequests) {
      // Gives this round a handling time of its own, later than that of the round before.
      advance(1.0);
      Trace::CaptureSink capture("QosSm/6");
      ((*config).*c.request)(5.0);
      run();
      auto const first = ((*status).*c.read)();
      // The clock moves by advance() here, so the time read after run() is still the time of
      // handling.
      EXPECT_EQ(first, Kiv::System::currentTime()) << c.trace;
      EXPECT_EQ(capture.texts("QosSm"), std::vector<std::string>{c.trace});
      advance(2.5);
      ((*config).*c.request)(5.0);  // the same request time again
      run();
      // The clock moved by 2.5 between the two requests, so a second handling gives exactly first
      // + 2.5, while an ignored one would leave first.
      EXPECT_EQ(((*status).*c.read)(), first + 2.5) << "a new clear: " << c.trace;
   }
}

// Start-up merges the configured entries into those of the status instead of replacing the map,
// and a later removal writes false instead of deleting the entry.
TEST_F(PfcGlobalsTest, MonitoredPrioritiesFollowTheConfigurationAndStay) {
   // Priority 1 is in both maps with different values, 5 in the status alone and 3 in the
   // configuration alone, which covers the three cases of the merge.
   status->hwMonitoredPriIs(1, false);
   status->hwMonitoredPriIs(5, true);
   config->hwMonitoredPriIs(1, true);
   config->hwMonitoredPriIs(3, true);
   build();
   // Reads the status anew at each call. The pairs are compared in order, so the expectations
   // count on ascending priorities.
   auto entries = [&] {
      std::vector<std::pair<int, bool>> v;
      status->hwMonitoredPriForEach([&](Pelko::U8 pri, bool on) { v.emplace_back(pri, on); });
      return v;
   };
   using E = std::vector<std::pair<int, bool>>;
   EXPECT_EQ(entries(), (E{{1, true}, {3, true}, {5, true}}))
       << "a priority the configuration does not hold keeps its status at start-up";

   // The three kinds of change come before a single run(): 3 is removed and becomes false, 7 is
   // new and is added, 1 flips to false. Priority 5 was never configured and keeps its true.
   config->hwMonitoredPriDel(3);
   config->hwMonitoredPriIs(7, true);
   config->hwMonitoredPriIs(1, false);
   run();
   EXPECT_EQ(entries(), (E{{1, false}, {3, false}, {5, true}, {7, true}}))
       << "a removed priority stays with false";
}

// The writes cover a copied value, a clear request, a map entry and a flag, so the different kinds
// of handler are each tried.
TEST_F(PfcGlobalsTest, AZombieMachineIgnoresChanges) {
   build();
   // The machine still exists; it is marked a zombie, not destroyed.
   sm->kivDoZombieReactors(true);
   // Made after build(), so that the start-up writes are not in the list expected to be empty.
   Publications written(*status);
   config->watchdogTimeoutIs(3.0);
   config->clearWatchdogCountersIs(4.0);
   config->hwMonitoredPriIs(2, true);
   config->overrideActionIs(true);
   run();
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
