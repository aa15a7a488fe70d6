// The traffic-class to priority-group map and the priority group the
// hardware may reserve for control traffic: while the reservation is in
// force no traffic class is published as mapped to the reserved group.
#include "Qos/Config/GlobalMirrors.h"
#include "Qos/Config/QosLogMessages.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// The reservation is read back from the status, as last published, so that
// a single slot change follows the same rule as the whole re-evaluation.
void GlobalMirrors::handleTcToPriorityGroupMap(Qos::TrafficClass tc) {
   if (!in_.config || !in_.status) return;
   Qos::PriorityGroup group = in_.config->tcToPriorityGroupMap(tc);
   TRACE_AT(tracer(), 8, "ConfigSm::handleTcToPriorityGroupMap ( {}, {} )", unsigned(tc.value()),
            unsigned(group.value()));
   if (in_.status->reservedControlPg() && in_.hwStatus &&
       group == in_.hwStatus->reservedPriorityGroup()) {
      logTcToPgConfigUnsupported(unsigned(tc.value()), unsigned(group.value()));
      // The default is taken as the hardware gives it, without a second test.
      group = in_.hwStatus->defaultTcToPriorityGroupMap(tc);
   }
   in_.status->tcToPriorityGroupMapIs(tc, group);
}

void GlobalMirrors::handleReservedControlPg() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleReservedControlPg");
   if (!in_.config || !in_.status) return;
   bool const inForce =
       in_.hwStatus && in_.hwStatus->reservedControlPgSupported() &&
       (in_.config->reservedControlPg() || !in_.hwStatus->reservedControlPgConfigurable());
   in_.status->reservedControlPgIs(inForce);
   for (std::size_t i = 0; i < Qos::TrafficClass::slots; ++i)
      handleTcToPriorityGroupMap(Qos::TrafficClass(i));
}

}  // namespace Qos::Agent
