// The status of an interface that has no configuration and is neither a
// switch port nor a LAG member: none at all, except for a present
// sub-interface while every sub-interface gets default shaping.
#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/Numbering.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void IntfStatusRouting::populateStatusUnconfigured(Plexa::IntfId const& intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::populateStatus ( {} )", intfId);
   configTracer().record(8, "populateStatus {}", intfId.shortName());
   auto const existing = in_.status->intfStatus(intfId);
   if (existing) {
      existing->txQueueStatusDelAll();
      existing->schedulerGroupStatusDelAll();
   }
   bool const defaultShaped = in_.config && in_.config->subIntfTxQueueAllocationAlways() &&
                              Plexa::SubIntfId::isSubIntfId(intfId) &&
                              numbering_.isSubInterfacePresent(intfId);
   if (!defaultShaped) {
      in_.status->intfStatusDel(intfId);
   } else if (existing) {
      existing->shapeRateIs(rates_.getParentShapingInfo(intfId));
      existing->unShapedSubinterfaceIs(true);
   } else {
      defaultStatusIs(intfId, obtainDefaultTrust(nullptr, nullptr, intfId));
   }
   verifiedIntfStatusIs(intfId, true);
}

// The given default trust, invalid CoS and DSCP, no guarantee and the
// built-in map names; a sub-interface under default shaping takes its
// parent's shaping.
void IntfStatusRouting::defaultStatusIs(Plexa::IntfId const& intfId, Qos::TrustMode trust) {
   auto const st = in_.status->intfStatusIs(intfId);
   st->trustModeIs(trust);
   st->defaultCosIs(Qos::Cos(Qos::Cos::invalid));
   st->defaultDscpIs(Qos::Dscp(Qos::Dscp::invalid));
   bool const parentShaped = in_.config && in_.config->subIntfTxQueueAllocationAlways() &&
                             Plexa::SubIntfId::isSubIntfId(intfId);
   st->shapeRateIs(parentShaped ? rates_.getParentShapingInfo(intfId) : Qos::ShapeRate::unset());
   if (parentShaped) st->unShapedSubinterfaceIs(true);
   st->guaranteedBwIs(Qos::GuaranteedBw::unset());
   st->schedulerGroupNameIs(Pelko::String());
   st->dscpRewriteMapNameIs(Qos::DscpRewriteMapName(BuiltInNames::defaultMap));
   st->dscpToDscpRewriteMapNameIs(Qos::DscpToDscpMapName(BuiltInNames::defaultMap));
   st->tcDpToExpMapNameIs(Qos::TcDpToExpMapName(BuiltInNames::defaultMap));
   st->cosToTcProfileNameIs(Qos::CosToTcProfileName(BuiltInNames::globalProfile));
   st->expToTcProfileNameIs(Qos::ExpToTcProfileName(BuiltInNames::globalProfile));
   st->dscpToTcMapNameIs(Qos::DscpToTcMapName(BuiltInNames::defaultMap));
   st->tcToCosMapNameIs(Qos::TcToCosMapName(BuiltInNames::defaultMap));
   st->cpuTcToCosMapNameIs(Qos::TcToCosMapName(BuiltInNames::defaultMap));
   st->dscpPreserveMplsIpEncapModeIs(false);
}

}  // namespace Qos::Agent
