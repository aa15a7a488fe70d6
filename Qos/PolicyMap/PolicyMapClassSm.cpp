#include "Qos/PolicyMap/PolicyMapClassSm.h"

#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void PolicyMapClassSm::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Qos::ClassMapStatus::Attr::version && !zombie()) handleClassMapStatusVersion();
}

void PolicyMapClassSm::handleClassMapStatusVersion() {
   auto const status = followed();
   TRACE_AT(policyMapTracer(), 8, "PolicyMapClassSm( {}, {} )::handleClassMapStatusVersion",
            owner() ? owner()->pmapName() : Pelko::String(),
            status ? status->cmapName() : Pelko::String());
   if (owner()) owner()->updatePolicyMapStatusVersion();
}

}  // namespace Qos::Agent
