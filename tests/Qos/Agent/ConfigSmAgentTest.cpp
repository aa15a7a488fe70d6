// The configuration state machine in the agent: made by mount completion
// from the root's entities, removed by the agent's clean-up.
#include <gtest/gtest.h>

#include "Qos/Agent/Root.h"
#include "Qos/Config/ConfigSm.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/StatusEntities.h"
#include "tests/support/QosTestSupport.h"

namespace {

// The wiring checks compare pointers, so they show that the machine uses the root's own entities
// and not equal copies.
class ConfigSmAgentTest : public QosTest::AgentTest {
protected:
   // The entities as an earlier run and the writers left them, then the
   // agent started on them.
   void startWithState() {
      auto const config = Qos::Config::ConfigIs("config");
      auto const status = Qos::Status::StatusIs("status");
      auto const cli = Qos::Input::Config::ConfigIs("cli");
      cli->dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(5));
      // The hardware's configuration-version time reaches the resolved
      // configuration through input selection.
      auto const hwConfig = Qos::HwConfig::HwConfigIs("config");
      hwConfig->configVersionUpdateTimeIs(12.0);
      status->intfStatusIs("Ethernet1");
      em->entityIs("qos/input/config/cli", cli);
      em->entityIs("qos/config", config);
      em->entityIs("qos/hardware/config", hwConfig);
      em->entityIs("qos/status", status);
      // The entities are in place before the start, so mount completion finds them filled and the
      // machine has to cope with state it did not write.
      start();
      // ASSERT leaves this helper only, not the calling test, which goes on and checks the root
      // itself.
      ASSERT_EQ(at<Qos::Config>("qos/config"), config);
   }
};

TEST_F(ConfigSmAgentTest, MountCompletionMakesItFromTheRootsEntities) {
   startWithState();
   auto const root = agent->qosRoot();
   ASSERT_TRUE(root);
   auto const sm = root->configSm();
   ASSERT_TRUE(sm);
   EXPECT_EQ(sm->inputs().root, root.ptr());
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(sm->inputs().config, root->config());
   EXPECT_EQ(sm->inputs().status, root->status());
   EXPECT_EQ(sm->inputs().intfToLagMap, root->intfToLagMap());
   EXPECT_EQ(sm->inputs().lagPortToLagSubIntfNumMap, root->lagPortToLagSubIntfNumMap());
   EXPECT_EQ(sm->inputs().intfToSubIntfNumMap, root->intfToSubIntfNumMap());
   EXPECT_EQ(sm->inputs().subIntfStatusDir, root->subIntfStatusDir());
   EXPECT_EQ(sm->inputs().taskScheduler, scheduler.ptr());

   auto const status = root->status();
   // The 5 for 46 was written to the cli input before the start, so it has come all the way
   // through to the status.
   EXPECT_EQ(status->dscpToTcMap(Qos::Dscp(46)), Qos::TrafficClass(5));
   EXPECT_EQ(status->configVersionUpdateTime(), 12.0);
   EXPECT_FALSE(status->intfStatus("Ethernet1")) << "a stale status is removed at start-up";
   // This write comes after the start, so it shows that the machine follows changes and does not
   // just copy once.
   root->config()->dscpToTcMapIs(Qos::Dscp(10), Qos::TrafficClass(2));
   EXPECT_EQ(status->dscpToTcMap(Qos::Dscp(10)), Qos::TrafficClass(2));
}

TEST_F(ConfigSmAgentTest, RootKeepsItForTheSameRootPointerOnly) {
   start();
   auto const root = agent->qosRoot();
   auto const first = root->configSm();
   EXPECT_EQ(root->configSmIs(root.ptr()), first);
   // A null root differs from the one the machine was made with, so a new machine takes its place.
   // The pointer in first keeps the old one alive, so the two addresses cannot coincide.
   auto const other = root->configSmIs(nullptr);
   EXPECT_NE(other, first);
   EXPECT_EQ(root->configSm(), other);
   EXPECT_EQ(other->inputs().root, nullptr);
}

TEST_F(ConfigSmAgentTest, CleanUpRemovesItAndItsSubscriptions) {
   start();
   auto const root = agent->qosRoot();
   auto const config = root->config();
   // Counted just before the clean-up, so the check below does not depend on how many others
   // subscribe.
   auto const subscribed = config->publisher().subscribers();
   agent->doCleanup();
   EXPECT_FALSE(root->configSm());
   EXPECT_EQ(config->publisher().subscribers(), subscribed - 2) << "it and the input selector";
   config->configVersionUpdateTimeIs(30.0);
   // A machine still subscribed would have copied 30.0 into the status.
   EXPECT_NE(root->status()->configVersionUpdateTime(), 30.0);
}

}  // namespace
