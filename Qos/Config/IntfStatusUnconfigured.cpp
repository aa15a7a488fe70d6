// The status of an interface that has no configuration and is neither a
// switch port nor a LAG member: none at all, except for a present
// sub-interface while every sub-interface gets default shaping.
#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Sm/ChangedWrite.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {
// Population writes an attribute only when its value changes.
using S = Qos::IntfStatus;
}  // namespace

// The queue and scheduler group entries go first whatever the outcome, then one test decides
// between deleting the status, refreshing its shaping and creating it with defaults.
void IntfStatusRouting::populateStatusUnconfigured(Plexa::IntfId const& intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::populateStatus ( {} )", intfId);
   if (configTracer().enabled(8)) configTracer().record(8, "populateStatus {}", intfId.shortName());
   auto const existing = in_.status->intfStatus(intfId);
   if (existing) {
      existing->txQueueStatusDelAll();
      existing->schedulerGroupStatusDelAll();
   }
   // Without a configuration this is false, so the status is deleted. Presence is asked of the
   // numbering, so a sub-interface it does not hold as present loses its status even while default
   // shaping is on.
   bool const defaultShaped = in_.config && in_.config->subIntfTxQueueAllocationAlways() &&
                              Plexa::SubIntfId::isSubIntfId(intfId) &&
                              numbering_.isSubInterfacePresent(intfId);
   if (!defaultShaped) {
      in_.status->intfStatusDel(intfId);
   } else if (existing) {
      // The parent's shaping is read afresh on each call, so a parent rate that changed since the
      // last call reaches the sub-interface here.
      changedIs(*existing, &S::shapeRate, &S::shapeRateIs, rates_.getParentShapingInfo(intfId));
      changedIs(*existing, &S::unShapedSubinterface, &S::unShapedSubinterfaceIs, true);
   } else {
      // Null configurations are enough here: defaultShaped holds only for a sub-interface, and for
      // one obtainDefaultTrust returns the unset trust before it looks at the switch port.
      defaultStatusIs(intfId, obtainDefaultTrust(nullptr, nullptr, intfId));
   }
   // Reached on all three paths, so the interface is marked verified even when its status has just
   // been deleted.
   verifiedIntfStatusIs(intfId, true);
}

// The given default trust, invalid CoS and DSCP, no guarantee and the
// built-in map names; a sub-interface under default shaping takes its
// parent's shaping.
void IntfStatusRouting::defaultStatusIs(Plexa::IntfId const& intfId, Qos::TrustMode trust) {
   auto const st = in_.status->intfStatusIs(intfId);
   changedIs(*st, &S::trustMode, &S::trustModeIs, trust);
   changedIs(*st, &S::defaultCos, &S::defaultCosIs, Qos::Cos(Qos::Cos::invalid));
   changedIs(*st, &S::defaultDscp, &S::defaultDscpIs, Qos::Dscp(Qos::Dscp::invalid));
   // Presence is not tested here, unlike in populateStatusUnconfigured, which has already tested
   // it before calling; another caller must decide that for itself.
   bool const parentShaped = in_.config && in_.config->subIntfTxQueueAllocationAlways() &&
                             Plexa::SubIntfId::isSubIntfId(intfId);
   changedIs(*st, &S::shapeRate, &S::shapeRateIs,
             parentShaped ? rates_.getParentShapingInfo(intfId) : Qos::ShapeRate::unset());
   // The flag is only ever raised here; for an interface without the parent's shaping it is left
   // untouched rather than written false.
   if (parentShaped) changedIs(*st, &S::unShapedSubinterface, &S::unShapedSubinterfaceIs, true);
   changedIs(*st, &S::guaranteedBw, &S::guaranteedBwIs, Qos::GuaranteedBw::unset());
   changedIs(*st, &S::schedulerGroupName, &S::schedulerGroupNameIs, Pelko::String());
   changedIs(*st, &S::dscpRewriteMapName, &S::dscpRewriteMapNameIs,
             Qos::DscpRewriteMapName(BuiltInNames::defaultMap));
   changedIs(*st, &S::dscpToDscpRewriteMapName, &S::dscpToDscpRewriteMapNameIs,
             Qos::DscpToDscpMapName(BuiltInNames::defaultMap));
   changedIs(*st, &S::tcDpToExpMapName, &S::tcDpToExpMapNameIs,
             Qos::TcDpToExpMapName(BuiltInNames::defaultMap));
   // The CoS and EXP profiles take the global profile's name, while the maps around them take the
   // default map's name.
   changedIs(*st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs,
             Qos::CosToTcProfileName(BuiltInNames::globalProfile));
   changedIs(*st, &S::expToTcProfileName, &S::expToTcProfileNameIs,
             Qos::ExpToTcProfileName(BuiltInNames::globalProfile));
   changedIs(*st, &S::dscpToTcMapName, &S::dscpToTcMapNameIs,
             Qos::DscpToTcMapName(BuiltInNames::defaultMap));
   changedIs(*st, &S::tcToCosMapName, &S::tcToCosMapNameIs,
             Qos::TcToCosMapName(BuiltInNames::defaultMap));
   changedIs(*st, &S::cpuTcToCosMapName, &S::cpuTcToCosMapNameIs,
             Qos::TcToCosMapName(BuiltInNames::defaultMap));
   changedIs(*st, &S::dscpPreserveMplsIpEncapMode, &S::dscpPreserveMplsIpEncapModeIs, false);
}

}  // namespace Qos::Agent
