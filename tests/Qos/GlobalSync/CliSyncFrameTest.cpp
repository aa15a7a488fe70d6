// The global sync's frame: the load interval, the global scheduler
// profiles, the E2ECC flag, what is routed and what is not, activation,
// zombies, absent inputs and tear-down.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/Pfc/PfcEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/GlobalSync/CliSyncTestSupport.h"

namespace CliSyncTest {
namespace {

// Feeds the sync through its input entities and reads the result from the configuration and the
// status. Values written before start() or makeSync() test the start-up replay, and values written
// afterwards test the notifications. The helpers write one input and then call run(), so a test
// can check the outputs right after them. Where a test writes without a helper, it either calls
// run() itself or relies on the setter delivering the change at once.
class CliSyncFrameTest : public Fixture {
protected:
   void loadIntervalIs(bool useDefault, Pelko::Duration interval) {
      globalIntfConfig->loadIntervalIs(Interface::LoadIntervalConfig{useDefault, interval});
      run();
   }
   // Hands back the input's sub-entity so that a test can go on writing to it, even after the
   // input has dropped it for another.
   Pelko::Ptr<Qos::QosE2eccConfig> e2eccInputIs(bool enabled) {
      auto const e = cliConfig->e2eccConfigIs();
      e->globalEnabledIs(enabled);
      run();
      return e;
   }
   void profileIs(unsigned q, std::string const& name) {
      cliConfig->globalTxQueueToSchedulerProfileIs(Qos::TxQueueId(q),
                                                   Qos::TxQueueSchedulerProfileName(name));
      run();
   }
   std::string profile(unsigned q) const {
      return std::string(config->globalTxQueueToSchedulerProfile(Qos::TxQueueId(q)));
   }
};

TEST_F(CliSyncFrameTest, LoadIntervalIsTheDefaultOrTheConfiguredOneAtLeastAMinute) {
   struct Case {
      bool useDefault;
      Pelko::Duration interval;
      Pelko::Duration expected;
   };
   double const nan = std::numeric_limits<double>::quiet_NaN();
   double const inf = std::numeric_limits<double>::infinity();
   // With the default on, the configured interval is ignored: 900 still gives 300. With it off, 30
   // is raised to 60 and 90 passes unchanged. NaN falls back to the default of 300, whereas minus
   // infinity is merely too small and gives 60.
   std::vector<Case> const cases{{true, 30, 300},   {true, 900, 300},  {false, 30, 60},
                                 {false, 60, 60},   {false, 90, 90},   {false, 120, 120},
                                 {false, -5, 60},   {false, 0, 60},    {false, nan, 300},
                                 {false, inf, inf}, {false, -inf, 60}, {true, inf, 300}};
   for (auto const& c : cases) {
      SCOPED_TRACE(std::to_string(c.useDefault) + " " + std::to_string(c.interval));
      // The previous case's sync goes first; otherwise it would copy the new interval itself and
      // hide a start-up replay that does nothing.
      sync.reset();
      // No case expects 1.0, so a start-up that leaves the interval unwritten fails.
      config->loadIntervalIs(Qos::LoadInterval(1.0));
      globalIntfConfig->loadIntervalIs(Interface::LoadIntervalConfig{c.useDefault, c.interval});
      sync = makeSync();
      EXPECT_EQ(config->loadInterval().val(), c.expected) << "at start-up";
      // No case equals this pair of true and 300, so the write that follows is a real change of
      // the input in every case.
      loadIntervalIs(true, 300);
      loadIntervalIs(c.useDefault, c.interval);
      EXPECT_EQ(config->loadInterval().val(), c.expected) << "on change";
   }
   Written written(*config);
   loadIntervalIs(false, 90);
   // The same 90 a second time: the count of 2 shows that an equal value is written again and not
   // filtered out.
   loadIntervalIs(false, 90);
   EXPECT_EQ(written.count(Qos::Config::Attr::loadInterval), 2u) << "written on every change";
}

TEST_F(CliSyncFrameTest, SchedulerProfilesAreCopiedOnlyWhereTheHardwareTakesThem) {
   profileIs(2, "low-latency");
   // Queue 16 is the last one, and its input was never set. The stale output must survive until a
   // full copy replaces it with "default", which proves that the copy reaches the end of the
   // range.
   config->globalTxQueueToSchedulerProfileIs(Qos::TxQueueId(16),
                                             Qos::TxQueueSchedulerProfileName("stale"));
   // This is the capability for profiles per interface queue, not the one the global map asks for,
   // so it must not enable the copy.
   hwStatus->perTxQueueSchedulerProfileSupportedIs(true);
   {
      Trace::CaptureSink capture("QosSm/6");
      start();
      auto const texts = capture.texts("QosSm");
      // The start-up step is entered even without the capability; it is the copying inside it that
      // is skipped.
      EXPECT_NE(std::find(texts.begin(), texts.end(),
                          "CliInputToQosConfigSyncSm::initializeTxQueueToSchedulerProfile"),
                texts.end());
   }
   EXPECT_EQ(profile(2), "default") << "the global map needs its own capability";
   profileIs(3, "bulk");
   EXPECT_EQ(profile(3), "default");

   // The capability alone starts nothing; the readiness flag, either way,
   // copies every queue, the last included.
   hwStatus->txQueueSchedulerProfileSupportedIs(true);
   run();
   EXPECT_EQ(profile(2), "default");
   // Even a change to false triggers the full copy: queue 2 was set before start() and queue 3
   // while the capability was off, and both arrive now.
   hwStatus->hwInitializedIs(false);
   run();
   EXPECT_EQ(profile(2), "low-latency");
   EXPECT_EQ(profile(3), "bulk");
   EXPECT_EQ(profile(16), "default");
   EXPECT_EQ(status->globalTxQueueToSchedulerProfile(Qos::TxQueueId(2)),
             Qos::TxQueueSchedulerProfileName("low-latency"));
   // Once the capability is on, a change of a single queue is copied by itself, without another
   // change of readiness.
   profileIs(4, "video");
   EXPECT_EQ(profile(4), "video");
   // The capability is withdrawn before the input changes, so neither the change of queue 4 nor
   // the readiness change after it may copy "other".
   hwStatus->txQueueSchedulerProfileSupportedIs(false);
   cliConfig->globalTxQueueToSchedulerProfileIs(Qos::TxQueueId(4),
                                                Qos::TxQueueSchedulerProfileName("other"));
   hwStatus->hwInitializedIs(true);
   run();
   EXPECT_EQ(profile(4), "video") << "without the capability the output keeps what it held";
}

TEST_F(CliSyncFrameTest, E2eccFlagFollowsTheInputsSubEntityAndIsResetWhenItGoes) {
   // Start-up without an input sub-entity resets a flag left set.
   config->e2eccConfigIs()->globalEnabledIs(true);
   start();
   EXPECT_FALSE(config->e2eccConfig()->globalEnabled());

   auto const first = e2eccInputIs(true);
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());
   first->globalEnabledIs(false);
   run();
   EXPECT_FALSE(config->e2eccConfig()->globalEnabled());
   first->globalEnabledIs(true);
   run();
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());

