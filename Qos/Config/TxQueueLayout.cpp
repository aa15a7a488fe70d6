// The configured tx-queues laid out over a port's hardware queues:
// round-robin queues at the low hardware numbers share the bandwidth,
// strict-priority queues sit above them. The hardware's tables come from
// another agent; a slot that is empty or beyond the table is passed over
// instead of trusted.
#include <algorithm>
#include <vector>

#include "Qos/Config/TxQueueResolution.h"

#include "Qos/Config/ConfigSmUtil.h"
#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/QosLogMessages.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Starting value of the lowest strict-priority slot. The code compares against it for equality, so
// a value still at 16 means no configured queue asked for strict priority.
constexpr int noStrictPriority = 16;
constexpr int hwSlots = static_cast<int>(Qos::TxQueueId::slots);

// The hardware queue serving a configured queue, when the hardware lists a
// usable one.
Qos::HwTxQueue const* hwQueueOf(Qos::HwStatus const& hw, Qos::TxQueue const& q) {
   // A null result covers both a queue the hardware doesn't list and one mapped past the slot
   // table. Callers can then index by hwTxQueueId without checking the upper bound again.
   auto const* e = hw.cliTxQueueToHwTxQueue(q);
   return e && e->hwTxQueueId < hwSlots ? e : nullptr;
}

// A queue configured with nothing but its scheduling class and share. A
// shape rate without a rate shapes nothing, whatever its percent.
bool onlySchedulingConfigured(Qos::TxQueueConfig const& c) {
   // Priority, bandwidth and bandwidth weight are deliberately not examined, since they are the
   // scheduling part. A dpConfig without WRED entries counts as nothing configured. A new
   // per-queue setting has to be added here, or layOutStrictPriority will drop the status of a
   // queue that has only that setting.
   return !c.shapeRate().rate.isValid() && !c.guaranteedBw().bw.isValid() && !c.ecnConfig() &&
          !c.ecnDelayConfig() && !c.bufferBasedDecnConfig() && !c.wredConfig() &&
          !c.nonEctConfig() && !c.delayEcnEnabled() &&
          c.schedulerProfile() == Qos::TxQueueSchedulerProfileName("default") &&
          c.weightConfig() == 0 && c.dropThresholdsSize() == 0 && !c.dropThreshold() &&
          (!c.dpConfig() || c.dpConfig()->dpWredConfigSize() == 0) && !c.latencyThreshold().valid();
}

// One usable slot of the round-robin range. The flag means "no valid bandwidth percentage", so cfg
// can be set while unconfigured is true, for instance on a queue with only a shape rate.
struct RrSlot {
   Qos::TxQueue queue;
   Pelko::Ptr<Qos::TxQueueConfig const> cfg;
   bool unconfigured;
};

// Weight and total of a bandwidth-scaled drop threshold, kept within the
// 16 bits the threshold arithmetic takes without changing their ratio.
std::pair<Pelko::U16, Pelko::U16> scaleOf(Pelko::U32 weight, Pelko::U32 total) {
   // Both numbers are halved together, so 40000 of 80000 becomes 20000 of 40000. The floor of 1
   // keeps a small weight from vanishing: 1 of 70000 becomes 1 of 35000.
   while (total > 0xffff) {
      weight = std::max<Pelko::U32>(weight >> 1, 1);
      total >>= 1;
   }
   return {static_cast<Pelko::U16>(weight), static_cast<Pelko::U16>(total)};
}

}  // namespace

// A slot is usable only if the mapping agrees in both directions: the slot names a queue, and
// looking that queue up leads back to the same hardware id. The range check comes first because n
// is used as an index. Publication uses the same test, so layout and publication skip the same
// slots.
Qos::HwTxQueue const* usableHwTxQueueSlot(Qos::HwStatus const& hw, int n) {
   if (n < 0 || n >= hwSlots) return nullptr;
   auto const& s = hw.hwTxQueue(static_cast<std::size_t>(n));
   auto const* back = s.valid() ? hwQueueOf(hw, s.txQueue) : nullptr;
   return back && back->hwTxQueueId == s.hwTxQueueId ? &s : nullptr;
}

// The status goes from intf, which may be a LAG member, while the queue children go from the
// configuration's own interface. The published status must be cleared here because
// publishTxQueuesBySlot only touches queues that a usable slot names and would leave these in
// place.
void TxQueueResolution::dropUnsupportedTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                                Plexa::IntfId const& intf) {
   std::vector<Qos::TxQueue> unsupported;
   intfConfig->txQueueConfigForEach([&](Qos::TxQueue const& q, auto const&) {
      if (!hwQueueOf(*in_.hwStatus, q)) unsupported.push_back(q);
   });
   if (unsupported.empty()) return;
   auto const published = in_.status->intfStatus(intf);
   // The queue children live with the configuration's own interface. The
   // child being removed may be the one whose change led here, so its
   // parent is held until the walk is over.
   Pelko::Ptr<IntfConfigSm> const child = intfChildren_.find(intfConfig->intfId());
   for (auto const& q : unsupported) {
      logTxQueueConfigUnsupported(intf.stringValue(), int(q.id.value()));
      TRACE_AT(configTracer(), 8,
               "ConfigSm::updatePriorityAllTxQs Removing invalid queue {} from Intf {}", q, intf);
      if (published) published->txQueueStatusDel(q);
      if (child) child->txQueueConfigSmDel(q);
   }
}

