// Tx-queue status of one interface: each configured queue is derived into
// an unpublished scratch status, laid out over the hardware queues, and only
// then reconciled with the published status, so that readers never see a
// half-computed queue.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "Qos/Config/TxQueueResolution.h"

#include "Qos/Config/ConfigSmUtil.h"
#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Wide = unsigned __int128;
using Unit = Qos::QueueThresholdUnit;

constexpr Pelko::U64 defaultLinkRateBits = 100'000'000'000ULL;
constexpr Pelko::U32 u32Max = std::numeric_limits<Pelko::U32>::max();

bool isLatencyUnit(Unit u) {
   return u == Unit::milliseconds_ || u == Unit::microseconds_;
}

// The byte drop threshold of drop precedence 0 that percent ECN thresholds
// refer to; none when that threshold is not in bytes.
std::optional<Pelko::U32> dp0DropBytes(Qos::TxQueueStatus const& st) {
   auto const* dt = st.dropThresholds(Qos::DropPrecedence(0));
   if (!dt || dt->unit != Qos::DropThresholdUnit::bytes_) return std::nullopt;
   return dt->value;
}

// The configuration writers keep these pairs apart on hardware that cannot
// combine them; a breach is reported and the queue is derived as given.
void checkExclusions(Qos::HwStatus const& hw, Qos::TxQueueConfig const& q) {
   bool const dpWred = q.dpConfig() && q.dpConfig()->dpWredConfigSize() > 0;
   auto report = [](bool ok, char const* expr) {
      if (!ok) Pelko::softAssert(__FILE__, __LINE__, expr);
   };
   if (q.ecnConfig() && hw.ecnWredExclusive()) {
      report(!q.wredConfig(), "!wredConfig");
      report(!dpWred, "!dpConfig || dpConfig->dpWredConfigs() == 0");
   }
   if (hw.ecnDelayConfigExclusive()) {
      if (q.ecnConfig() || q.bufferBasedDecnConfig())
         report(!q.ecnDelayConfig(), "!ecnDelayConfig");
      if (hw.ecnDelayConfigSupported() && q.ecnDelayConfig()) {
         report(!q.wredConfig(), "!wredConfig");
         report(!dpWred, "!dpConfig || dpConfig->dpWredConfigs() == 0");
         report(!q.ecnConfig(), "!ecnConfig");
         report(!q.bufferBasedDecnConfig(), "!decnConfig");
      }
   }
   if (q.wredConfig() || dpWred) report(!q.nonEctConfig(), "!nonEctConfig");
}

}  // namespace

