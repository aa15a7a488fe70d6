// Queue thresholds in bytes, the default queue status and WRED threshold
// equality. Products of rates and times exceed 64 bits at high rates and
// long times, so they are computed in 128 bits and saturated at their cap.
#include <algorithm>
#include <limits>

#include "Qos/Config/ConfigSm.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Wide = unsigned __int128;

// Turns latency, percentage and drain-time settings into the byte thresholds of a transmit queue,
// with integer arithmetic that rounds down at every division. Latency and percentage results are
// capped at the hardware's maximum, while temporal tail-drop results are capped only at 32 bits.
// Drop thresholds are written straight into the queue status handed in; the other functions only
// return a value. Two predicates at the end compare settings by value.
constexpr Pelko::U32 u32Max = std::numeric_limits<Pelko::U32>::max();

// The comparison is made at full width before narrowing, so the cast cannot cut off high bits.
Pelko::U32 capped(Wide v, Pelko::U32 cap) {
   return v > cap ? cap : static_cast<Pelko::U32>(v);
}

Pelko::U32 maxQueueThresholdBytes(Pelko::Ptr<Qos::HwStatus const> const& hw) {
   // Without hardware status nothing narrower than 32 bits is known.
   return hw ? hw->maxQueueThresholdBytes() : u32Max;
}

// The temporal tail-drop threshold of one drop precedence, in bytes.
Pelko::U32 tailDropBytes(Wide base, Pelko::U32 percent, Pelko::U16 weight, Pelko::U16 total) {
   // Multiplying before dividing keeps the precision: a base of 125,000 bytes at 50 percent gives
   // 62,500, and a weight of 30 out of 100 then leaves 18,750.
   Wide v = base * percent / 100;
   TRACE_AT(ConfigSm::tracer(), 8,
            " dpByteThreshold after considering perDpDropThresholdPercent : {}",
            static_cast<Pelko::U64>(std::min<Wide>(v, std::numeric_limits<Pelko::U64>::max())));
   // A zero weight or total means no bandwidth share applies, and the test also keeps the division
   // below from dividing by zero.
   if (weight && total) {
      v = v * weight / total;
      TRACE_AT(ConfigSm::tracer(), 8,
               " dpByteThreshold after considering bwWeight (or) bwPercent : {}",
               static_cast<Pelko::U64>(std::min<Wide>(v, std::numeric_limits<Pelko::U64>::max())));
   }
   auto const out = capped(v, u32Max);
   TRACE_AT(ConfigSm::tracer(), 8, " dpByteThreshold after capping: {}", out);
   return out;
}

}  // namespace

// The result is the factor that brings a latency to nanoseconds, the scale on which latencyToBytes
// divides by 1,000,000,000.
Pelko::U32 latencyUnitToNanoseconds(Qos::QueueThresholdUnit unit) {
   switch (unit) {
      case Qos::QueueThresholdUnit::milliseconds_:
         return 1'000'000;
      case Qos::QueueThresholdUnit::microseconds_:
         return 1'000;
      default:
         PELKO_ASSERT_MSG(false, "Invalid latency unit");
   }
}

Pelko::U32 ConfigSm::latencyToBytes(Pelko::U64 shapeRateBits, Pelko::U32 latencyThd) const {
   // At 10 Gb/s, 1,000,000 ns gives 1,250,000,000 * 1,000,000 / 1,000,000,000 = 1,250,000 bytes.
   Wide bytes = Wide(shapeRateBits >> 3) * latencyThd / 1'000'000'000;
   // A result rounded down to zero becomes one byte: 1 Gb/s for 5 ns is 0.625 bytes, hence 1. A
   // zero rate or latency ends here too.
   if (bytes == 0) bytes = 1;
   return capped(bytes, maxQueueThresholdBytes(hwStatus_));
}

// Unlike latencyToBytes this may return zero: 1 percent of 99 bytes is 0.
Pelko::U32 ConfigSm::percentToBytes(Pelko::U32 bytes, Pelko::U32 percentThd) const {
   return capped(Wide(bytes) * percentThd / 100, maxQueueThresholdBytes(hwStatus_));
}

