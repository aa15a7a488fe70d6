// The configured tx-queues laid out over the hardware queues: bandwidth
// shares of the round-robin queues, the strict-priority boundary, the
// queue rates, and hardware tables that are incomplete or faulty.
#include <set>
#include <string>
#include <vector>

#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using P = Qos::TxQueuePriority;
Plexa::IntfId const eth1("Ethernet1");

class TxQueueLayoutTest : public Fixture {
protected:
   TxQueueLayoutTest() { portSpeedIs(eth1, Interface::EthSpeed::speed100Gbps); }

   Pelko::Ptr<Qos::TxQueueConfig> queueIs(Plexa::IntfId const& intf, int q, P priority,
                                          int bandwidth = 101) {
      auto const c = config->intfConfigIs(intf)->txQueueConfigIs(txq(q));
      c->priorityIs(priority);
      c->bandwidthIs(Qos::Percent(bandwidth));
      return c;
   }
   Pelko::Ptr<Qos::TxQueueStatus const> queueStatus(Plexa::IntfId const& intf, int q) const {
      auto const st = status->intfStatus(intf);
      return st ? st->txQueueStatus(txq(q)) : nullptr;
   }
   // Per hardware queue: "-" without status, "SP", "RR<share>" or
   // "RR-" for a round-robin queue without a share, "U" for unset.
   std::string layout(Plexa::IntfId const& intf, int n) const {
      std::string out;
      for (int q = 0; q < n; ++q) {
         auto const s = queueStatus(intf, q);
         if (!out.empty()) out += " ";
         if (!s) {
            out += "-";
         } else if (s->priority() == P::priorityStrict_) {
            out += "SP";
         } else if (s->priority() == P::priorityUnset_) {
            out += "U";
         } else {
            out += "RR" + (s->bandwidth().isValid() ? std::to_string(s->bandwidth().value()) : "-");
         }
      }
      return out;
   }
};

struct ShareCase {
   char const* name;
   std::vector<int> bandwidths;  // round-robin queues 0, 1, ...; 101: unset
   char const* expected;
};

class TxQueueShareTest : public TxQueueLayoutTest, public testing::WithParamInterface<ShareCase> {};