// The time in nanoseconds exceeds 32 bits beyond about four seconds; it is
// then converted wide and held at the hardware's largest threshold.
Pelko::U32 TxQueueResolution::latencyThresholdBytes(Pelko::U64 drainRateBits, Pelko::U32 value,
                                                    Qos::QueueThresholdUnit unit) const {
   Wide const ns = Wide(value) * latencyUnitToNanoseconds(unit);
   if (ns <= u32Max) return latencyToBytes(drainRateBits, static_cast<Pelko::U32>(ns));
   Pelko::U32 const cap = in_.hwStatus ? in_.hwStatus->maxQueueThresholdBytes() : u32Max;
   Wide const bytes = std::max<Wide>(Wide(drainRateBits >> 3) * ns / 1'000'000'000, 1);
   return bytes > cap ? cap : static_cast<Pelko::U32>(bytes);
}

// Latencies become bytes at the drain rate; an ECN percent becomes bytes of
// the drop threshold of drop precedence 0, and without one there is nothing
// to refer to. Other units pass unchanged.
std::optional<Qos::QueueThresholdConfig> TxQueueResolution::txQueueThresholdInBytes(
    Qos::QueueThresholdConfig t, Pelko::U64 drainRateBits,
    Qos::TxQueueStatus const* percentOf) const {
   if (isLatencyUnit(t.unit)) {
      t.minThreshold = latencyThresholdBytes(drainRateBits, t.minThreshold, t.unit);
      t.maxThreshold = latencyThresholdBytes(drainRateBits, t.maxThreshold, t.unit);
      t.unit = Unit::bytes_;
   } else if (t.unit == Unit::percent_ && percentOf) {
      auto const base = dp0DropBytes(*percentOf);
      if (!base) return std::nullopt;
      t.minThreshold = percentToBytes(*base, t.minThreshold);
      t.maxThreshold = percentToBytes(*base, t.maxThreshold);
      t.unit = Unit::bytes_;
   }
   return t;
}

void TxQueueResolution::txQueueEcnStatusIs(Qos::TxQueueStatus& st, Qos::TxQueueConfig const& q,
                                           Pelko::U64 drainRateBits) const {
   if (!q.ecnConfig()) return;
   if (auto const ecn = txQueueThresholdInBytes(*q.ecnConfig(), drainRateBits, &st))
      st.ecnStatusIs(*ecn);
}

// The carrying port is the interface child's Ethernet port when known,
// else the parent of a sub-interface, else the interface itself.
Pelko::U64 TxQueueResolution::txQueueLinkRateBits(Plexa::IntfId const& intf) const {
   Plexa::IntfId port = Plexa::SubIntfId::parentIntfId(intf);
   if (auto const child = intfChildren_.find(intf); child && !child->ethPhyIntfId().empty())
      port = child->ethPhyIntfId();
   auto const st = in_.ethPhyIntfStatusDir ? in_.ethPhyIntfStatusDir->intfStatus(port) : nullptr;
   if (!st || st->speed() == Interface::EthSpeed::speedUnknown) return defaultLinkRateBits;
   return Pelko::U64(Interface::EthSpeedApi::speedKbps(st->speed())) * 1000;
}

void TxQueueResolution::deriveTxQueueStatus(Qos::IntfStatus& scratch,
                                            Pelko::Ptr<Qos::TxQueueConfig const> const& q,
                                            TxQueueRates const& rates) {
   Qos::HwStatus const& hw = *in_.hwStatus;
   auto const shape = rates_.configToStatusShapeRate(rates.intf, q->shapeRate(), rates.kbpsMax);
   auto const st = scratch.txQueueStatusIs(q->txQueue());
   st->shapeRateIs(shape);
   st->guaranteedBwIs(q->guaranteedBw());
   Pelko::U64 const drain =
       std::min({ConfigSmUtil::convertToBitrate(shape),
                 ConfigSmUtil::convertToBitrate(scratch.shapeRate()), rates.linkRateBits});
   populateDropThresholdPerDp(st, q, drain, 0, 0);
   checkExclusions(hw, *q);

   txQueueEcnStatusIs(*st, *q, drain);
   if (auto const& decn = q->bufferBasedDecnConfig()) st->bufferBasedDecnStatusIs(*decn);
   if (hw.ecnDelayConfigSupported() && q->ecnDelayConfig())
      st->ecnDelayStatusIs(*q->ecnDelayConfig());

   auto const unset = Qos::EcnDelayThreshold::unset();
   auto const global = in_.status->ecnDelayThreshold();
   bool const delayEcn = hw.ecnDelayThresholdSupported() && global != unset && q->delayEcnEnabled();
   st->delayEcnEnabledIs(delayEcn);
   st->ecnDelayThresholdIs(!delayEcn                         ? unset
                           : q->ecnDelayThreshold() != unset ? q->ecnDelayThreshold()
                                                             : global);
   if (hw.perTxQueueSchedulerProfileSupported()) st->schedulerProfileIs(q->schedulerProfile());

   bool wred = false;
   if (auto const& w = q->wredConfig()) {
      st->wredStatusIs(*txQueueThresholdInBytes(*w, drain, nullptr));
      wred = true;
   }
   if (auto const dp = q->dpConfig()) {
      auto const out = st->dpStatusIs();
      dp->dpWredConfigForEach([&](Qos::DropPrecedence d, auto const& e) {
         Qos::QueueThresholdConfig t{e->minThreshold(), e->maxThreshold(), e->unit(),
                                     e->maxDropRate(), e->weight()};
         t = *txQueueThresholdInBytes(t, drain, nullptr);
         out->dpWredStatusDel(d);
         out->dpWredStatusIs(d, t.minThreshold, t.maxThreshold, t.unit, t.maxDropRate, t.weight);
         wred = true;
      });
   }
   if (!wred && q->nonEctConfig()) st->nonEctStatusIs(*q->nonEctConfig());
   st->latencyThresholdIs(q->latencyThreshold());
   if (q->weightConfig() != 0) st->weightStatusIs(q->weightConfig());
}

namespace {
Pelko::WorkCount laidOut("Qos::Agent::TxQueueResolution queue layouts");
}  // namespace

Pelko::WorkCount const& TxQueueResolution::layouts() {
   return laidOut;
}

void TxQueueResolution::updatePriorityAllTxQs(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                              Plexa::IntfId intf) {
   Plexa::IntfId const own = intfConfig ? intfConfig->intfId() : Plexa::IntfId();
   TRACE_AT(configTracer(), 8, "ConfigSm::updatePriorityAllTxQs ( {}, {} )", own, intf);
   if (configTracer().enabled(8))
      configTracer().record(8, "updatePriorityAllTxQs {} {}", own.shortName(), intf.shortName());
   // A configuration is what the queues are computed from; the callers
   // only ask with one.
   if (!intfConfig || !in_.status) return;
   if (!numbering_.getLagIntfId(own).empty() || Qos::isLagPort(intf) || Qos::isPeerEthernet(intf))
      return;
   // A LAG member's own sub-interface holds its LAG sub-interface's queues.
   if (Plexa::SubIntfId::isSubIntfId(own) && !Qos::isLagPort(own) &&
       !numbering_.getLagIntfId(Plexa::SubIntfId::parentIntfId(own)).empty())
      return;

   auto const published = in_.status->intfStatus(intf);
   if (!in_.hwStatus || !in_.hwStatus->hwInitialized()) {
      if (intfConfig->txQueueConfigSize())
         TRACE_AT(configTracer(), 8, "hwInitialized status is not yet populated");
      if (published) unpublishTxQueues(*published);
      return;
   }
   laidOut.add();
   auto const scratch = Qos::IntfStatus::IntfStatusIs(intf);
   if (published) scratch->shapeRateIs(published->shapeRate());
   TxQueueRates const rates{intf, rates_.qosIntfStatusKbpsMax(intf, intfConfig),
                            txQueueLinkRateBits(intf)};
   intfConfig->txQueueConfigForEach(
       [&](Qos::TxQueue const&, auto const& q) { deriveTxQueueStatus(*scratch, q, rates); });
   std::vector<Qos::TxQueue> defaults;
   scratch->txQueueStatusForEach([&](Qos::TxQueue const& k, auto const& st) {
      if (isDefaultTxQueueStatus(*st)) defaults.push_back(k);
   });
   for (auto const& k : defaults) scratch->txQueueStatusDel(k);
   layOutHwTxQueues(intfConfig, *scratch, rates);
   publishTxQueuesBySlot(intfConfig, intf, *scratch);
}

}  // namespace Qos::Agent
