#pragma once
// What the policy-map machines ask of the machine that owns them: whether a
// service policy stands for a key. The owner clears nothing: it outlives
// every policy-map machine.
#include "model/Qos/ServicePolicyKey.h"

namespace Qos::Agent {

class PolicyMapHost {
public:
   virtual bool hasServicePolicy(Qos::ServicePolicyKey const& key) const = 0;

protected:
   ~PolicyMapHost() = default;
};

}  // namespace Qos::Agent