// Results go into scratch, except that unsupported queues are removed from the published status
// straight away. The two passes split the slots at maxRR, so no slot is laid out twice.
void TxQueueResolution::layOutHwTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                         Qos::IntfStatus& scratch, TxQueueRates const& rates) {
   Qos::HwStatus const& hw = *in_.hwStatus;
   Plexa::IntfId const& intf = rates.intf;
   dropUnsupportedTxQueues(intfConfig, intf);

   int minSP = noStrictPriority, maxRR = -1;
   intfConfig->txQueueConfigForEach([&](Qos::TxQueue const& q, auto const& c) {
      auto const* hq = hwQueueOf(hw, q);
      auto const* configurable = hq ? hw.isSchGroupConfigurable(hq->schGroupId) : nullptr;
      // Queues in a scheduling group that is unknown or not configurable don't move the
      // boundaries, though their slots may still fall inside one of the ranges.
      if (!configurable || !*configurable) return;
      if (c->priority() == Qos::TxQueuePriority::priorityRoundRobin_)
         maxRR = std::max<int>(maxRR, hq->hwTxQueueId);
      else if (c->priority() == Qos::TxQueuePriority::priorityStrict_)
         minSP = std::min<int>(minSP, hq->hwTxQueueId);
   });
   TRACE_AT(configTracer(), 8, "minSPHwTxQueueId: {} maxRRHwTxQueueId: {}", minSP, maxRR);
   // With only strict queues configured, a sub-interface treats the slots below them as
   // round-robin: minSP 5 gives maxRR 4. Other interfaces keep maxRR at -1, and the strict pass
   // visits those lower slots as non-strict.
   if (maxRR == -1 && minSP != noStrictPriority) {
      if (Plexa::SubIntfId::isSubIntfId(intf)) maxRR = minSP - 1;
   } else if (minSP != noStrictPriority && maxRR > minSP) {
      // Round-robin wins an overlap. With maxRR 5 and minSP 3, strict priority starts at 6 and
      // slots 3 to 5 are all laid out as round-robin, including the one configured strict.
      minSP = maxRR + 1;
   }
   TRACE_AT(configTracer(), 8, " Adjusted minSPHwTxQueueId: {} maxRRHwTxQueueId: {}", minSP, maxRR);

   bool const oneP = in_.qosTmMapping && in_.qosTmMapping->schedulerMode1P(intf);
   if (maxRR >= 0) layOutRoundRobin(intfConfig, scratch, rates, maxRR, oneP);
   layOutStrictPriority(intfConfig, scratch, rates, maxRR + 1, minSP, oneP);
}

