// The tx-queue and scheduler-group machines of an interface: what each
// change asks of the configuration state machine, and the queue removed
// while it reports its own change.
#include <string>
#include <vector>

#include "Qos/Config/children/SchedulerGroupConfigSm.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Drives the queue and scheduler-group entries of an interface through their setters and judges
// the reaction by trace lines, subscriber counts and the resulting status. The fixture tests lay
// down entries, call build(), and only then open a capture, so start-up replay stays out of the
// counts. The subscriber count of an entity's publisher shows whether a machine still follows it,
// and local pointers keep removed entities readable for that check. The last test needs no machine
// and calls the default-group predicate directly.
class IntfConfigSmQueueTest : public Fixture {
protected:
   IntfConfigSmQueueTest() { portSpeedIs("Ethernet1", Interface::EthSpeed::speed100Gbps); }

   // The match is anchored at position 0, and order and repeats are kept, so callers can compare
   // either a count or the whole sequence.
   static std::vector<std::string> linesOf(Trace::CaptureSink const& capture,
                                           std::string const& head) {
      std::vector<std::string> out;
      for (auto const& t : capture.texts("QosSm"))
         if (t.rfind(head, 0) == 0) out.push_back(t);
      return out;
   }
   // The closing " )" is part of the head, so runs for a sub-interface such as Ethernet1.10 are
   // not counted.
   static std::size_t txQueueRuns(Trace::CaptureSink const& capture) {
      return linesOf(capture, "ConfigSm::handleLagForTxQueues ( Ethernet1 )").size();
   }
   // Maps the queue to a hardware queue of the same number. Readiness is separate: hwInitialized
   // stays as the test left it.
   void hwQueueIs(int id) {
      Qos::HwTxQueue hq;
      hq.hwTxQueueId = static_cast<Pelko::U8>(id);
      hq.txQueue = Qos::TxQueue(id);
      hwStatus->cliTxQueueToHwTxQueueIs(Qos::TxQueue(id), hq);
   }
};

TEST_F(IntfConfigSmQueueTest, NewQueueAsksForTheQueueStatusTwice) {
   auto const c = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   build();
   Trace::CaptureSink capture("QosSm/8");
   c->txQueueConfigIs(Qos::TxQueue(2));
   // The machine's own replay, then the interface machine's.
   EXPECT_EQ(txQueueRuns(capture), 2u);
}

TEST_F(IntfConfigSmQueueTest, PriorityAndBandwidthWaitForTheHardware) {
   // The queue is mapped but hwInitialized is not yet true, so only readiness can hold the changes
   // back.
   hwQueueIs(1);
   auto const q =
       config->intfConfigIs(Plexa::IntfId("Ethernet1"))->txQueueConfigIs(Qos::TxQueue(1));
   build();
   Trace::CaptureSink capture("QosSm/8");
   q->priorityIs(Qos::TxQueuePriority::priorityStrict_);
   q->bandwidthIs(Qos::Percent(30));
   q->bandwidthWeightIs(4);
   // All three setters reached the handler, yet none led to a queue-status run: the handler itself
   // holds the request back.
   EXPECT_EQ(linesOf(capture, "TxQueueConfigSm( Ethernet1, 1 )::handlePriorityAndBandwidth").size(),
             3u);
   EXPECT_EQ(txQueueRuns(capture), 0u);
   // Other attributes go through at once.
   q->shapeRateIs(kbpsRate(1000));
   q->delayEcnEnabledIs(true);
   q->ecnDelayThresholdIs(Qos::EcnDelayThreshold());
   // One run per setter makes three; two of them came through the ECN delay handler, the shape
   // rate through another.
   EXPECT_EQ(txQueueRuns(capture), 3u);
   EXPECT_EQ(linesOf(capture, "TxQueueConfigSm( Ethernet1, 1 )::handleEcnDelayThreshold").size(),
             2u);

   // Readiness, either way, catches up through the interface machine.
   capture.clear();
   hwStatus->hwInitializedIs(true);
   EXPECT_EQ(linesOf(capture, "IntfConfigSm( Ethernet1 )::handleHwInitialized").size(), 1u);
   EXPECT_GE(txQueueRuns(capture), 1u);
   capture.clear();
   // 40 differs from the 30 set earlier, so this is a real change, and with the hardware ready it
   // runs at once.
   q->bandwidthIs(Qos::Percent(40));
   EXPECT_EQ(txQueueRuns(capture), 1u);
   capture.clear();
   hwStatus->hwInitializedIs(false);
   EXPECT_EQ(linesOf(capture, "IntfConfigSm( Ethernet1 )::handleHwInitialized").size(), 1u);
}

