#pragma once
// The trace facility of the service-policy machines and their collection
// ("QosSm"), and the printed form at the head of a machine's lines.
#include <string>

#include "platform/Trace/Trace.h"

namespace Qos::Agent {

class ServicePolicyConfigSm;

inline Trace::Facility& spTracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

std::string printedForm(ServicePolicyConfigSm const& sm);

}  // namespace Qos::Agent