   // Replaced: the new entity's flag at once, and only it is followed.
   cliConfig->e2eccConfigDel();
   auto const second = e2eccInputIs(false);
   EXPECT_NE(second, first);
   EXPECT_EQ(sync->e2eccConfig(), second);
   EXPECT_FALSE(config->e2eccConfig()->globalEnabled());
   // A write to the dropped entity must not reach the configuration, which holds the second
   // entity's false.
   first->globalEnabledIs(true);
   run();
   EXPECT_FALSE(config->e2eccConfig()->globalEnabled());

   second->globalEnabledIs(true);
   run();
   // The flag has to be true here, or the reset checked after the removal would prove nothing.
   ASSERT_TRUE(config->e2eccConfig()->globalEnabled());
   cliConfig->e2eccConfigDel();
   run();
   EXPECT_FALSE(sync->e2eccConfig());
   EXPECT_FALSE(config->e2eccConfig()->globalEnabled()) << "as a fresh start would leave it";
   // The test still holds the removed entity, so a subscription left behind on it would show in
   // this count.
   EXPECT_EQ(second->publisher().subscribers(), 0u);
}

TEST_F(CliSyncFrameTest, E2eccWithoutAnOutputSubEntityMakesOneOnlyForAnInputOne) {
   start();
   EXPECT_FALSE(config->e2eccConfig()) << "nothing to reset, nothing made";
   e2eccInputIs(true);
   ASSERT_TRUE(config->e2eccConfig());
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());
}

TEST_F(CliSyncFrameTest, AttributesOfOtherWritersAreNotFollowed) {
   start();
   // Recording begins after start(), which keeps the writes of the start-up replay out of the list
   // of changes.
   Written written(*config);
   auto const intf = cliConfig->intfConfigIs(Plexa::IntfId("Ethernet1"));
   intf->trustModeIs(Qos::TrustMode(1));
   cliConfig->intfConfigPriorityIs(5);
   cliConfig->configPriorityIs(5);
   cliConfig->cosToTcMapIs(Qos::Cos(3), Qos::TrafficClass(4));
   cliConfig->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet1"));
   cliConfig->clearBufferCountersIs(3.0);
   cliConfig->appliedQosBufferProfileIs("profile");
   cliConfig->appliedQosBufferProfilePerLinecardIs(1, "profile");
   cliConfig->policingConfigIs();
   run();
   EXPECT_TRUE(written.changes().empty());
}

TEST_F(CliSyncFrameTest, ZombieSkipsHandlersButStillFollowsTheE2eccSubEntity) {
   start();
   sync->kivDoZombieReactors(true);
   Written written(*config);
   cliConfig->pfcGlobalEnabledIs(true);
   cliConfig->dscpToTcMapIs(Qos::Dscp(1), Qos::TrafficClass(1));
   // The sub-entity appears while the sync is a zombie: the sync attaches to it, as the next check
   // shows, but its flag of true is not copied.
   auto const e2ecc = e2eccInputIs(true);
   EXPECT_EQ(sync->e2eccConfig(), e2ecc);
   EXPECT_TRUE(written.changes().empty());

   sync->kivDoZombieReactors(false);
   // The input has held true since the zombie phase; it takes this repeated write to bring the
   // flag over.
   e2ecc->globalEnabledIs(true);
   run();
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());
   EXPECT_FALSE(config->pfcGlobalEnabled()) << "not caught up later";
}

