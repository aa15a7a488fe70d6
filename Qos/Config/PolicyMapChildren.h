#pragma once
// The policy-map type machines of the configuration state machine, one per
// map type, and what they ask of it: whether a service policy stands for a
// key. They are handed the service policies and the counter poller
// directly. At start-up it also settles the policy-map statuses an earlier
// run left.
#include "Qos/ClassMap/ServicePolicyUpdates.h"
#include "Qos/Config/ConfigInputs.h"
#include "Qos/PolicyMap/PolicyMapHost.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ServicePolicyKey.h"

namespace Qos::Agent {

class PolicyMapTypeConfigSm;

// The type machines are held by a forward declaration, so that the
// configuration machine's units do not rebuild with the policy-map machines.
class PolicyMapChildren : public PolicyMapHost {
public:
   PolicyMapChildren(ConfigInputs const& in, ServicePolicyUpdates& servicePolicies);
   ~PolicyMapChildren();
   PolicyMapChildren(PolicyMapChildren const&) = delete;
   PolicyMapChildren& operator=(PolicyMapChildren const&) = delete;

   // The type machines of map types 0, 1 and 2, in that order; the status
   // gets the policy-map type status of each type it lacks.
   void initPolicyMapTypes();
   // Every policy-map status with configuration leaves start-up settled
   // (not in change, the configuration's sharing flag and identity); one of
   // a built-in policy-map without configuration is only taken out of
   // change.
   void resetPmapStatus();
   // A service policy came or went: a version its policy-map holds may no
   // longer be queued.
   void handleServicePolicyConfig(Qos::ServicePolicyKey const& key);

   Pelko::Ptr<PolicyMapTypeConfigSm> pmapTypeConfigSm(Qos::MapType type) const;
   void notificationActiveIs(bool on);
   void delAll();

   bool hasServicePolicy(Qos::ServicePolicyKey const& key) const override;

private:
   ConfigInputs const& in_;
   ServicePolicyUpdates& servicePolicies_;
   KeyedChildren<Qos::MapType, PolicyMapTypeConfigSm> pmapTypeConfigSm_;
};

}  // namespace Qos::Agent
