// Re-resolution of interface statuses on inputs other than the
// configuration: a port's link speed and a LAG's status.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// A port reporting no speed yet keeps its status: it is resolved again
// once a speed is known.
void ConfigSm::NestedSm_EthPhyIntfStatus::handleSpeed() {
   auto const status = followed();
   if (!status || !owner()) return;
   Plexa::IntfId const port = status->intfId();
   TRACE_AT(tracer(), 8, "{}handleSpeed( {} ) speed {}", static_cast<void const*>(this), port,
            status->speed());
   tracer().record(8, "handleSpeed {} {}", port.shortName(), static_cast<int>(status->speed()));
   if (status->speed() != Interface::EthSpeed::speedUnknown) owner()->updateIntfStatus(port);
}

void ConfigSm::handleLagIntfStatus(Plexa::IntfId const& lag) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleLagIntfStatus ( {} )", lag);
   bool const present = in_.lagStatusDir && in_.lagStatusDir->intfStatus(lag);
   updateIntfStatus(lag);
   if (!present) intfStatus_.lagShapingSmDel(lag);
}

void ConfigSm::handleSchedulerCompensation(Plexa::IntfId intf) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleSchedulerCompensation ( {} )", intf);
   updateIntfStatus(intf);
}

}  // namespace Qos::Agent
