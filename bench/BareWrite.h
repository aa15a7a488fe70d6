#pragma once
// The least work that produces a given QoS status: every interface and
// queue status written into a fresh status entity through the generated
// setters, with the values another status holds. Start-up is measured
// against it.
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Ptr.h"

namespace QosBench {

inline void bareTxQueueIs(Qos::IntfStatus& out, Qos::TxQueueStatus const& s) {
   auto const q = out.txQueueStatusIs(s.txQueue());
   q->priorityIs(s.priority());
   q->bandwidthIs(s.bandwidth());
   q->bandwidthWeightIs(s.bandwidthWeight());
   q->shapeRateIs(s.shapeRate());
   q->guaranteedBwIs(s.guaranteedBw());
   q->schedulerProfileIs(s.schedulerProfile());
   q->weightStatusIs(s.weightStatus());
   q->latencyThresholdIs(s.latencyThreshold());
   q->ecnDelayThresholdIs(s.ecnDelayThreshold());
   q->delayEcnEnabledIs(s.delayEcnEnabled());
   if (s.ecnStatus()) q->ecnStatusIs(*s.ecnStatus());
   if (s.ecnDelayStatus()) q->ecnDelayStatusIs(*s.ecnDelayStatus());
   if (s.wredStatus()) q->wredStatusIs(*s.wredStatus());
   if (s.nonEctStatus()) q->nonEctStatusIs(*s.nonEctStatus());
   if (s.bufferBasedDecnStatus()) q->bufferBasedDecnStatusIs(*s.bufferBasedDecnStatus());
   auto const dp = q->dpStatusIs();
   if (auto const from = s.dpStatus())
      from->dpWredStatusForEach([&](Qos::DropPrecedence d, auto const& w) {
         dp->dpWredStatusIs(d, w->minThreshold(), w->maxThreshold(), w->unit(), w->maxDropRate(),
                            w->weight());
      });
   s.dropThresholdsForEach(
       [&](Qos::DropPrecedence d, Qos::DropThreshold const& v) { q->dropThresholdsIs(d, v); });
}

inline void bareIntfStatusIs(Qos::Status& out, Qos::IntfStatus const& s) {
   auto const st = out.intfStatusIs(s.intfId());
   st->trustModeIs(s.trustMode());
   st->defaultCosIs(s.defaultCos());
   st->defaultDscpIs(s.defaultDscp());
   st->shapeRateIs(s.shapeRate());
   st->guaranteedBwIs(s.guaranteedBw());
   st->schedulerCompensationIs(s.schedulerCompensation());
   st->schedulerGroupNameIs(s.schedulerGroupName());
   st->dscpRewriteMapNameIs(s.dscpRewriteMapName());
   st->cosToTcProfileNameIs(s.cosToTcProfileName());
   st->expToTcProfileNameIs(s.expToTcProfileName());
   st->dscpToTcMapNameIs(s.dscpToTcMapName());
   st->tcDpToExpMapNameIs(s.tcDpToExpMapName());
   st->dscpToDscpRewriteMapNameIs(s.dscpToDscpRewriteMapName());
   st->tcToCosMapNameIs(s.tcToCosMapName());
   st->cpuTcToCosMapNameIs(s.cpuTcToCosMapName());
   st->policerPktSizeAdjProfileNameIs(s.policerPktSizeAdjProfileName());
   st->fabricPfcDlbIs(s.fabricPfcDlb());
   st->dscpPreserveMplsIpEncapModeIs(s.dscpPreserveMplsIpEncapMode());
   st->unShapedSubinterfaceIs(s.unShapedSubinterface());
   s.txQueueStatusForEach([&](Qos::TxQueue const&, auto const& q) { bareTxQueueIs(*st, *q); });
}

// A fresh status holding what `from` holds of its interfaces.
inline Pelko::Ptr<Qos::Status> bareStatusOf(Qos::Status const& from) {
   auto const out = Qos::Status::StatusIs("status");
   from.intfStatusForEach([&](Plexa::IntfId const&, auto const& s) { bareIntfStatusIs(*out, *s); });
   return out;
}

}  // namespace QosBench
