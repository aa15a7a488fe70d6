// Tx-queue statuses derived from the queue configuration: thresholds in
// bytes at the queue's drain rate, ECN and WRED variants, the hardware's
// readiness, and incremental changes against a fresh start.
#include <functional>
#include <string>
#include <vector>

#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;
using U = Qos::QueueThresholdUnit;
Plexa::IntfId const eth1("Ethernet1");

// The last two values are the same for inputs and expectations. Comparing whole structs therefore
// also checks that a unit conversion carries them over unchanged.
Qos::QueueThresholdConfig thresholds(Pelko::U32 min, Pelko::U32 max, U unit) {
   return {min, max, unit, Qos::Percent(50), 3};
}

// Queue 7 is strict priority on 8 hardware queues, so whatever it derives
// is published.
class TxQueueStatusTest : public Fixture {
protected:
   // Creates the interface and queue configuration as needed, so a test can look up the interface
   // with intfConfig() afterwards without a null check.
   Pelko::Ptr<Qos::TxQueueConfig> strictQueue(Plexa::IntfId const& intf = eth1, int q = 7) {
      auto const c = config->intfConfigIs(intf)->txQueueConfigIs(txq(q));
      c->priorityIs(Qos::TxQueuePriority::priorityStrict_);
      return c;
   }
   // Null when the interface has no status at all, so a test can assert on this one pointer before
   // reading from it.
   Pelko::Ptr<Qos::TxQueueStatus const> queueStatus(Plexa::IntfId const& intf = eth1,
                                                    int q = 7) const {
      auto const st = status->intfStatus(intf);
      return st ? st->txQueueStatus(txq(q)) : nullptr;
   }
};

// Selects which of the three published thresholds a case compares; the others are not looked at.
enum class Read { ecn, wred, nonEct };

// One row of the conversion table. `configure` receives both the interface and the queue, because
// a shape rate on either can set the drain rate. An `expected` of nullopt means that the threshold
// must not be published, and speedUnknown means that the port is given no speed.
struct ThresholdCase {
   char const* name;
   E speed;
   std::function<void(Qos::IntfConfig&, Qos::TxQueueConfig&)> configure;
   Read read;
   std::optional<Qos::QueueThresholdConfig> expected;
};

class TxQueueThresholdTest : public TxQueueStatusTest,
                             public testing::WithParamInterface<ThresholdCase> {};

// All inputs are in place before build(), so these cases cover the computation at start-up;
// changes on a running machine are covered by the tests further down.
TEST_P(TxQueueThresholdTest, ConvertsAtTheDrainRate) {
   auto const& c = GetParam();
   hardwareIs(*hwStatus, 8);
   if (c.speed != E::speedUnknown) portSpeedIs(eth1, c.speed);
   auto const q = strictQueue();
   // Needs strictQueue() to have run first, since that call creates the interface configuration
   // dereferenced here.
   c.configure(*config->intfConfig(eth1), *q);
   build();
   auto const st = queueStatus();
   ASSERT_TRUE(st);
   auto const read = c.read == Read::ecn    ? st->ecnStatus()
                     : c.read == Read::wred ? st->wredStatus()
                                            : st->nonEctStatus();
   EXPECT_EQ(read, c.expected);
}

using IC = Qos::IntfConfig;
using QC = Qos::TxQueueConfig;

