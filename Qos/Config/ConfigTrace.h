#pragma once
// The trace facility of the configuration state machine and its children
// and collaborators ("QosSm").
namespace Trace {
class Facility;
}

namespace Qos::Agent {

Trace::Facility& configTracer();

}  // namespace Qos::Agent
