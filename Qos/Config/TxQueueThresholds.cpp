// Queue thresholds in bytes at the hardware's cap, the default queue status
// and WRED threshold equality.
#include <limits>

#include "Qos/Config/TxQueueResolution.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/QueueThresholds.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Converts latencies and percents to byte thresholds and fills in the drop thresholds of a queue
// status. While an interface's queues are derived, the drop thresholds must be written first,
// because percent ECN thresholds are then taken of the bytes stored for drop precedence 0. Once
// the queues are derived, the default check picks the statuses to delete from the scratch status
// before the hardware layout.
constexpr Pelko::U32 u32Max = std::numeric_limits<Pelko::U32>::max();

Pelko::U32 maxQueueThresholdBytes(Pelko::Ptr<Qos::HwStatus const> const& hw) {
   // Without hardware status nothing narrower than 32 bits is known.
   return hw ? hw->maxQueueThresholdBytes() : u32Max;
}

}  // namespace

Pelko::U32 latencyUnitToNanoseconds(Qos::QueueThresholdUnit unit) {
   switch (unit) {
      case Qos::QueueThresholdUnit::milliseconds_:
         return 1'000'000;
      case Qos::QueueThresholdUnit::microseconds_:
         return 1'000;
      default:
         // No return follows, so the assertion has to end the call; txQueueThresholdInBytes tests
         // the unit before it converts.
         PELKO_ASSERT_MSG(false, "Invalid latency unit");
   }
}

// The time is in 32-bit nanoseconds: 4,294 ms fits, 4,295 ms does not. latencyThresholdBytes
// converts longer times itself in 128 bits, under the same cap.
Pelko::U32 TxQueueResolution::latencyToBytes(Pelko::U64 shapeRateBits,
                                             Pelko::U32 latencyThd) const {
   return Thresholds::latencyToBytes(shapeRateBits, latencyThd,
                                     maxQueueThresholdBytes(in_.hwStatus));
}

Pelko::U32 TxQueueResolution::percentToBytes(Pelko::U32 bytes, Pelko::U32 percentThd) const {
   return Thresholds::percentToBytes(bytes, percentThd, maxQueueThresholdBytes(in_.hwStatus));
}

void TxQueueResolution::populateDropThresholdPerDp(
    Pelko::Ptr<Qos::TxQueueStatus> const& txQueueStatus,
    Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig, Pelko::U64 drainRateBits,
    Pelko::U16 bandwidthWeight, Pelko::U16 bandwidthTotal) const {
   if (!txQueueStatus || !txQueueConfig) return;
   TRACE_AT(configTracer(), 8,
            "ConfigSm::populateDropThresholdPerDp txQueue: {} drainRateBits: {} bandwidthWeight: "
            "{} bandwidthTotal: {}",
            txQueueConfig->txQueue(), drainRateBits, bandwidthWeight, bandwidthTotal);
   auto const threshold = txQueueConfig->dropThreshold();
   // Without a threshold for the whole queue the percents are stored as they are, so a percent ECN
   // threshold finds no byte base and is left out.
   if (!threshold) {
      TRACE_AT(configTracer(), 8, " Populate per dp drop threshold percent");
      txQueueConfig->dropThresholdsForEach([&](Qos::DropPrecedence dp, Qos::PercentAllowedZero p) {
         TRACE_AT(configTracer(), 8, " dp: {} dpThresholdPercent: {}", dp, p);
         txQueueStatus->dropThresholdsIs(dp, {p.value(), Qos::DropThresholdUnit::percent_});
      });
      return;
   }
   if (threshold.unit != Qos::DropThresholdUnit::microseconds_) return;
   TRACE_AT(configTracer(), 8, " Populate temporal tail drop threshold");
   TRACE_AT(configTracer(), 8, " drainRateBytes: {} dropThresholdUsecs: {}", drainRateBits >> 3,
            threshold.value);
   for (int d = 0; d <= 2; ++d) {
      Qos::DropPrecedence const dp(d);
      auto const* configured = txQueueConfig->dropThresholds(dp);
      Pelko::U32 percent = configured ? configured->value() : 101;
      // A missing percent and a configured 101 both give the full threshold: with only drop
      // precedence 1 set, to 80, the three get 100, 80 and 100.
      if (percent == 101) percent = 100;
      TRACE_AT(configTracer(), 8, " dp: {} resolved dpThresholdPercent: {}", dp, percent);
      // At 10 Gbit/s, 100 microseconds are 125,000 bytes, and 80 percent of that is 100,000.
      // deriveTxQueueStatus passes 0 for both bandwidth values, which leaves out the bandwidth
      // scaling.
      auto const bytes = Thresholds::tailDropBytes(drainRateBits, threshold.value, percent,
                                                   bandwidthWeight, bandwidthTotal);
      txQueueStatus->dropThresholdsIs(dp, {bytes, Qos::DropThresholdUnit::bytes_});
   }
}

// A status that passes is deleted from the scratch status, so a new status field must be tested
// here too or its setting can be lost. An empty dpStatus counts as none, since deriving creates
// one even for a configuration without WRED entries.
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
   // With a null on either side, only two nulls match.
   if (!a || !b) return a == b;
   return a->minThreshold() == b->minThreshold() && a->maxThreshold() == b->maxThreshold() &&
          a->maxDropRate() == b->maxDropRate() && a->unit() == b->unit() &&
          a->weight() == b->weight() && a->parentAttrName() == b->parentAttrName();
}

}  // namespace Qos::Agent
