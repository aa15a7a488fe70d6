// The arithmetic of thresholds and rates as tables, without a machine: each
// function is handed its cap or ceiling.
#include <gtest/gtest.h>

#include <limits>

#include "Qos/Config/QueueThresholds.h"
#include "Qos/Config/RateMath.h"

namespace {

using Pelko::U32;
using Pelko::U64;
constexpr U32 u32Max = std::numeric_limits<U32>::max();

TEST(ThresholdArithmeticTest, LatencyAndPercentSaturateAtTheirCap) {
   struct Case {
      U64 bits;
      U32 ns;
      U32 cap;
      U32 bytes;
   } const latency[] = {
       {10'000'000'000, 1'000'000, u32Max, 1'250'000},  // 10 Gbit/s for 1 ms
       {10'000'000'000, 1'000'000, 1'000, 1'000},       // held to the cap
       {1'000, 1, u32Max, 1},                           // rounds to 0: one byte at least
       {0, 1'000'000, u32Max, 1},
       {800'000'000'000, u32Max, u32Max, u32Max},  // the product needs more than 64 bits
   };
   for (auto const& c : latency)
      EXPECT_EQ(Qos::Agent::Thresholds::latencyToBytes(c.bits, c.ns, c.cap), c.bytes)
          << c.bits << " " << c.ns << " " << c.cap;

   struct {
      U32 bytes;
      U32 percent;
      U32 cap;
      U32 out;
   } const percent[] = {
       {1'000, 0, u32Max, 0},  // no minimum
       {1'000, 25, u32Max, 250},      {1'000, 25, 100, 100},
       {u32Max, 100, u32Max, u32Max},  // the product needs more than 32 bits
       {u32Max, 200, 7, 7},
   };
   for (auto const& c : percent)
      EXPECT_EQ(Qos::Agent::Thresholds::percentToBytes(c.bytes, c.percent, c.cap), c.out)
          << c.bytes << " " << c.percent;
}

TEST(ThresholdArithmeticTest, TailDropScalesByPercentThenWeight) {
   struct {
      U64 bits;
      U32 us;
      U32 percent;
      Pelko::U16 weight;
      Pelko::U16 total;
      U32 bytes;
   } const cases[] = {
       {8'000'000'000, 1'000, 100, 0, 0, 1'000'000},  // 1 GB/s for 1 ms
       {8'000'000'000, 1'000, 50, 0, 0, 500'000},
       {8'000'000'000, 1'000, 100, 1, 4, 250'000},    // a quarter of the bandwidth
       {8'000'000'000, 1'000, 100, 3, 0, 1'000'000},  // a weight without a total is ignored
       {800'000'000'000, u32Max, 100, 0, 0, u32Max},  // saturated at 32 bits
   };
   for (auto const& c : cases)
      EXPECT_EQ(Qos::Agent::Thresholds::tailDropBytes(c.bits, c.us, c.percent, c.weight, c.total),
                c.bytes)
          << c.bits << " " << c.us << " " << c.percent;
}

TEST(RateArithmeticTest, SharesAreHeldToWhatTheRateTypesTake) {
   Plexa::IntfId const intf("Ethernet1");
   struct {
      U32 kbpsMax;
      U32 percent;
      U32 largest;
      U32 kbps;
   } const percents[] = {
       {100'000'000, 25, 838'000'000, 25'000'000},
       {199, 50, 838'000'000, 50},                      // divides first: 1 x 50
       {99, 50, 838'000'000, 1},                        // would be 0
       {4'000'000'000, 100, 838'000'000, 838'000'000},  // above the type's largest
   };
   for (auto const& c : percents)
      EXPECT_EQ(Qos::Agent::Rates::percentOf(c.kbpsMax, c.percent, c.largest, intf), c.kbps)
          << c.kbpsMax << " " << c.percent;

   Plexa::IntfId const lag("Port-Channel1");
   struct {
      U32 rate;
      std::size_t members;
      U32 share;
   } const shares[] = {{1'000, 1, 1'000}, {1'000, 3, 333}, {2, 3, 1}, {1, 1, 1}};
   for (auto const& c : shares)
      EXPECT_EQ(Qos::Agent::Rates::memberShare(c.rate, c.members, lag), c.share)
          << c.rate << " / " << c.members;
}

}  // namespace