// Expected bytes are rate times latency divided by 8: 10 Gbit/s for 10 us is 100,000 bits, or
// 12,500 bytes. At 50 ms the result would be 62,500,000 bytes, so the 10,000,000 set by
// hardwareIs() applies, while the 1 ms minimum stays at 1,250,000. At 10 Mbit/s, 5 s gives
// 6,250,000 bytes, below that cap. Without a port speed the rate is 100 Gbit/s, which makes 10 us
// 125,000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, TxQueueThresholdTest,
    testing::Values(
        ThresholdCase{"MicrosecondsAtLinkRate", E::speed10Gbps,
                      [](IC&, QC& q) { q.ecnConfigIs(thresholds(10, 20, U::microseconds_)); },
                      Read::ecn, thresholds(12'500, 25'000, U::bytes_)},
        ThresholdCase{"CappedAtTheHardwareMaximum", E::speed10Gbps,
                      [](IC&, QC& q) { q.ecnConfigIs(thresholds(1, 50, U::milliseconds_)); },
                      Read::ecn, thresholds(1'250'000, 10'000'000, U::bytes_)},
        // Five seconds in nanoseconds does not fit 32 bits.
        ThresholdCase{"LongLatencyComputedWide", E::speed10Mbps,
                      [](IC&, QC& q) { q.wredConfigIs(thresholds(1000, 5000, U::milliseconds_)); },
                      Read::wred, thresholds(1'250'000, 6'250'000, U::bytes_)},
        ThresholdCase{"TinyLatencyIsOneByte", E::speed10Gbps,
                      [](IC&, QC& q) {
                         // 1000 kbit/s for 1 us is a single bit, an eighth of a byte. The result
                         // must be raised to 1 rather than truncated to 0.
                         q.shapeRateIs(kbpsRate(1000));
                         q.ecnConfigIs(thresholds(1, 1, U::microseconds_));
                      },
                      Read::ecn, thresholds(1, 1, U::bytes_)},
        ThresholdCase{"QueueShapeRateDrains", E::speed10Gbps,
                      [](IC&, QC& q) {
                         // The queue's 1 Gbit/s replaces the link's 10 Gbit/s: 10 us is 10,000
                         // bits, or 1,250 bytes, instead of 12,500.
                         q.shapeRateIs(kbpsRate(1'000'000));
                         q.ecnConfigIs(thresholds(10, 10, U::microseconds_));
                      },
                      Read::ecn, thresholds(1'250, 1'250, U::bytes_)},
        ThresholdCase{"InterfaceShapeRateDrains", E::speed10Gbps,
                      [](IC& i, QC& q) {
                         // With no shape rate on the queue, the interface's 2 Gbit/s counts
                         // instead of the link speed: 20,000 bits in 10 us, or 2,500 bytes.
                         i.shapeRateIs(kbpsRate(2'000'000));
                         q.ecnConfigIs(thresholds(10, 10, U::microseconds_));
                      },
                      Read::ecn, thresholds(2'500, 2'500, U::bytes_)},
        ThresholdCase{"UnknownSpeedDrainsAt100G", E::speedUnknown,
                      [](IC&, QC& q) { q.ecnConfigIs(thresholds(10, 10, U::microseconds_)); },
                      Read::ecn, thresholds(125'000, 125'000, U::bytes_)},
        // 10 Gbit/s for 32 us is a drop threshold of 40,000 bytes.
        ThresholdCase{"EcnPercentOfTheByteDropThreshold", E::speed10Gbps,
                      [](IC&, QC& q) {
                         q.dropThresholdIs({32, Qos::DropThresholdUnit::microseconds_});
                         // Percentages are taken from the converted drop threshold: 10 and 50
                         // percent of 40,000 bytes are 4,000 and 20,000. The next case has no drop
                         // threshold to refer to, so nothing is published.
                         q.ecnConfigIs(thresholds(10, 50, U::percent_));
                      },
                      Read::ecn, thresholds(4'000, 20'000, U::bytes_)},
        ThresholdCase{"EcnPercentWithoutByteThreshold", E::speed10Gbps,
                      [](IC&, QC& q) { q.ecnConfigIs(thresholds(10, 50, U::percent_)); }, Read::ecn,
                      std::nullopt},
        ThresholdCase{"OtherUnitsPassUnchanged", E::speed10Gbps,
                      [](IC&, QC& q) { q.wredConfigIs(thresholds(3, 9, U::kilobytes_)); },
                      Read::wred, thresholds(3, 9, U::kilobytes_)},
        // WRED and non-ECT thresholds exclude each other: WRED wins.
        ThresholdCase{"NonEctAlone", E::speed10Gbps,
                      [](IC&, QC& q) { q.nonEctConfigIs(thresholds(1, 2, U::kilobytes_)); },
                      Read::nonEct, thresholds(1, 2, U::kilobytes_)},
        ThresholdCase{"NonEctBesideWred", E::speed10Gbps,
                      [](IC&, QC& q) {
                         q.wredConfigIs(thresholds(3, 9, U::kilobytes_));
                         q.nonEctConfigIs(thresholds(1, 2, U::kilobytes_));
                      },
                      Read::nonEct, std::nullopt},
        ThresholdCase{"NonEctBesideDropPrecedenceWred", E::speed10Gbps,
                      [](IC&, QC& q) {
                         // A single drop-precedence entry is enough to suppress the non-ECT
                         // threshold, even though the queue has no WRED configuration of its own.
                         q.dpConfigIs()->dpWredConfigIs(1, 5, 6, U::kilobytes_, Qos::Percent(60),
                                                        2);
                         q.nonEctConfigIs(thresholds(1, 2, U::kilobytes_));
                      },
                      Read::nonEct, std::nullopt}),
    [](auto const& info) { return info.param.name; });

