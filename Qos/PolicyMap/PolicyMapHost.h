#pragma once
// What the policy-map machines ask of the machine that owns them: whether a
// service policy stands for a key, the service policies of a policy-map
// rebuilding their status after a commit, and the counter poller's reset
// and shadow refresh of a policy-map's counters. The owner clears nothing:
// it outlives every policy-map machine.
#include "model/Qos/Enums.h"
#include "model/Qos/ServicePolicyKey.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class PolicyMapHost {
public:
   virtual bool hasServicePolicy(Qos::ServicePolicyKey const& key) const = 0;
   // Every service policy of the map type and policy-map name, whatever its
   // direction, rebuilds its status from the policy-map status.
   virtual void updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) = 0;
   virtual void clearCounters(Qos::MapType type, Pelko::String const& pmapName) = 0;
   virtual void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) = 0;

protected:
   ~PolicyMapHost() = default;
};

}  // namespace Qos::Agent
