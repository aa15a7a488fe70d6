// Re-resolution of interface statuses on inputs other than the
// configuration: a LAG's status and a scheduler compensation change.
#include "Qos/Config/ConfigCollaborators.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void ConfigSm::handleLagIntfStatus(Plexa::IntfId const& lag) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleLagIntfStatus ( {} )", lag);
   bool const present = in_.lagStatusDir && in_.lagStatusDir->intfStatus(lag);
   parts_->intfStatus.updateIntfStatus(lag);
   if (!present) parts_->intfStatus.lagShapingSmDel(lag);
}

void ConfigSm::Collaborators::handleSchedulerCompensation(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleSchedulerCompensation ( {} )", intf);
   configTracer().record(8,
                         "void Qos::Agent::ConfigSm::handleSchedulerCompensation(Plexa::IntfId) {}",
                         intf.shortName());
   updateIntfStatus(intf);
}

}  // namespace Qos::Agent