TEST_F(CliSyncFrameTest, SwitchedOffItFollowsNothingAndSwitchedOnAgainItDoes) {
   // The sub-entity must exist before start(), because its subscriber count is compared along with
   // those of the other three inputs.
   e2eccInputIs(false);
   start();
   auto const inputs = std::vector<Kiv::Entity const*>{
       cliConfig.ptr(), hwStatus.ptr(), globalIntfConfig.ptr(), cliConfig->e2eccConfig().ptr()};
   std::vector<std::size_t> subscribed;
   // Others may subscribe to these entities as well, so the checks compare with this starting
   // count: one less while switched off, the same again afterwards.
   for (auto const* e : inputs) subscribed.push_back(e->publisher().subscribers());
   sync->hasNotificationActiveIs(false);
   for (std::size_t i = 0; i < inputs.size(); ++i)
      EXPECT_EQ(inputs[i]->publisher().subscribers(), subscribed[i] - 1);
   cliConfig->pfcGlobalEnabledIs(true);
   run();
   EXPECT_FALSE(config->pfcGlobalEnabled());
   sync->hasNotificationActiveIs(true);
   for (std::size_t i = 0; i < inputs.size(); ++i)
      EXPECT_EQ(inputs[i]->publisher().subscribers(), subscribed[i]);
   // The input already holds true from the switched-off phase; writing it again gives the sync,
   // now subscribed once more, a notification to act on.
   cliConfig->pfcGlobalEnabledIs(true);
   run();
   EXPECT_TRUE(config->pfcGlobalEnabled());
}

TEST_F(CliSyncFrameTest, TearDownLeavesTheConfigurationAndItsInputs) {
   cliConfig->pfcGlobalEnabledIs(true);
   e2eccInputIs(true);
   start();
   // Fetched while the sync is alive and kept, so that its subscribers can be counted after the
   // tear-down.
   auto const e2ecc = cliConfig->e2eccConfig();
   sync.reset();
   EXPECT_EQ(cliConfig->publisher().subscribers(), 1u) << "the configuration state machine's";
   EXPECT_EQ(e2ecc->publisher().subscribers(), 0u);
   EXPECT_EQ(globalIntfConfig->publisher().subscribers(), 0u);
   cliConfig->pfcGlobalEnabledIs(false);
   run();
   EXPECT_TRUE(config->pfcGlobalEnabled());
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());
}

TEST_F(CliSyncFrameTest, AbsentInputsAreToleratedAndWhatNeedsThemSkipped) {
   cliConfig->pfcGlobalEnabledIs(true);
   globalIntfConfig->loadIntervalIs(Interface::LoadIntervalConfig{false, 90});
   // Calls the factory directly, past the fixture. The parameters are generic so that a bare
   // nullptr can stand for any of the four entities.
   auto const made = [&](auto cli, auto cfg, auto hw, auto global) {
      return Qos::Agent::cliInputToQosConfigSyncSmFactory(cli, cfg, hw, global);
   };
   EXPECT_TRUE(made(nullptr, nullptr, nullptr, nullptr)->initialized());
   auto const withoutInput = made(nullptr, config, hwStatus, globalIntfConfig);
   EXPECT_FALSE(config->pfcGlobalEnabled());
   EXPECT_EQ(config->loadInterval().val(), 90.0) << "the load interval needs no input";
   // withoutInput is still alive and follows this entity, so the readiness change reaches a sync
   // that has no input to copy profiles from.
   hwStatus->hwInitializedIs(true);
   EXPECT_TRUE(made(cliConfig, nullptr, hwStatus, globalIntfConfig)->notificationActive());
   // Without a hardware status the capability cannot be known, so the profile set below stays at
   // "default", while the flags and the E2ECC setting are still copied.
   auto const bare = made(cliConfig, config, nullptr, nullptr);
   EXPECT_TRUE(config->pfcGlobalEnabled());
   cliConfig->globalTxQueueToSchedulerProfileIs(Qos::TxQueueId(1),
                                                Qos::TxQueueSchedulerProfileName("p"));
   cliConfig->e2eccConfigIs()->globalEnabledIs(true);
   EXPECT_TRUE(config->e2eccConfig()->globalEnabled());
   EXPECT_EQ(config->globalTxQueueToSchedulerProfile(Qos::TxQueueId(1)),
             Qos::TxQueueSchedulerProfileName("default"));
}

TEST_F(CliSyncFrameTest, SecondStartUpReplayIsFatal) {
   start();
   try {
      // start() has already run the replay once, so this direct call has to stop at the assertion.
      sync->handleInitialized();
      FAIL() << "a second start-up replay must not run";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "!initialized()");
   }
}

}  // namespace
}  // namespace CliSyncTest
