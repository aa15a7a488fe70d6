// Rules of the per-interface configuration: the trust mode an interface
// gets by default, and the Ethernet port whose link speed counts for it.
#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/NumberingMaps.h"
#include "Qos/Config/RateResolution.h"
#include "Qos/Config/TxQueueResolution.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// The interface configuration takes no part: a sub-interface keeps the
// unset trust, a switch port's mode decides for the others.
Qos::TrustMode IntfStatusRouting::obtainDefaultTrust(
    Pelko::Ptr<Qos::IntfConfig const> const&,
    Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig,
    Plexa::IntfId intfId) const {
   if (Plexa::SubIntfId::isSubIntfId(intfId)) return Qos::TrustMode::trustModeUnset_;
   if (!switchIntfConfig) return Qos::TrustMode::trustCos_;
   switch (switchIntfConfig->switchportMode()) {
      case Bridging::SwitchportMode::mirrorSource:
      case Bridging::SwitchportMode::mirrorSourceDestination:
         return Qos::TrustMode::untrusted_;
      case Bridging::SwitchportMode::routed:
         return Qos::TrustMode::trustDscp_;
      default:
         return Qos::TrustMode::trustCos_;
   }
}

// A port counts for itself and a sub-interface for its parent port; a LAG
// has no port of its own. A sub-interface whose parent is no Ethernet port
// has no port to count for it either: it is passed over with a trace,
// where insisting on a port would stop the agent on configuration alone.
std::optional<Plexa::IntfId> IntfStatusRouting::ethPhyIntfIdFor(Plexa::IntfId const& intfId) const {
   if (Qos::isLagPort(intfId)) return std::nullopt;
   if (!Plexa::SubIntfId::isSubIntfId(intfId)) return intfId;
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(intfId);
   if (Plexa::EthIntfId::isEthIntfId(parent)) return parent;
   TRACE_AT(configTracer(), 8,
            "ConfigSm::ethPhyIntfIdFor ( {} ) parent {} is neither an Ethernet "
            "port nor a LAG",
            intfId, parent);
   return std::nullopt;
}

}  // namespace Qos::Agent
