// Publication of computed tx-queue statuses: the published interface status
// takes the scratch's queues, by hardware slot once the hardware is known,
// and loses every queue before. An attribute is written only when it
// changes, so a recomputation that finds nothing new publishes nothing.
#include <optional>

#include "Qos/Config/TxQueueResolution.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Sm/ChangedWrite.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr int dropPrecedences = 4;

using T = Qos::TxQueueStatus;

template <class V>
void optionalIs(T& p, std::optional<V> const& v, std::optional<V> const& (T::*get)() const,
                void (T::*is)(V const&), void (T::*del)()) {
   if ((p.*get)() == v) return;
   if (v)
      (p.*is)(*v);
   else
      (p.*del)();
}

// Writes the per-drop-precedence WRED entries; an entry is replaced, never
// changed in place.
void dpWredStatusIs(Qos::DpStatus& out, Qos::DpStatus const* from) {
   for (int d = 0; d < dropPrecedences; ++d) {
      Qos::DropPrecedence const dp(d);
      auto const want = from ? from->dpWredStatus(dp) : nullptr;
      auto const have = out.dpWredStatus(dp);
      if (!want) {
         if (have) out.dpWredStatusDel(dp);
         continue;
      }
      if (have && dpWredConfigMatch(have, want)) continue;
      if (have) out.dpWredStatusDel(dp);
      out.dpWredStatusIs(dp, want->minThreshold(), want->maxThreshold(), want->unit(),
                         want->maxDropRate(), want->weight());
   }
}

void txQueueStatusIs(Qos::IntfStatus& pub, Qos::TxQueueStatus const& s, bool ecnDelaySupported) {
   auto p = pub.txQueueStatus(s.txQueue());
   if (!p) {
      p = pub.txQueueStatusIs(s.txQueue());
      p->dpStatusIs();
   }
   changedIs(*p, &T::priority, &T::priorityIs, s.priority());
   changedIs(*p, &T::bandwidth, &T::bandwidthIs, s.bandwidth());
   changedIs(*p, &T::shapeRate, &T::shapeRateIs, s.shapeRate());
   changedIs(*p, &T::guaranteedBw, &T::guaranteedBwIs, s.guaranteedBw());
   changedIs(*p, &T::bandwidthWeight, &T::bandwidthWeightIs, s.bandwidthWeight());
   changedIs(*p, &T::weightStatus, &T::weightStatusIs, s.weightStatus());
   optionalIs(*p, s.ecnStatus(), &T::ecnStatus, &T::ecnStatusIs, &T::ecnStatusDel);
   optionalIs(*p, s.bufferBasedDecnStatus(), &T::bufferBasedDecnStatus, &T::bufferBasedDecnStatusIs,
              &T::bufferBasedDecnStatusDel);
   optionalIs(*p, s.wredStatus(), &T::wredStatus, &T::wredStatusIs, &T::wredStatusDel);
   optionalIs(*p, s.nonEctStatus(), &T::nonEctStatus, &T::nonEctStatusIs, &T::nonEctStatusDel);
   optionalIs(*p, ecnDelaySupported ? s.ecnDelayStatus() : std::nullopt, &T::ecnDelayStatus,
              &T::ecnDelayStatusIs, &T::ecnDelayStatusDel);
   auto const from = s.dpStatus();
   auto dp = p->dpStatus();
   if (!dp) dp = p->dpStatusIs();
   dpWredStatusIs(*dp, from.ptr());
   changedIs(*p, &T::delayEcnEnabled, &T::delayEcnEnabledIs, s.delayEcnEnabled());
   changedIs(*p, &T::ecnDelayThreshold, &T::ecnDelayThresholdIs, s.ecnDelayThreshold());
   changedIs(*p, &T::schedulerProfile, &T::schedulerProfileIs, s.schedulerProfile());
   changedIs(*p, &T::latencyThreshold, &T::latencyThresholdIs, s.latencyThreshold());
   for (int d = 0; d < dropPrecedences; ++d) {
      Qos::DropPrecedence const dp(d);
      auto const* want = s.dropThresholds(dp);
      auto const* have = p->dropThresholds(dp);
      if (want && !(have && *have == *want))
         p->dropThresholdsIs(dp, *want);
      else if (!want && have)
         p->dropThresholdsDel(dp);
   }
}

}  // namespace

// Before the hardware is known no queue is derived, so the published
// status keeps none (removed in key order): no scratch is needed to say so.
void TxQueueResolution::unpublishTxQueues(Qos::IntfStatus& published) {
   published.txQueueStatusDelAll();
}

// Queues that no usable hardware slot names keep what they have. A sub-interface
// may reach here before its status is written; any other interface's
// status is written by the callers first.
void TxQueueResolution::publishTxQueuesBySlot(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                              Plexa::IntfId const& intf,
                                              Qos::IntfStatus const& scratch) {
   auto published = in_.status->intfStatus(intf);
   if (!published) {
      if (!Plexa::SubIntfId::isSubIntfId(intf)) {
         TRACE_AT(configTracer(), 8, "ConfigSm::updatePriorityAllTxQs {} has no status", intf);
         return;
      }
      published = in_.status->intfStatusIs(intf);
      published->trustModeIs(intfConfig->trustMode());
      published->defaultCosIs(intfConfig->defaultCos());
      published->defaultDscpIs(intfConfig->defaultDscp());
   }
   bool const ecnDelay = in_.hwStatus->ecnDelayConfigSupported();
   // Only the first 15 hardware queues are published, read up to the first
   // empty slot; a queue status no visited slot names stays as it is.
   constexpr int publishedSlots = 15;
   for (int n = 0; n < publishedSlots; ++n) {
      if (!in_.hwStatus->hwTxQueue(static_cast<std::size_t>(n)).valid()) break;
      auto const* hq = usableHwTxQueueSlot(*in_.hwStatus, n);
      if (!hq) continue;
      if (auto const s = scratch.txQueueStatus(hq->txQueue))
         txQueueStatusIs(*published, *s, ecnDelay);
      else
         published->txQueueStatusDel(hq->txQueue);
   }
}

}  // namespace Qos::Agent