TEST_F(TxQueueStatusTest, DropPrecedenceWredEntriesAreConvertedOneByOne) {
   hardwareIs(*hwStatus, 8);
   portSpeedIs(eth1, E::speed10Gbps);
   auto const dp = strictQueue()->dpConfigIs();
   // The two entries use different units on purpose: entry 0 becomes 12,500 to 25,000 bytes at 10
   // Gbit/s, while entry 2 keeps its kilobytes. The gap at 1 must stay a gap, hence a size of two.
   dp->dpWredConfigIs(0, 10, 20, U::microseconds_, Qos::Percent(40), 1);
   dp->dpWredConfigIs(2, 5, 6, U::kilobytes_, Qos::Percent(60), 2);
   // Only queue 6 configures a non-ECT threshold. It must appear there and not on queue 7, and
   // queue 7's drop-precedence entries must not suppress it.
   strictQueue(eth1, 6)->nonEctConfigIs(thresholds(1, 2, U::kilobytes_));
   build();
   auto const out = queueStatus()->dpStatus();
   ASSERT_TRUE(out);
   ASSERT_EQ(out->dpWredStatusSize(), 2u);
   auto const d0 = out->dpWredStatus(0);
   EXPECT_EQ(std::make_tuple(d0->minThreshold(), d0->maxThreshold(), d0->unit()),
             std::make_tuple(12'500u, 25'000u, U::bytes_));
   EXPECT_EQ(out->dpWredStatus(2)->minThreshold(), 5u);
   EXPECT_FALSE(queueStatus()->nonEctStatus());
   EXPECT_EQ(queueStatus(eth1, 6)->nonEctStatus(), thresholds(1, 2, U::kilobytes_));
}

// A queue configured with its weight alone is not a default queue: the
// weight reaches the published status wherever the layout places it.
class TxQueueWeightTest : public TxQueueStatusTest,
                          public testing::WithParamInterface<Qos::TxQueuePriority> {};

TEST_P(TxQueueWeightTest, AWeightAloneIsPublished) {
   hardwareIs(*hwStatus, 8);
   auto const q = config->intfConfigIs(eth1)->txQueueConfigIs(txq(3));
   // Priority varies over unset, round robin and strict because it decides the queue's place in
   // the layout; the weight has to arrive in each case.
   q->priorityIs(GetParam());
   q->weightConfigIs(5);
   build();
   ASSERT_TRUE(queueStatus(eth1, 3));
   EXPECT_EQ(queueStatus(eth1, 3)->weightStatus(), 5u);
   // Repeats the check for a change on the running machine, where a stale 5 would show that the
   // weight is only read at start-up.
   q->weightConfigIs(9);
   run();
   EXPECT_EQ(queueStatus(eth1, 3)->weightStatus(), 9u);
}

INSTANTIATE_TEST_SUITE_P(Priorities, TxQueueWeightTest,
                         testing::Values(Qos::TxQueuePriority::priorityUnset_,
                                         Qos::TxQueuePriority::priorityRoundRobin_,
                                         Qos::TxQueuePriority::priorityStrict_));

