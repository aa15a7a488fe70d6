// Queue thresholds in bytes, per-drop-precedence drop thresholds, the
// default queue status and WRED threshold equality.
#include <gtest/gtest.h>

#include <map>

#include "Qos/Config/TxQueueResolution.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "tests/Qos/Config/CollaboratorFixture.h"

namespace ConfigSmTest {
namespace {

using Qos::DropThreshold;
using Qos::DropThresholdUnit;

// The tx-queue resolution alone: its threshold arithmetic reads the
// hardware's maximum only.
class Thresholds : public CollaboratorFixture {
protected:
   // The 100,000,000 bytes set here are the cap that the byte conversions below run into. Change
   // the figure and the capped expectations change with it.
   Thresholds() { hwStatus->maxQueueThresholdBytesIs(100'000'000); }

   // Builds a free-standing configuration for queue 3. A drop precedence left out of percents gets
   // no entry at all, which the code under test treats differently from an entry of 0.
   Pelko::Ptr<Qos::TxQueueConfig> queueConfig(DropThreshold threshold,
                                              std::map<int, int> const& percents) {
      auto c = Qos::TxQueueConfig::TxQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(3), {}});
      c->dropThresholdIs(threshold);
      for (auto [dp, p] : percents) c->dropThresholdsIs(Qos::DropPrecedence(dp), p);
      return c;
   }

   // The drop thresholds written for a queue, by drop precedence.
   std::map<int, DropThreshold> perDp(Pelko::Ptr<Qos::TxQueueConfig const> const& c,
                                      Pelko::U64 drainRateBits, Pelko::U16 weight,
                                      Pelko::U16 total) {
      // A fresh status for each call, so whatever is read back was written by this one call. A
      // drop precedence missing from the returned map had no threshold written, and comparing
      // whole maps therefore checks absences too.
      auto s = Qos::TxQueueStatus::TxQueueStatusIs(c->txQueue());
      txQueues.populateDropThresholdPerDp(s, c, drainRateBits, weight, total);
      std::map<int, DropThreshold> out;
      s->dropThresholdsForEach(
          [&](Qos::DropPrecedence dp, DropThreshold const& t) { out[dp.value()] = t; });
      return out;
   }

   // Declared before txQueues because members are initialised in declaration order and txQueues is
   // constructed with it.
   Qos::Agent::TxQueueResolution::IntfChildren const noChildren;
   Qos::Agent::TxQueueResolution txQueues{in, numbering, rates, noChildren};
};

