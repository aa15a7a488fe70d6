// The traffic-class to priority-group map and the priority group the
// hardware may reserve for control traffic: while the reservation is in
// force no traffic class is published as mapped to the reserved group.
#include "Qos/Config/ConfigSm.h"
#include "Qos/Config/QosLogMessages.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// The reservation is read back from the status, as last published, so that
// a single slot change follows the same rule as the whole re-evaluation.
void ConfigSm::handleTcToPriorityGroupMap(Qos::TrafficClass tc) {
   if (!config_ || !status_) return;
   Qos::PriorityGroup group = config_->tcToPriorityGroupMap(tc);
   TRACE_AT(tracer(), 8, "ConfigSm::handleTcToPriorityGroupMap ( {}, {} )", unsigned(tc.value()),
            unsigned(group.value()));
   if (status_->reservedControlPg() && hwStatus_ && group == hwStatus_->reservedPriorityGroup()) {
      Kiv::log(qosMapTcToPgConfigUnsupportedLog, unsigned(tc.value()), unsigned(group.value()));
      // The default is taken as the hardware gives it, without a second test.
      group = hwStatus_->defaultTcToPriorityGroupMap(tc);
   }
   status_->tcToPriorityGroupMapIs(tc, group);
}

void ConfigSm::handleReservedControlPg() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleReservedControlPg");
   if (!config_ || !status_) return;
   bool const inForce =
       hwStatus_ && hwStatus_->reservedControlPgSupported() &&
       (config_->reservedControlPg() || !hwStatus_->reservedControlPgConfigurable());
   status_->reservedControlPgIs(inForce);
   for (std::size_t i = 0; i < Qos::TrafficClass::slots; ++i)
      handleTcToPriorityGroupMap(Qos::TrafficClass(i));
}

}  // namespace Qos::Agent
