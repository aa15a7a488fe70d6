#pragma once
// The trace facility of the policy-map machines ("QosSm").
namespace Trace {
class Facility;
}

namespace Qos::Agent {

Trace::Facility& policyMapTracer();

}  // namespace Qos::Agent