TEST_F(IntfConfigSmQueueTest, DropPrecedenceEntityIsFollowedWithoutReplay) {
   auto const q =
       config->intfConfigIs(Plexa::IntfId("Ethernet1"))->txQueueConfigIs(Qos::TxQueue(1));
   build();
   Trace::CaptureSink capture("QosSm/8");
   // Created after the capture opened, so a replay on attaching would show up in the counts below.
   auto const dp = q->dpConfigIs();
   dp->dpWredConfigIs(Qos::DropPrecedence(1), 10, 20, Qos::QueueThresholdUnit(), Qos::Percent(5),
                      0);
   // Attaching asks for nothing; the entry change asks once.
   EXPECT_EQ(linesOf(capture, "TxQueueConfigSm( Ethernet1, 1 )::").size(), 1u);
   EXPECT_EQ(txQueueRuns(capture), 1u);
   EXPECT_EQ(dp->publisher().subscribers(), 1u) << "the queue's machine follows it";
   // A removed entity is followed no more.
   capture.clear();
   q->dpConfigDel();
   EXPECT_EQ(dp->publisher().subscribers(), 0u);
   // Precedence 2 is a new entry in the detached entity, so silence here means nobody listens, not
   // that nothing changed.
   dp->dpWredConfigIs(Qos::DropPrecedence(2), 10, 20, Qos::QueueThresholdUnit(), Qos::Percent(5),
                      0);
   EXPECT_EQ(txQueueRuns(capture), 0u);
}

TEST_F(IntfConfigSmQueueTest, UnsupportedQueueRemovedWhileItReportsItsChange) {
   // Ready hardware rules out the readiness wait, leaving the missing mapping as the reason the
   // queue is dropped.
   hwStatus->hwInitializedIs(true);
   hwQueueIs(1);
   auto const q =
       config->intfConfigIs(Plexa::IntfId("Ethernet1"))->txQueueConfigIs(Qos::TxQueue(1));
   build();
   EXPECT_EQ(q->publisher().subscribers(), 1u) << "the queue has its machine";
   // The hardware stops serving the queue; the queue's next change finds
   // it unsupported and its own machine is removed in the middle of the
   // delivery, which holds it until the delivery is over.
   hwStatus->cliTxQueueToHwTxQueueDel(Qos::TxQueue(1));
   q->shapeRateIs(kbpsRate(1000));
   EXPECT_EQ(q->publisher().subscribers(), 0u) << "its machine is gone";
   Trace::CaptureSink capture("QosSm/8");
   // The rate must differ from 1000 to be a change. The entry is still in the configuration, so a
   // machine could have been made again.
   q->shapeRateIs(kbpsRate(2000));
   EXPECT_TRUE(linesOf(capture, "TxQueueConfigSm(").empty()) << "the removed machine hears nothing";
   EXPECT_EQ(q->publisher().subscribers(), 0u) << "and none is made again";
}

