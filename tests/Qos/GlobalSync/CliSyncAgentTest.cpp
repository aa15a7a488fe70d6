// The global sync in the agent: made by mount completion from the root's
// entities before the configuration state machine, held by the root,
// removed by the agent's clean-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Qos/Agent/Root.h"
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/support/QosTestSupport.h"

namespace {

// Starts the agent on a command-line input and a global interface configuration that already hold
// values, then checks the global sync the agent's root holds. Since startWithInput() fills both
// entities before start(), whatever the first checks find must have come through the start-up
// replay, and later writes to cli test the notifications. The tests keep their own pointer to the
// sync, which lets them see that it is switched off after the root has let it go. Subscriber
// counts on the inputs show whether anything still listens to them.
class CliSyncAgentTest : public QosTest::AgentTest {
protected:
   // A command-line input and a global interface configuration of the
   // test's own in the state database, then the agent started on them.
   void startWithInput() {
      cli->pfcGlobalEnabledIs(true);
      cli->dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(5));
      global->loadIntervalIs(Interface::LoadIntervalConfig{false, 30});
      em->entityIs("qos/input/config/cli", cli);
      em->entityIs("interface/config/global", global);
      start();
   }

   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Interface::GlobalIntfConfig> global =
       Interface::GlobalIntfConfig::GlobalIntfConfigIs("global");
};

TEST_F(CliSyncAgentTest, MountCompletionMakesItFromTheRootsEntitiesBeforeTheConfigurationSm) {
   // The capture has to exist before the agent starts, because the lines compared below are traced
   // during mount completion.
   Trace::CaptureSink capture("QosSm/8");
   startWithInput();
   auto const root = agent->qosRoot();
   auto const sync = root->cliInputToQosConfigSyncSm();
   ASSERT_TRUE(sync);
   EXPECT_TRUE(sync->notificationActive());
   EXPECT_EQ(sync->cliConfig(), root->cliConfig());
   EXPECT_EQ(sync->cliConfig(), cli);
   EXPECT_EQ(sync->config(), root->config());
   EXPECT_EQ(sync->hwStatus(), root->hwStatus());
   EXPECT_EQ(sync->globalIntfConfig(), global);

   auto const texts = capture.texts("QosSm");
   // A line that was not traced gets the index texts.size(), so a sync that never started cannot
   // come out as the earlier one.
   auto const at = [&](std::string const& line) {
      return std::find(texts.begin(), texts.end(), line) - texts.begin();
   };
   EXPECT_LT(at("CliInputToQosConfigSyncSm::handleInitialized"), at("ConfigSm::handleInitialized"));

   auto const config = root->config();
   EXPECT_TRUE(config->pfcGlobalEnabled());
   // The input asks for 30 with the default switched off; that is below the minimum of 60, so 60
   // arrives.
   EXPECT_EQ(config->loadInterval().val(), 60.0);
   EXPECT_EQ(root->status()->dscpToTcMap(Qos::Dscp(46)), Qos::TrafficClass(5));
   cli->dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(6));
   // No run() stands between the write and this check: the new value must have reached the status
   // by the time the setter returns.
   EXPECT_EQ(root->status()->dscpToTcMap(Qos::Dscp(46)), Qos::TrafficClass(6));
}

TEST_F(CliSyncAgentTest, RootKeepsOneAndHandsItOverOnRemoval) {
   startWithInput();
   auto const root = agent->qosRoot();
   auto const sync = root->cliInputToQosConfigSyncSm();
   // Asking again while one is held returns the same object; only after the removal below does the
   // call make a new one.
   EXPECT_EQ(root->cliInputToQosConfigSyncSmIs(), sync);
   EXPECT_EQ(root->cliInputToQosConfigSyncSmDel(), sync);
   EXPECT_FALSE(sync->notificationActive());
   EXPECT_FALSE(root->cliInputToQosConfigSyncSmDel());
   auto const again = root->cliInputToQosConfigSyncSmIs();
   EXPECT_NE(again, sync);
   EXPECT_TRUE(again->notificationActive());
}

TEST_F(CliSyncAgentTest, CleanUpRemovesItAndTheConfigurationKeepsItsValues) {
   startWithInput();
   auto const root = agent->qosRoot();
   auto const sync = root->cliInputToQosConfigSyncSm();
   agent->doCleanup();
   EXPECT_FALSE(root->cliInputToQosConfigSyncSm());
   EXPECT_FALSE(sync->notificationActive());
   // Only the PFC clear forwarder, which the root keeps to its end, still
   // follows the command line.
   EXPECT_EQ(cli->publisher().subscribers(), 1u);
   EXPECT_TRUE(root->pfcClearSm());
   EXPECT_EQ(global->publisher().subscribers(), 0u);
   // The input now says false while the configuration must stay true, which shows that the removed
   // sync no longer copies.
   cli->pfcGlobalEnabledIs(false);
   EXPECT_TRUE(root->config()->pfcGlobalEnabled());
}

TEST_F(CliSyncAgentTest, RootTearDownSwitchesItOff) {
   startWithInput();
   auto const sync = agent->qosRoot()->cliInputToQosConfigSyncSm();
   agent->qosRootDel();
   EXPECT_FALSE(sync->notificationActive());
   // With the root gone its PFC clear forwarder is gone too, so the count is 0 here and not the 1
   // left after doCleanup().
   EXPECT_EQ(cli->publisher().subscribers(), 0u);
}

}  // namespace