// `globalSet` and `ownThreshold` choose which of the two thresholds exist; `enabled` and
// `expected` are what the queue must then publish.
struct DelayEcnCase {
   char const* name;
   bool globalSet;
   bool ownThreshold;
   bool enabled;
   Qos::EcnDelayThreshold expected;
};

class TxQueueDelayEcnTest : public TxQueueStatusTest,
                            public testing::WithParamInterface<DelayEcnCase> {};

// The queue asks for delay ECN in each case, and the hardware supports it, so only the thresholds
// decide. The queue's own {1, 70} replaces the global {1, 500}, but cannot stand alone: with no
// global threshold the flag stays off and the published threshold is the default one.
TEST_P(TxQueueDelayEcnTest, NeedsTheGlobalThreshold) {
   auto const& c = GetParam();
   hardwareIs(*hwStatus, 8);
   hwStatus->ecnDelayThresholdSupportedIs(true);
   if (c.globalSet) config->ecnDelayThresholdIs({1, 500});
   auto const q = strictQueue();
   q->delayEcnEnabledIs(true);
   if (c.ownThreshold) q->ecnDelayThresholdIs({1, 70});
   build();
   EXPECT_EQ(queueStatus()->delayEcnEnabled(), c.enabled);
   EXPECT_EQ(queueStatus()->ecnDelayThreshold(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    DelayEcn, TxQueueDelayEcnTest,
    testing::Values(DelayEcnCase{"GlobalUnset", false, true, false, Qos::EcnDelayThreshold()},
                    DelayEcnCase{"GlobalApplies", true, false, true, {1, 500}},
                    DelayEcnCase{"OwnThresholdWins", true, true, true, {1, 70}}),
    [](auto const& info) { return info.param.name; });

TEST_F(TxQueueStatusTest, CapabilitiesGateProfilesAndDelayStatus) {
   hardwareIs(*hwStatus, 8);
   auto const q = strictQueue();
   q->schedulerProfileIs(Qos::TxQueueSchedulerProfileName("p1"));
   q->ecnDelayConfigIs(thresholds(1, 2, U::microseconds_));
   build();
   // Configured but unsupported settings fall back: the profile to the name "default", the delay
   // thresholds to none.
   EXPECT_EQ(queueStatus()->schedulerProfile(), Qos::TxQueueSchedulerProfileName("default"));
   EXPECT_FALSE(queueStatus()->ecnDelayStatus());

   // Both capabilities are set before hwInitialized, so the computation it starts sees them
   // together. The flag was already true from hardwareIs(); setting it again serves as the
   // request.
   hwStatus->perTxQueueSchedulerProfileSupportedIs(true);
   hwStatus->ecnDelayConfigSupportedIs(true);
   hwStatus->hwInitializedIs(true);  // the queues are computed again
   EXPECT_EQ(queueStatus()->schedulerProfile(), Qos::TxQueueSchedulerProfileName("p1"));
   // Unlike ECN and WRED thresholds in microseconds, delay thresholds keep their unit and are not
   // turned into bytes.
   EXPECT_EQ(queueStatus()->ecnDelayStatus(), thresholds(1, 2, U::microseconds_));
}

TEST_F(TxQueueStatusTest, QueuesWaitForTheHardware) {
   hardwareIs(*hwStatus, 8);
   strictQueue()->shapeRateIs(kbpsRate(1'000'000));
   config->intfConfig(eth1)->txQueueConfigIs(txq(0))->priorityIs(
       Qos::TxQueuePriority::priorityRoundRobin_);
   build();
   ASSERT_EQ(status->intfStatus(eth1)->txQueueStatusSize(), 2u);

   // The interface's machine asks again when the flag drops.
   hwStatus->hwInitializedIs(false);
   run();
   // Losing the hardware withdraws the queues already published, not just future updates.
   EXPECT_EQ(status->intfStatus(eth1)->txQueueStatusSize(), 0u);
   // An edit made while the hardware is not ready must publish nothing, yet must not be lost: the
   // 2,000,000 kbit/s has to show once the flag returns.
   config->intfConfig(eth1)->txQueueConfig(txq(7))->shapeRateIs(kbpsRate(2'000'000));
   run();
   EXPECT_EQ(status->intfStatus(eth1)->txQueueStatusSize(), 0u);

   hwStatus->hwInitializedIs(true);
   run();
   ASSERT_TRUE(queueStatus());
   EXPECT_EQ(queueStatus()->shapeRate(), kbpsRate(2'000'000));
   EXPECT_EQ(status->intfStatus(eth1)->txQueueStatusSize(), 2u);
}

// Each change reaches the computation through the interface's machines; the
// outcome must equal what a fresh start on the final inputs computes.
TEST_F(TxQueueStatusTest, IncrementalChangesEqualAFreshStart) {
   using Step = std::function<void(ConfigSmInputs&)>;
   // Creates the interface and queue on demand in whichever inputs it is given, so the same step
   // works on the fixture and on an empty set.
   auto queue = [](ConfigSmInputs& in, char const* intf, int q) {
      return in.config->intfConfigIs(Plexa::IntfId(intf))->txQueueConfigIs(txq(q));
   };
   // Each step takes its inputs as a parameter because it is played twice, on the fixture and on
   // `fresh`. Together they add, change and delete queues, turn a round-robin queue strict and
   // bring in a second interface. Ethernet1 ends with queues 0 and 5 strict and queue 1 round
   // robin at 50 percent.
   std::vector<Step> const steps = {
       [&](ConfigSmInputs& in) {
          hardwareIs(*in.hwStatus, 8);
          in.phyDir->intfStatusIs(eth1)->speedIs(E::speed10Gbps);
          queue(in, "Ethernet1", 0)->bandwidthIs(Qos::Percent(30));
          queue(in, "Ethernet1", 0)->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
          queue(in, "Ethernet1", 1)->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
          auto const q7 = queue(in, "Ethernet1", 7);
          q7->priorityIs(Qos::TxQueuePriority::priorityStrict_);
          q7->ecnConfigIs(thresholds(10, 20, U::microseconds_));
       },
       [&](ConfigSmInputs& in) { queue(in, "Ethernet1", 1)->bandwidthIs(Qos::Percent(50)); },
       [&](ConfigSmInputs& in) {
          // Removes the strict queue with its ECN thresholds; a leftover status for queue 7 would
          // differ from the fresh start, which never publishes one.
          in.config->intfConfig(Plexa::IntfId("Ethernet1"))->txQueueConfigDel(txq(7));
       },
       [&](ConfigSmInputs& in) {
          auto const q5 = queue(in, "Ethernet1", 5);
          q5->priorityIs(Qos::TxQueuePriority::priorityStrict_);
          q5->wredConfigIs(thresholds(1, 2, U::milliseconds_));
       },
       [&](ConfigSmInputs& in) {
          queue(in, "Ethernet1", 0)->priorityIs(Qos::TxQueuePriority::priorityStrict_);
       },
       [&](ConfigSmInputs& in) {
          queue(in, "Ethernet2", 3)->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
       },
   };
   // The first step is the start-up configuration. Each later one gets its own run(), so the
   // machine works through every intermediate state instead of one combined change.
   steps[0](*this);
   build();
   for (std::size_t i = 1; i < steps.size(); ++i) {
      steps[i](*this);
      run();
   }
   ConfigSmInputs fresh;
   // All steps are applied before make(), so this machine only ever sees the final inputs.
   for (auto const& step : steps) step(fresh);
   auto const freshSm = fresh.make();
   run();
   for (char const* intf : {"Ethernet1", "Ethernet2"}) {
      SCOPED_TRACE(intf);
      EXPECT_EQ(describeTxQueues(*status, Plexa::IntfId(intf)),
                describeTxQueues(*fresh.status, Plexa::IntfId(intf)));
      // Two interfaces without queue statuses would both print as empty and compare equal, so the
      // comparison only means something if there is output.
      EXPECT_NE(describeTxQueues(*fresh.status, Plexa::IntfId(intf)), "");
   }
}

}  // namespace
}  // namespace ConfigSmTest