// Bytes are bits / 8 x ns / 1e9: 10 Gbit/s is 1,250,000,000 bytes a second, so 1 ms gives
// 1,250,000. A full second would give 1,250,000,000 and is held to the fixture's 100,000,000.
TEST_F(Thresholds, LatencyToBytesAtTheDrainRate) {
   struct Case {
      Pelko::U64 bits;
      Pelko::U32 ns;
      Pelko::U32 bytes;
   } const cases[] = {
       {10'000'000'000, 1'000'000, 1'250'000},        // 10 Gbit/s for 1 ms
       {1'000, 1, 1},                                 // rounds to 0: one byte at least
       {10'000'000'000, 1'000'000'000, 100'000'000},  // beyond the hardware's maximum
       // The product (1e11 B/s x 4.29e9 ns) overflows 64 bits: still the cap.
       {800'000'000'000, 4'294'967'295u, 100'000'000},
   };
   for (auto const& c : cases) EXPECT_EQ(txQueues.latencyToBytes(c.bits, c.ns), c.bytes) << c.bits;
}

TEST_F(Thresholds, PercentToBytesHasNoMinimumButTheCap) {
   // Zero percent stays 0, whereas latencyToBytes raises a result of 0 to one byte.
   EXPECT_EQ(txQueues.percentToBytes(1'000, 0), 0u);
   EXPECT_EQ(txQueues.percentToBytes(1'000, 25), 250u);
   // The product 4,000,000,000 x 100 needs more than 32 bits. Wrapped, it would end near
   // 5,680,414, below the cap, so this line also catches arithmetic done in too narrow a type.
   EXPECT_EQ(txQueues.percentToBytes(4'000'000'000u, 100), 100'000'000u);
}

TEST_F(Thresholds, LatencyUnits) {
   EXPECT_EQ(Qos::Agent::latencyUnitToNanoseconds(Qos::QueueThresholdUnit::milliseconds_),
             1'000'000u);
   EXPECT_EQ(Qos::Agent::latencyUnitToNanoseconds(Qos::QueueThresholdUnit::microseconds_), 1'000u);
   // Bytes are no unit of time, so the conversion has to stop on an assertion. If it returned
   // instead, control would reach FAIL().
   try {
      Qos::Agent::latencyUnitToNanoseconds(Qos::QueueThresholdUnit::bytes_);
      FAIL();
   } catch (Pelko::FatalAssertion const& f) {
      EXPECT_EQ(f.failure.expression, "Invalid latency unit");
   }
}

TEST_F(Thresholds, TemporalTailDropPerDropPrecedence) {
   DropThreshold const usecs100{100, DropThresholdUnit::microseconds_};
   auto bytes = [](Pelko::U32 v) { return DropThreshold{v, DropThresholdUnit::bytes_}; };
   // 8 Gbit/s for 100 us is 100,000 bytes; dp 1 at 50 %; weight 3 of 10.
   EXPECT_EQ(
       perDp(queueConfig(usecs100, {{1, 50}}), 8'000'000'000, 3, 10),
       (std::map<int, DropThreshold>{{0, bytes(30'000)}, {1, bytes(15'000)}, {2, bytes(30'000)}}));
   // No percents: every drop precedence gets the whole threshold; a weight
   // or a total of 0 scales nothing.
   for (auto [w, t] : {std::pair<Pelko::U16, Pelko::U16>{0, 10}, {3, 0}})
      EXPECT_EQ(perDp(queueConfig(usecs100, {}), 8'000'000'000, w, t),
                (std::map<int, DropThreshold>{
                    {0, bytes(100'000)}, {1, bytes(100'000)}, {2, bytes(100'000)}}));
   // Far beyond 32 bits (and the product beyond 64): saturated, not wrapped.
   DropThreshold const longest{4'294'967'295u, DropThresholdUnit::microseconds_};
   // 100,000,000,000 bytes a second for about 4,295 seconds is some 4.29e14 bytes. The result
   // stops at the largest 32-bit value and not at the hardware's 100,000,000: this path does not
   // apply that cap.
   EXPECT_EQ(perDp(queueConfig(longest, {}), 800'000'000'000, 0, 0).at(0), bytes(4'294'967'295u));
}

TEST_F(Thresholds, PercentsAsConfiguredOrNothing) {
   auto pct = [](Pelko::U32 v) { return DropThreshold{v, DropThresholdUnit::percent_}; };
   // With no queue threshold the percents are written as they stand, in percent and not in bytes.
   // A configured 0 is still written, while drop precedence 1, which has no percent, gets no
   // entry.
   EXPECT_EQ(perDp(queueConfig(DropThreshold::unset(), {{0, 0}, {2, 80}}), 8'000'000'000, 0, 0),
             (std::map<int, DropThreshold>{{0, pct(0)}, {2, pct(80)}}));
   // A queue threshold in percent or in bytes suppresses the per-drop-precedence thresholds
   // altogether, even where a percent is configured.
   EXPECT_TRUE(
       perDp(queueConfig({40, DropThresholdUnit::percent_}, {{0, 10}}), 1'000, 0, 0).empty());
   EXPECT_TRUE(perDp(queueConfig({40, DropThresholdUnit::bytes_}, {{0, 10}}), 1'000, 0, 0).empty());
}

// A queue weighted and nothing else is a configured queue.
TEST(TxQueueStatus, DefaultTestIgnoresTheDelayThreshold) {
   auto s = Qos::TxQueueStatus::TxQueueStatusIs(Qos::TxQueue{Qos::TxQueueId(0), {}});
   EXPECT_TRUE(Qos::Agent::isDefaultTxQueueStatus(*s));
   // Neither the ECN delay threshold nor a drop-precedence status without entries makes a queue
   // count as configured.
   s->ecnDelayThresholdIs({2, 5});
   s->dpStatusIs();  // present but empty
   EXPECT_TRUE(Qos::Agent::isDefaultTxQueueStatus(*s));

   using Change = std::function<void(Qos::TxQueueStatus&)>;
   // Each entry sets one attribute. Presence is what counts for some of them: an empty WRED status
   // and a default-valued drop threshold already end the default state, as does a single entry in
   // the drop-precedence status.
   Change const changes[] = {
       [](auto& q) { q.priorityIs(Qos::TxQueuePriority::priorityStrict_); },
       [](auto& q) { q.bandwidthIs(Qos::Percent(30)); },
       [](auto& q) { q.bandwidthWeightIs(5); },
       [](auto& q) { q.weightStatusIs(7); },
       [](auto& q) { q.shapeRateIs(Qos::ShapeRate{Qos::ShapeRateVal(1000)}); },
       [](auto& q) { q.guaranteedBwIs(Qos::GuaranteedBw{Qos::GuaranteedBwVal(1000)}); },
       [](auto& q) { q.wredStatusIs({}); },
       [](auto& q) { q.delayEcnEnabledIs(true); },
       [](auto& q) { q.schedulerProfileIs(Qos::TxQueueSchedulerProfileName("p")); },
       [](auto& q) { q.dropThresholdsIs(Qos::DropPrecedence(0), {}); },
       [](auto& q) { q.dpStatusIs()->dpWredStatusIs(Qos::DropPrecedence(1), 1, 2, {}, {}, 0); },
   };
   // A new status for every change keeps the changes from adding up, so a failure points at the
   // one attribute that the check overlooks.
   for (std::size_t i = 0; i < std::size(changes); ++i) {
      auto q = Qos::TxQueueStatus::TxQueueStatusIs(Qos::TxQueue{Qos::TxQueueId(0), {}});
      changes[i](*q);
      EXPECT_FALSE(Qos::Agent::isDefaultTxQueueStatus(*q)) << "change " << i;
   }
}

TEST(WredDpThreshold, MatchComparesThresholdsAndTheParentAttribute) {
   auto config = Qos::DpConfig::DpConfigIs();
   auto other = Qos::DpConfig::DpConfigIs();
   auto status = Qos::DpStatus::DpStatusIs();
   Qos::DropPrecedence const dp(1);
   auto const unit = Qos::QueueThresholdUnit::microseconds_;
   auto a = config->dpWredConfigIs(dp, 10, 20, unit, Qos::Percent(50), 3);
   auto b = other->dpWredConfigIs(dp, 10, 20, unit, Qos::Percent(50), 3);
   auto c = Qos::DpConfig::DpConfigIs();
   // Differs from a in the last argument alone, 4 against 3.
   auto cThd = c->dpWredConfigIs(dp, 10, 20, unit, Qos::Percent(50), 4);
   auto d = status->dpWredStatusIs(dp, 10, 20, unit, Qos::Percent(50), 3);
   // The two thresholds belong to different DpConfig objects and still match: equal values under
   // the same kind of parent are enough. The third comparison has equal values too, but its
   // threshold was made by a DpStatus.
   EXPECT_TRUE(Qos::Agent::dpWredConfigMatch(a, b));
   EXPECT_FALSE(Qos::Agent::dpWredConfigMatch(a, cThd));
   EXPECT_FALSE(Qos::Agent::dpWredConfigMatch(a, d)) << "held under another attribute";
}

}  // namespace
}  // namespace ConfigSmTest