// Shares need the sum over all slots, and scaled drop thresholds need the final shares and total
// weight, hence three separate walks in this order.
void TxQueueResolution::layOutRoundRobin(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                         Qos::IntfStatus& scratch, TxQueueRates const& rates,
                                         int maxRR, bool oneP) {
   Qos::HwStatus const& hw = *in_.hwStatus;
   std::vector<RrSlot> slots;
   Pelko::U32 sum = 0;
   std::size_t unconfigured = 0, lastUnconfigured = 0;
   for (int n = 0; n <= maxRR; ++n) {
      auto const* hq = usableHwTxQueueSlot(hw, n);
      if (!hq) continue;
      auto cfg = intfConfig->txQueueConfig(hq->txQueue);
      bool const uncfg = !cfg || !cfg->bandwidth().isValid();
      if (uncfg) {
         ++unconfigured;
         lastUnconfigured = slots.size();
      } else {
         sum += cfg->bandwidth().value();
      }
      slots.push_back({hq->txQueue, std::move(cfg), uncfg});
   }
   // Integer division leaves a remainder: 30 and 20 configured plus three unconfigured queues give
   // 50 / 3 = 16 each. The condition prevents both unsigned wrap-around and division by zero.
   Pelko::U32 const bwLeft = sum <= 100 && unconfigured ? (100 - sum) / unconfigured : 0;
   double const scaleDown = sum > 100 ? sum / 100.0 : 1.0;
   TRACE_AT(configTracer(), 0, " bwLeftPerUncfgQueue: {} bwScaleDownFactor: {}", bwLeft, scaleDown);

   Pelko::U32 assigned = 0, weightSum = 0;
   bool weightsConfigured = false;
   for (auto const& s : slots) {
      Pelko::U32 share = bwLeft;
      if (!s.unconfigured)
         share = sum > 100 ? static_cast<Pelko::U32>(s.cfg->bandwidth().value() / scaleDown)
                           : s.cfg->bandwidth().value();
      assigned += share;
      Qos::Percent const bw = share && !oneP ? Qos::Percent(share) : Qos::Percent();
      Qos::BwWeight const weight = s.cfg ? s.cfg->bandwidthWeight() : Qos::bwWeightUnset;
      weightsConfigured |= weight != Qos::bwWeightUnset;
      // A queue without a weight counts as 1, so weights 3, unset, unset total 5. The total is
      // used only if at least one queue has a weight.
      weightSum += weight != Qos::bwWeightUnset ? weight : 1;
      auto const shape = s.cfg && !oneP ? rates_.configToStatusShapeRate(
                                              rates.intf, s.cfg->shapeRate(), rates.kbpsMax)
                                        : Qos::ShapeRate::unset();
      auto st = scratch.txQueueStatus(s.queue);
      if (!st) st = scratch.txQueueStatusIs(s.queue);
      st->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
      st->bandwidthIs(bw);
      st->bandwidthWeightIs(weight);
      st->shapeRateIs(shape);
      st->guaranteedBwIs(Qos::GuaranteedBw::unset());
   }
   // The last unconfigured queue takes what rounding left over. In the 30 + 20 example 98 is
   // assigned, so it gets 16 + 2 = 18. With 80 and 70 configured, scaling gives 53 and 46, and it
   // gets the remaining 1.
   if (!oneP && unconfigured && assigned < 100) {
      auto const st = scratch.txQueueStatus(slots[lastUnconfigured].queue);
      Pelko::U32 const current = st->bandwidth().isValid() ? st->bandwidth().value() : 0;
      st->bandwidthIs(Qos::Percent(std::min<Pelko::U32>(100 - assigned + current, 100)));
   }

   for (auto const& s : slots) {
      auto const st = scratch.txQueueStatus(s.queue);
      // Only thresholds already present in scratch are recalculated here; this walk doesn't
      // introduce them for a queue that has none.
      if (!s.cfg || !st || st->dropThresholdsSize() == 0) continue;
      auto const dt = s.cfg->dropThreshold();
      if (!dt || dt.unit != Qos::DropThresholdUnit::microseconds_ || !dt.scaleByBandwidthShare)
         continue;
      // The lowest of the interface shape, the queue shape and the link rate limits how fast the
      // queue can drain.
      Pelko::U64 const rate =
          std::min({ConfigSmUtil::convertToBitrate(scratch.shapeRate()),
                    ConfigSmUtil::convertToBitrate(st->shapeRate()), rates.linkRateBits});
      // A queue without a share of its own is not scaled.
      auto const [w, t] = weightsConfigured ? scaleOf(s.cfg->bandwidthWeight() == Qos::bwWeightUnset
                                                          ? 1
                                                          : s.cfg->bandwidthWeight(),
                                                      weightSum)
                          : st->bandwidth().isValid() ? scaleOf(st->bandwidth().value(), 100)
                                                      : std::pair<Pelko::U16, Pelko::U16>{0, 0};
      populateDropThresholdPerDp(st, s.cfg, rate, w, t);
      if (s.cfg->ecnConfig() && s.cfg->ecnConfig()->unit == Qos::QueueThresholdUnit::percent_)
         txQueueEcnStatusIs(*st, *s.cfg, rate);
   }
}

// Covers every slot above the round-robin range, not just strict ones. With first 3 and minSP 5,
// slots 3 and 4 get an unset priority, and usable slots from 5 up count as strict even if their
// queue isn't configured so.
void TxQueueResolution::layOutStrictPriority(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                             Qos::IntfStatus& scratch, TxQueueRates const& rates,
                                             int first, int minSP, bool oneP) {
   Qos::HwStatus const& hw = *in_.hwStatus;
   int const end = std::min<int>(hw.numHwTxQueues(), hwSlots);
   for (int n = first; n < end; ++n) {
      auto const* hq = usableHwTxQueueSlot(hw, n);
      if (!hq) continue;
      auto const cfg = intfConfig->txQueueConfig(hq->txQueue);
      bool const strict = minSP != noStrictPriority && n >= minSP;
      auto const st = scratch.txQueueStatus(hq->txQueue);
      if (st) {
         st->priorityIs(strict ? Qos::TxQueuePriority::priorityStrict_
                               : Qos::TxQueuePriority::priorityUnset_);
         st->bandwidthIs(Qos::Percent());
         if (!cfg || oneP || onlySchedulingConfigured(*cfg)) {
            st->shapeRateIs(Qos::ShapeRate::unset());
            st->guaranteedBwIs(Qos::GuaranteedBw::unset());
            // Once gone from scratch, the queue's published status is deleted too when
            // publishTxQueuesBySlot visits its slot.
            scratch.txQueueStatusDel(hq->txQueue);
         }
      } else if (strict) {
         // A strict slot gets a status even without configuration, with its shape left unset.
         auto const made = scratch.txQueueStatusIs(hq->txQueue);
         made->priorityIs(Qos::TxQueuePriority::priorityStrict_);
         made->shapeRateIs(cfg && !oneP ? rates_.configToStatusShapeRate(
                                              rates.intf, cfg->shapeRate(), rates.kbpsMax)
                                        : Qos::ShapeRate::unset());
      }
   }
}

}  // namespace Qos::Agent