TEST_P(TxQueueShareTest, DividesTheBandwidthAmongRoundRobinQueues) {
   hardwareIs(*hwStatus, 8);
   auto const& c = GetParam();
   for (std::size_t q = 0; q < c.bandwidths.size(); ++q)
      queueIs(eth1, int(q), P::priorityRoundRobin_, c.bandwidths[q]);
   build();
   EXPECT_EQ(layout(eth1, int(c.bandwidths.size())), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, TxQueueShareTest,
    testing::Values(ShareCase{"TwoConfiguredTwoLeft", {30, 20, 101, 101}, "RR30 RR20 RR25 RR25"},
                    ShareCase{"RemainderToTheLastUnconfigured", {41, 101, 101}, "RR41 RR29 RR30"},
                    ShareCase{"OversubscribedScaledDown", {60, 60, 40}, "RR37 RR37 RR25"},
                    ShareCase{"NoneConfigured", {101, 101, 101, 101}, "RR25 RR25 RR25 RR25"}),
    [](auto const& info) { return info.param.name; });

struct PriorityCase {
   char const* name;
   char const* intf;
   std::vector<std::pair<int, P>> queues;
   char const* expected;  // hardware queues 0 to 7
};

class TxQueuePriorityTest : public TxQueueLayoutTest,
                            public testing::WithParamInterface<PriorityCase> {};

TEST_P(TxQueuePriorityTest, PlacesTheStrictPriorityBoundary) {
   hardwareIs(*hwStatus, 8);
   auto const& c = GetParam();
   Plexa::IntfId const intf(c.intf);
   for (auto const& [q, pri] : c.queues) queueIs(intf, q, pri);
   build();
   EXPECT_EQ(layout(intf, 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, TxQueuePriorityTest,
    testing::Values(
        PriorityCase{
            "StrictAboveRoundRobin",
            "Ethernet1",
            {{0, P::priorityRoundRobin_}, {1, P::priorityRoundRobin_}, {6, P::priorityStrict_}},
            "RR50 RR50 - - - - SP SP"},
        // Round-robin wins where the ranges overlap.
        PriorityCase{"OverlapMovesTheBoundaryUp",
                     "Ethernet1",
                     {{5, P::priorityStrict_}, {6, P::priorityRoundRobin_}},
                     "RR14 RR14 RR14 RR14 RR14 RR14 RR16 SP"},
        PriorityCase{
            "OnlyStrictOnAPort", "Ethernet1", {{4, P::priorityStrict_}}, "- - - - SP SP SP SP"},
        PriorityCase{"OnlyStrictOnASubInterface",
                     "Ethernet1.10",
                     {{4, P::priorityStrict_}},
                     "RR25 RR25 RR25 RR25 SP SP SP SP"},
        PriorityCase{"NothingScheduled", "Ethernet1", {{2, P::priorityUnset_}}, "- - - - - - - -"}),
    [](auto const& info) { return info.param.name; });

// In one-priority mode a strict-priority queue keeps no configured
// treatment: one that had any loses its status.
TEST_F(TxQueueLayoutTest, OnePriorityModeGivesNoSharesAndNoRates) {
   hardwareIs(*hwStatus, 8);
   tmMapping->schedulerMode1PIs(eth1);
   queueIs(eth1, 0, P::priorityRoundRobin_, 40)->shapeRateIs(kbpsRate(1'000'000));
   queueIs(eth1, 1, P::priorityRoundRobin_);
   queueIs(eth1, 6, P::priorityStrict_);
   queueIs(eth1, 7, P::priorityStrict_)->shapeRateIs(kbpsRate(2'000'000));
   build();
   EXPECT_EQ(layout(eth1, 8), "RR- RR- - - - - SP -");
   EXPECT_EQ(queueStatus(eth1, 0)->shapeRate(), Qos::ShapeRate::unset());
}

// Queue rates resolve against the interface's ceiling; a round-robin queue
// never keeps a guarantee, a strict-priority queue keeps it as configured.
TEST_F(TxQueueLayoutTest, ResolvesQueueRatesAgainstTheCeiling) {
   hardwareIs(*hwStatus, 8);
   portSpeedIs(eth1, Interface::EthSpeed::speed10Gbps);
   auto const rr = queueIs(eth1, 0, P::priorityRoundRobin_);
   rr->shapeRateIs(percentRate(50));
   rr->guaranteedBwIs({Qos::GuaranteedBwVal(1000), Qos::GuaranteedBwUnit::guaranteedBwKbps_});
   auto const absolute = queueIs(eth1, 6, P::priorityStrict_);
   absolute->shapeRateIs(kbpsRate(3'000'000));
   absolute->guaranteedBwIs({Qos::GuaranteedBwVal(2000), Qos::GuaranteedBwUnit::guaranteedBwKbps_});
   Qos::GuaranteedBw const percentBw{Qos::GuaranteedBwVal(20),
                                     Qos::GuaranteedBwUnit::guaranteedBwPercent_};
   auto const percent = queueIs(eth1, 7, P::priorityStrict_);
   percent->shapeRateIs(percentRate(25));
   percent->guaranteedBwIs(percentBw);
   build();

   EXPECT_EQ(queueStatus(eth1, 0)->shapeRate(), kbpsRate(5'000'000));
   EXPECT_EQ(queueStatus(eth1, 0)->guaranteedBw(), Qos::GuaranteedBw::unset());
   EXPECT_EQ(queueStatus(eth1, 6)->shapeRate(), kbpsRate(3'000'000));
   EXPECT_EQ(queueStatus(eth1, 6)->guaranteedBw().bw, Qos::GuaranteedBwVal(2000));
   EXPECT_EQ(queueStatus(eth1, 7)->shapeRate(), kbpsRate(2'500'000));
   EXPECT_EQ(queueStatus(eth1, 7)->guaranteedBw(), percentBw);
}

// The bandwidth weights replace the shares in the scaling of a temporal
// tail-drop threshold.
TEST_F(TxQueueLayoutTest, ScalesTemporalDropThresholdsByTheShare) {
   hardwareIs(*hwStatus, 8);
   portSpeedIs(eth1, Interface::EthSpeed::speed10Gbps);
   Qos::DropThreshold dt{100, Qos::DropThresholdUnit::microseconds_, true};
   queueIs(eth1, 0, P::priorityRoundRobin_, 25)->dropThresholdIs(dt);
   queueIs(eth1, 1, P::priorityRoundRobin_, 75);
   dt.scaleByBandwidthShare = false;
   queueIs(eth1, 7, P::priorityStrict_)->dropThresholdIs(dt);
   build();
   // 10 Gbit/s for 100 us is 125,000 bytes.
   auto const bytes = [&](int q) { return queueStatus(eth1, q)->dropThresholds(0)->value; };
   EXPECT_EQ(bytes(0), 31'250u);
   EXPECT_EQ(bytes(7), 125'000u);

   auto const weighted = config->intfConfig(eth1)->txQueueConfig(txq(0));
   weighted->bandwidthWeightIs(1);
   config->intfConfig(eth1)->txQueueConfig(txq(1))->bandwidthWeightIs(4);
   run();
   EXPECT_EQ(bytes(0), 25'000u);
}

class TxQueueHardwareTest : public TxQueueLayoutTest {
protected:
   TxQueueHardwareTest() { Kiv::logRateLimitsReset(); }
   Kiv::LogCapture log;
};

TEST_F(TxQueueHardwareTest, QueueTheHardwareLacksIsLoggedAndLeftOut) {
   hardwareIs(*hwStatus, 8);
   queueIs(eth1, 7, P::priorityStrict_)->shapeRateIs(kbpsRate(1'000'000));
   build();
   ASSERT_TRUE(queueStatus(eth1, 7));
   auto const queue = config->intfConfig(eth1)->txQueueConfig(txq(7));
   EXPECT_EQ(queue->publisher().subscribers(), 1u) << "the queue has its machine";

   hwStatus->cliTxQueueToHwTxQueueDel(txq(7));
   // The queue's own machine asks for the recomputation that retires it.
   config->intfConfig(eth1)->txQueueConfig(txq(7))->shapeRateIs(kbpsRate(2'000'000));
   run();
   EXPECT_FALSE(queueStatus(eth1, 7));
   EXPECT_EQ(queue->publisher().subscribers(), 0u) << "its machine is gone";
   ASSERT_FALSE(log.records().empty());
   EXPECT_EQ(log.records().back().name, "QOS_TX_QUEUE_CONFIG_UNSUPPORTED");
   EXPECT_EQ(log.records().back().text,
             "Unsupported tx-queue configuration on interface Ethernet1 queue 7");
}

// Tables from another agent: an empty slot in the middle, a queue count
// beyond the table and hardware queue numbers beyond it, far beyond and
// just beyond (the table has one slot more than the queues). Nothing breaks.
TEST_F(TxQueueHardwareTest, FaultyHardwareTablesAreSkipped) {
   hardwareIs(*hwStatus, 8);
   hwStatus->hwTxQueueIs(Qos::TxQueueId(2), Qos::HwTxQueue());
   hwStatus->numHwTxQueuesIs(40);
   hwStatus->cliTxQueueToHwTxQueueIs(txq(5), Qos::HwTxQueue{200, txq(5), 0});
   hwStatus->cliTxQueueToHwTxQueueIs(
       txq(6), Qos::HwTxQueue{static_cast<Pelko::U8>(Qos::TxQueueId::slots), txq(6), 0});
   for (int q : {0, 1, 2, 3}) queueIs(eth1, q, P::priorityRoundRobin_);
   queueIs(eth1, 5, P::priorityStrict_);
   queueIs(eth1, 6, P::priorityStrict_);
   build();
   // Publication reads the hardware table up to its first empty slot.
   EXPECT_EQ(layout(eth1, 8), "RR33 RR33 - - - - - -");
   std::set<std::string> texts;
   for (auto const& r : log.records()) texts.insert(r.text);
   EXPECT_EQ(texts, (std::set<std::string>{
                        "Unsupported tx-queue configuration on interface Ethernet1 queue 5",
                        "Unsupported tx-queue configuration on interface Ethernet1 queue 6"}));
   EXPECT_FALSE(queueStatus(eth1, 6));
}

// Hardware queues 15 and 16 are not published.
TEST_F(TxQueueHardwareTest, OnlyTheFirstFifteenHardwareQueuesArePublished) {
   hardwareIs(*hwStatus, 17);
   for (int q : {0, 14, 15, 16}) queueIs(eth1, q, P::priorityStrict_);
   build();
   EXPECT_TRUE(queueStatus(eth1, 0));
   EXPECT_TRUE(queueStatus(eth1, 14));
   EXPECT_FALSE(queueStatus(eth1, 15));
   EXPECT_FALSE(queueStatus(eth1, 16));
}

}  // namespace
}  // namespace ConfigSmTest
