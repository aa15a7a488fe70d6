#pragma once
// What the policy-map machines ask of the service policies (ServicePolicies
// answers): a policy-map's change reaches the service policies that use it.
#include "model/Qos/Enums.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class ServicePolicyUpdates {
public:
   // A policy-map commit: every service policy of that map type and
   // policy-map, whatever its direction, rebuilds its status.
   virtual void updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) = 0;
   // A policy-map's drop-precedence action came, went or changed: each of
   // its service policies decides again whether it is listed as yellow.
   virtual void updateServicePolicyDP1Status(Qos::MapType type, Pelko::String const& pmapName) = 0;

protected:
   ~ServicePolicyUpdates() = default;
};

}  // namespace Qos::Agent