TEST_F(IntfConfigSmQueueTest, GroupRateChangeRecomputesTheOwnerThenEveryMember) {
   // Members are found by group name, not by parent: Ethernet2.5 is recomputed for the group of
   // Ethernet1 although its own parent has a "g1" too. Ethernet2 owns its group without naming
   // one, and Ethernet1.11 names "g2", so both stay out of the expected list.
   auto const e1 = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   auto const group = e1->schedulerGroupConfigIs("g1");
   config->intfConfigIs(Plexa::IntfId("Ethernet1.10"))->schedulerGroupNameIs("g1");
   config->intfConfigIs(Plexa::IntfId("Ethernet2"))->schedulerGroupConfigIs("g1");
   config->intfConfigIs(Plexa::IntfId("Ethernet2.5"))->schedulerGroupNameIs("g1");
   config->intfConfigIs(Plexa::IntfId("Ethernet1.11"))->schedulerGroupNameIs("g2");
   build();
   EXPECT_EQ(group->publisher().subscribers(), 1u) << "the group has its machine";

   Trace::CaptureSink capture("QosSm/8");
   group->shapeRateIs(kbpsRate(2'000'000));
   std::vector<std::string> const recomputed{"ConfigSm::updateIntfStatus ( Ethernet1 )",
                                             "ConfigSm::updateIntfStatus ( Ethernet1.10 )",
                                             "ConfigSm::updateIntfStatus ( Ethernet2.5 )"};
   EXPECT_EQ(linesOf(capture, "ConfigSm::updateIntfStatus ( "), recomputed);
   auto const groupStatus =
       status->intfStatus(Plexa::IntfId("Ethernet1"))->schedulerGroupStatus("g1");
   ASSERT_TRUE(groupStatus);
   EXPECT_EQ(groupStatus->shapeRate().rate.value(), 2'000'000u);

   capture.clear();
   Qos::GuaranteedBw bw;
   bw.bw = Qos::GuaranteedBwVal(500'000);
   // Guaranteed bandwidth must fan out exactly as the shape rate did, hence the same list.
   group->guaranteedBwIs(bw);
   EXPECT_EQ(linesOf(capture, "ConfigSm::updateIntfStatus ( "), recomputed);

   // Removing the group recomputes its owner only, and the group's status
   // goes with it.
   capture.clear();
   // Ethernet1.10 and Ethernet2.5 still name "g1" here, yet neither is recomputed.
   e1->schedulerGroupConfigDel("g1");
   EXPECT_EQ(linesOf(capture, "ConfigSm::updateIntfStatus ( "),
             (std::vector<std::string>{"ConfigSm::updateIntfStatus ( Ethernet1 )"}));
   EXPECT_EQ(group->publisher().subscribers(), 0u) << "its machine is gone";
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1"))->schedulerGroupStatus("g1"));
}

TEST(SchedulerGroupDefaultTest, BothRatesUnsetWhateverTheirUnits) {
   auto const g = Qos::SchedulerGroupConfig::SchedulerGroupConfigIs("g1");
   EXPECT_TRUE(Qos::Agent::isDefaultSchedulerGroupConfig(*g));
   // Only the unit is changed; the rate keeps its initial value, so the group must still count as
   // default.
   Qos::ShapeRate pps;
   pps.unit = Qos::ShapeRateUnit::shapeRatePps_;
   Qos::GuaranteedBw percent;
   percent.unit = Qos::GuaranteedBwUnit::guaranteedBwPercent_;
   g->shapeRateIs(pps);
   g->guaranteedBwIs(percent);
   EXPECT_TRUE(Qos::Agent::isDefaultSchedulerGroupConfig(*g));
   g->shapeRateIs(kbpsRate(1000));
   EXPECT_FALSE(Qos::Agent::isDefaultSchedulerGroupConfig(*g));
   // Clearing the shape rate first leaves the 10 percent guarantee as the only possible reason for
   // the final false. Each rate is thus tested alone.
   g->shapeRateIs(Qos::ShapeRate::unset());
   percent.bw = Qos::GuaranteedBwVal(10);
   g->guaranteedBwIs(percent);
   EXPECT_FALSE(Qos::Agent::isDefaultSchedulerGroupConfig(*g));
}

}  // namespace
}  // namespace ConfigSmTest
