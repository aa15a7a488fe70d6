// Rates in bits per second.
#include "Qos/Config/ConfigSmUtil.h"

#include "platform/Pelko/Assertion.h"

namespace Qos::Agent {

// Converts a shape rate, testing its range before its unit, so an excessive rate gives the
// unshaped value whatever the unit. Widening precedes the multiplication because 10,000,000 kbps
// already exceeds 32 bits in bps.
Pelko::U64 ConfigSmUtil::convertToBitrate(Qos::ShapeRate const& shapeRate) {
   constexpr Pelko::U64 unshapedBps = 800'000'000'000ULL;
   if (shapeRate.rate.value() > Qos::ShapeRateVal::max) return unshapedBps;
   switch (shapeRate.unit) {
      case Qos::ShapeRateUnit::shapeRateKbps_:
         return Pelko::U64(shapeRate.rate.value()) * 1000;
      case Qos::ShapeRateUnit::shapeRatePps_:
         return unshapedBps;
   }
   PELKO_ASSERT_MSG(false, "Invalid shape rate unit");
   return unshapedBps;
}

}  // namespace Qos::Agent
