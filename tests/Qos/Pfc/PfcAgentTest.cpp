// The PFC clear forwarder and the PFC status mirror in the agent: made by
// mount completion after the configuration state machine, from the root's
// entities; the agent's clean-up removes the mirror and leaves the
// forwarder to the root.
#include <gtest/gtest.h>

#include "Qos/Agent/Root.h"
#include "Qos/Pfc/PfcClearSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/StatusEntities.h"
#include "tests/support/QosTestSupport.h"

namespace {

class PfcAgentTest : public QosTest::AgentTest {
protected:
   // A watchdog timeout and a buffer-counter clear request on the command
   // line, then the agent started on them.
   void startWithState() {
      auto const cli = Qos::Input::Config::ConfigIs("cli");
      cli->watchdogTimeoutIs(0.15);
      cli->clearBufferCountersIs(42);
      em->entityIs("qos/input/config/cli", cli);
      start();
   }
};

TEST_F(PfcAgentTest, MountCompletionMakesBothFromTheRootsEntities) {
   startWithState();
   auto const root = agent->qosRoot();
   auto const pfcConfig = at<Pfc::Config>("dcb/pfc/config");
   ASSERT_TRUE(pfcConfig);
   EXPECT_EQ(root->pfcConfig(), pfcConfig);

   auto const clear = root->pfcClearSm();
   ASSERT_TRUE(clear);
   EXPECT_TRUE(clear->notificationActive());
   EXPECT_EQ(clear->cliConfig(), root->cliConfig());
   EXPECT_EQ(clear->pfcDcbConfig(), pfcConfig);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 42.0);

   auto const mirror = root->pfcStatusSm();
   ASSERT_TRUE(mirror);
   EXPECT_TRUE(mirror->notificationActive());
   EXPECT_EQ(mirror->status(), root->status());
   EXPECT_EQ(mirror->pfcDcbConfig(), pfcConfig);
   // The configuration state machine's start-up pass came first.
   EXPECT_EQ(pfcConfig->watchdogTimeout(), 0.15);
   EXPECT_DOUBLE_EQ(pfcConfig->watchdogOperPollingInterval(), 0.075);

   root->config()->watchdogTimeoutIs(1);
   EXPECT_EQ(pfcConfig->watchdogTimeout(), 1.0);
}

TEST_F(PfcAgentTest, CleanUpRemovesTheMirrorAndLeavesTheForwarder) {
   startWithState();
   auto const mirror = agent->qosRoot()->pfcStatusSm();
   auto const clear = agent->qosRoot()->pfcClearSm();
   agent->doCleanup();
   EXPECT_FALSE(agent->qosRoot()->pfcStatusSm());
   EXPECT_FALSE(mirror->notificationActive());
   EXPECT_EQ(agent->qosRoot()->pfcClearSm(), clear);
   EXPECT_TRUE(clear->notificationActive());

   agent.reset();
   EXPECT_FALSE(clear->notificationActive()) << "it went with the root";
}

TEST_F(PfcAgentTest, RootKeepsEachChildAndItsRemoversHandThemOver) {
   start();
   auto const root = agent->qosRoot();
   auto const mirror = root->pfcStatusSm();
   auto const clear = root->pfcClearSm();
   EXPECT_EQ(root->pfcStatusSmIs(), mirror);
   EXPECT_EQ(root->pfcClearSmIs(), clear);

   EXPECT_EQ(root->pfcClearSmDel(), clear);
   EXPECT_FALSE(clear->notificationActive());
   EXPECT_FALSE(root->pfcClearSmDel());
   EXPECT_EQ(root->pfcStatusSmDel(), mirror);
   EXPECT_FALSE(root->pfcStatusSmDel());
   auto const again = root->pfcStatusSmIs();
   EXPECT_NE(again, mirror);
   EXPECT_TRUE(again->notificationActive());
}

}  // namespace
