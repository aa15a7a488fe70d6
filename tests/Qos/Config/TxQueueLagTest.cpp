// A LAG's tx-queue configuration lands on each member port, a LAG
// sub-interface's on each member's sub-interface of the same number; the
// LAG itself carries no queue status.
#include <string>

#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

// Builds a LAG of two 10 Gbps ports over eight hardware queues and reads the results from the
// members. The fixture joins both ports before a test calls build(), so they start as members;
// later edits take effect at run(). Queues configured directly on a member or its sub-interface
// act as decoys: their rates differ from the LAG's, so a wrong source shows in the value read.
Plexa::IntfId const lag("Port-Channel1");
Plexa::IntfId const eth1("Ethernet1");
Plexa::IntfId const eth2("Ethernet2");

class TxQueueLagTest : public Fixture {
protected:
   TxQueueLagTest() {
      hardwareIs(*hwStatus, 8);
      for (auto const& port : {eth1, eth2}) {
         portSpeedIs(port, Interface::EthSpeed::speed10Gbps);
         lagMemberIs(port, lag.stringValue());
         lagStatusDir->intfStatusIs(lag)->memberIs(port);
      }
   }
   Pelko::Ptr<Qos::TxQueueConfig> strictQueue(Plexa::IntfId const& intf, int q) {
      auto const c = config->intfConfigIs(intf)->txQueueConfigIs(txq(q));
      c->priorityIs(Qos::TxQueuePriority::priorityStrict_);
      return c;
   }
   // Null for a missing interface status as well as for a missing queue.
   Pelko::Ptr<Qos::TxQueueStatus const> queueStatus(Plexa::IntfId const& intf, int q) const {
      auto const st = status->intfStatus(intf);
      return st ? st->txQueueStatus(txq(q)) : nullptr;
   }
};

TEST_F(TxQueueLagTest, AQueueChangeRecomputesEveryMember) {
   strictQueue(lag, 7)->shapeRateIs(kbpsRate(1'000'000));
   strictQueue(lag, 6)->shapeRateIs(kbpsRate(3'000'000));
   // A member's own queues are not followed while it is in the LAG.
   strictQueue(eth1, 5)->shapeRateIs(kbpsRate(4'000'000));
   build();
   EXPECT_FALSE(status->intfStatus(lag));
   for (auto const& port : {eth1, eth2}) {
      ASSERT_TRUE(queueStatus(port, 7)) << port;
      EXPECT_EQ(queueStatus(port, 7)->shapeRate(), kbpsRate(1'000'000));
      EXPECT_FALSE(queueStatus(port, 5)) << port;
   }

   // Four edits share one run(): the two on the LAG must show on both members, the two on
   // Ethernet1 must not.
   config->intfConfig(lag)->txQueueConfig(txq(7))->shapeRateIs(kbpsRate(2'000'000));
   // With queue 6 gone, the lowest strict queue is 7, so the boundary moves up from 6 to 7.
   config->intfConfig(lag)->txQueueConfigDel(txq(6));
   config->intfConfig(eth1)->txQueueConfig(txq(5))->shapeRateIs(kbpsRate(5'000'000));
   // Same queue number as the LAG's own, so 6,000,000 instead of 2,000,000 below would mean that
   // the member's setting won.
   strictQueue(eth1, 7)->shapeRateIs(kbpsRate(6'000'000));
   run();
   for (auto const& port : {eth1, eth2}) {
      SCOPED_TRACE(port.stringValue());
      EXPECT_EQ(queueStatus(port, 7)->shapeRate(), kbpsRate(2'000'000));
      EXPECT_FALSE(queueStatus(port, 5));
      // Hardware queue 6 is below the strict-priority boundary now.
      EXPECT_FALSE(queueStatus(port, 6));
   }
}

TEST_F(TxQueueLagTest, ARemovedQueueLeavesTheMembers) {
   auto const rr = config->intfConfigIs(lag)->txQueueConfigIs(txq(0));
   rr->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
   // Gives queue 0 a WRED status, so the removal has more than scheduling to clear.
   rr->wredConfigIs({1, 2, Qos::QueueThresholdUnit::kilobytes_, Qos::Percent(10), 1});
   strictQueue(lag, 7);
   build();
   ASSERT_TRUE(queueStatus(eth2, 0));
   EXPECT_TRUE(queueStatus(eth2, 0)->wredStatus());

   config->intfConfig(lag)->txQueueConfigDel(txq(0));
   run();
   for (auto const& port : {eth1, eth2}) {
      // No round-robin queue is left, and a port, unlike a sub-interface, gets no filled-in queues
      // below its strict ones.
      EXPECT_FALSE(queueStatus(port, 0)) << port;
      EXPECT_TRUE(queueStatus(port, 7)) << port;
   }
}

TEST_F(TxQueueLagTest, LagSubInterfaceQueuesLandOnMemberSubInterfaces) {
   Plexa::IntfId const lagSub("Port-Channel1.10");
   config->intfConfigIs(lagSub)->shapeRateIs(kbpsRate(5'000'000));
   strictQueue(lagSub, 7)->shapeRateIs(kbpsRate(1'000'000));
   // A member's own sub-interface of that number is the LAG's; one of
   // another number gets no status of its own.
   strictQueue(Plexa::IntfId("Ethernet1.10"), 5)->shapeRateIs(kbpsRate(4'000'000));
   strictQueue(Plexa::IntfId("Ethernet1.20"), 7)->shapeRateIs(kbpsRate(4'000'000));
   build();
   EXPECT_FALSE(status->intfStatus(lagSub));
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1.20")));
   for (char const* sub : {"Ethernet1.10", "Ethernet2.10"}) {
      ASSERT_TRUE(queueStatus(Plexa::IntfId(sub), 7)) << sub;
      EXPECT_EQ(queueStatus(Plexa::IntfId(sub), 7)->shapeRate(), kbpsRate(1'000'000));
      // Below the strict-priority queue every hardware queue of a
      // sub-interface is round-robin.
      ASSERT_TRUE(queueStatus(Plexa::IntfId(sub), 5)) << sub;
      // The queue exists either way, so only its rate tells the sources apart: 4,000,000 would
      // come from Ethernet1.10's own configuration.
      EXPECT_EQ(queueStatus(Plexa::IntfId(sub), 5)->shapeRate(), Qos::ShapeRate::unset());
   }

   config->intfConfig(lagSub)->txQueueConfig(txq(7))->shapeRateIs(kbpsRate(500'000));
   config->intfConfig(Plexa::IntfId("Ethernet1.10"))
       ->txQueueConfig(txq(5))
       ->shapeRateIs(kbpsRate(3'000'000));
   config->intfConfig(Plexa::IntfId("Ethernet1.20"))
       ->txQueueConfig(txq(7))
       ->shapeRateIs(kbpsRate(3'000'000));
   // Adds a queue, where the edit above changes one; neither may give Ethernet1.20 a status, as
   // the LAG has no sub-interface 20.
   strictQueue(Plexa::IntfId("Ethernet1.20"), 6);
   run();
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1.20")));
   for (char const* sub : {"Ethernet1.10", "Ethernet2.10"}) {
      EXPECT_EQ(queueStatus(Plexa::IntfId(sub), 7)->shapeRate(), kbpsRate(500'000)) << sub;
      EXPECT_EQ(queueStatus(Plexa::IntfId(sub), 5)->shapeRate(), Qos::ShapeRate::unset()) << sub;
   }
}

}  // namespace
}  // namespace ConfigSmTest
