// The root's QoS map status slot: made once from the root's status and
// outputs, taking a new control block without restarting, removed and torn
// down with the root; and made by the agent's mount completion.
#include "Qos/Agent/Root.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "tests/Qos/MapStatus/MapStatusTest.h"
#include "tests/support/QosTestSupport.h"

namespace MapStatusTest {
namespace {

using Qos::Agent::Root;

// Checks the slot in which the root keeps the QoS map status machine. The fixture hands its own
// status and three outputs to a root, so a machine made through the slot works on the same
// entities that the inherited helpers edit and list. One test makes the machine, calls the maker
// again with another control block and removes it; another destroys the root while still holding
// the machine. The last goes through the whole agent instead and looks at the machine in the
// agent's root.
struct RootSlotTest : Fixture {
   Pelko::Ptr<Root> root = Root::RootIs("qosRoot", {.status = status});
   RootSlotTest() {
      root->cosToTcMapConfigIs(cos);
      root->dscpToTcMapConfigIs(dscp);
      root->expToTcMapConfigIs(exp);
   }
};

TEST_F(RootSlotTest, MadeOnceAndAfterwardsOnlyTakesTheNewControlBlock) {
   intf("Ethernet1", {"A", {}, {}});
   auto const made = root->qosMapStatusSmIs(agentControl());
   ASSERT_TRUE(made);
   EXPECT_TRUE(made->notificationActive());
   EXPECT_EQ(made->qosStatus(), status);
   EXPECT_EQ(made->cosToTcMapConfig(), cos);
   EXPECT_EQ(made->expToTcMapConfig(), exp);
   // Kept so that the same task object can be recognised after the second call.
   auto const task = made->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask();

   Zun::SmControl const other(nullptr, nullptr, "elsewhere", 5, Zun::SmControl::synchronousMode);
   EXPECT_EQ(root->qosMapStatusSmIs(other), made);
   EXPECT_EQ(made->zundelControl(), other);
   EXPECT_EQ(made->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask(), task)
       << "nothing started is restarted";
   // The block now held asks for synchronous mode, but the machine goes on in the mode it was made
   // with, so its work still needs the run() below.
   EXPECT_FALSE(made->synchronous());
   run();
   EXPECT_EQ(listing(Stream::cos), (Listing{{"A", {"Ethernet1"}}}));

   EXPECT_EQ(root->qosMapStatusSmDel(), made);
   EXPECT_FALSE(made->notificationActive());
   EXPECT_FALSE(root->qosMapStatusSmDel());
   // `made` still holds the machine here, so it is the removal that ends the subscription and not
   // the destructor.
   EXPECT_EQ(status->publisher().subscribers(), 0u);
}

TEST_F(RootSlotTest, TheRootTearsTheMachineDown) {
   auto const made = root->qosMapStatusSmIs(agentControl());
   root.reset();
   // The local pointer keeps the machine alive past its root, so the root has to switch it off;
   // dropping its reference would not be enough.
   EXPECT_FALSE(made->notificationActive());
   EXPECT_EQ(status->publisher().subscribers(), 0u);
}

using QosTest::AgentTest;

TEST_F(AgentTest, MountCompletionMakesTheMapStatusMachineWithTheAgentsControlBlock) {
   start();
   auto const root = agent->qosRoot();
   auto const sm = root->qosMapStatusSm();
   ASSERT_TRUE(sm);
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(sm->qosStatus(), root->status());
   EXPECT_EQ(sm->cosToTcMapConfig(), root->cosToTcMapConfig());
   EXPECT_EQ(sm->dscpToTcMapConfig(), root->dscpToTcMapConfig());
   EXPECT_EQ(sm->expToTcMapConfig(), root->expToTcMapConfig());
   EXPECT_EQ(sm->zundelControl(),
             Zun::SmControl(Runa::TaskSchedulerRoot::findOrCreateScheduler(), nullptr, {}, 3, 0));
   EXPECT_TRUE(sm->ready()) << "the loop ran its tasks";
   agent->doCleanup();
   EXPECT_EQ(root->qosMapStatusSm(), sm) << "clean-up leaves it to the root";
}

}  // namespace
}  // namespace MapStatusTest
