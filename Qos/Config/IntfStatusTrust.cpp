// The trust mode an interface gets by default.
#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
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

}  // namespace Qos::Agent