void ConfigSm::populateDropThresholdPerDp(Pelko::Ptr<Qos::TxQueueStatus> const& txQueueStatus,
                                          Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig,
                                          Pelko::U64 drainRateBits, Pelko::U16 bandwidthWeight,
                                          Pelko::U16 bandwidthTotal) const {
   if (!txQueueStatus || !txQueueConfig) return;
   TRACE_AT(tracer(), 8,
            "ConfigSm::populateDropThresholdPerDp txQueue: {} drainRateBits: {} bandwidthWeight: "
            "{} bandwidthTotal: {}",
            txQueueConfig->txQueue(), drainRateBits, bandwidthWeight, bandwidthTotal);
   auto const threshold = txQueueConfig->dropThreshold();
   if (!threshold) {
      TRACE_AT(tracer(), 8, " Populate per dp drop threshold percent");
      // Only the precedences present in the configuration are written here, whereas the temporal
      // branch below writes all three.
      txQueueConfig->dropThresholdsForEach([&](Qos::DropPrecedence dp, Qos::PercentAllowedZero p) {
         TRACE_AT(tracer(), 8, " dp: {} dpThresholdPercent: {}", dp, p);
         txQueueStatus->dropThresholdsIs(dp, {p.value(), Qos::DropThresholdUnit::percent_});
      });
      return;
   }
   // A threshold in any other unit leaves the status untouched.
   if (threshold.unit != Qos::DropThresholdUnit::microseconds_) return;
   TRACE_AT(tracer(), 8, " Populate temporal tail drop threshold");
   TRACE_AT(tracer(), 8, " drainRateBytes: {} dropThresholdUsecs: {}", drainRateBits >> 3,
            threshold.value);
   // The bytes drained in the configured time, shared by all precedences: 10 Gb/s for 100
   // microseconds is 125,000.
   Wide const base = Wide(drainRateBits >> 3) * threshold.value / 1'000'000;
   for (int d = 0; d <= 2; ++d) {
      Qos::DropPrecedence const dp(d);
      auto const* configured = txQueueConfig->dropThresholds(dp);
      // A missing entry and a stored 101 both count as unset and take the full base, while an
      // explicit 0 stays and yields a threshold of 0 bytes.
      Pelko::U32 percent = configured ? configured->value() : 101;
      if (percent == 101) percent = 100;
      TRACE_AT(tracer(), 8, " dp: {} resolved dpThresholdPercent: {}", dp, percent);
      auto const bytes = tailDropBytes(base, percent, bandwidthWeight, bandwidthTotal);
      txQueueStatus->dropThresholdsIs(dp, {bytes, Qos::DropThresholdUnit::bytes_});
   }
}

// True only while every field tested holds its unset value, so one configured setting is enough to
// make it false. A drop-precedence status object without WRED entries still counts as default.
bool isDefaultTxQueueStatus(Qos::TxQueueStatus const& s) {
   auto const dp = s.dpStatus();
   return s.priority() == Qos::TxQueuePriority::priorityUnset_ &&
          s.bandwidth() == Qos::Percent(101) && s.bandwidthWeight() == Qos::bwWeightUnset &&
          s.shapeRate().rate == Qos::ShapeRateVal(838'000'001) &&
          s.guaranteedBw().bw == Qos::GuaranteedBwVal(800'000'001) && !s.ecnStatus() &&
          !s.ecnDelayStatus() && !s.wredStatus() && !s.nonEctStatus() &&
          !s.bufferBasedDecnStatus() && !s.delayEcnEnabled() &&
          s.schedulerProfile() == Qos::TxQueueSchedulerProfileName("default") &&
          s.dropThresholdsSize() == 0 && (!dp || dp->dpWredStatusSize() == 0) &&
          s.weightStatus() == 0 && !s.latencyThreshold().valid();
}

bool dpWredConfigMatch(Pelko::Ptr<Qos::WredDpThreshold const> const& a,
                       Pelko::Ptr<Qos::WredDpThreshold const> const& b) {
   // Two nulls match and a single null does not; past this line both pointers can be dereferenced.
   if (!a || !b) return a == b;
   return a->minThreshold() == b->minThreshold() && a->maxThreshold() == b->maxThreshold() &&
          a->maxDropRate() == b->maxDropRate() && a->unit() == b->unit() &&
          a->weight() == b->weight() && a->parentAttrName() == b->parentAttrName();
}

}  // namespace Qos::Agent
