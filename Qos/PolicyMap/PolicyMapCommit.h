#pragma once
// The commit of a policy-map status by version: the version raised after
// the data, the service policies rebuilt, the counters reset. For a QoS
// policy-map in use as an input service policy a new version is held back
// until the ACL-slice hardware reports the current one programmed (the
// version queue).
#include "Qos/PolicyMap/CommitDecision.h"
#include "Qos/PolicyMap/PolicyMapPart.h"

namespace Qos::Agent {

class PolicyMapCommit : public PolicyMapPart {
public:
   using PolicyMapPart::PolicyMapPart;

   // The commit and its trigger.
   void handlePolicyMapConfigVersion();
   void updatePolicyMapStatusVersion();
   void updateServicePolicyVersion();
   // Whether the next commit goes through the version queue.
   bool versionQueueApplies() const;
   // The toggle "PmapVersionQueue" and the hardware's capability.
   bool versionQueueEnabled() const;
   // A held version is published at once when the queue no longer applies
   // (the input service policy or the capability went).
   void handleVersionQueueConditions();

   // The held version.
   bool hasPendingVersion() const { return held_.held; }
   Pelko::U32 pendingVersion() const { return held_.pending; }
   void pendingVersionIs(Pelko::U32 pending) { held_.pending = pending; }

private:
   void publish(Qos::PolicyMapStatus& status, CommitDecision const& decision);

   HeldVersion held_;
};

}  // namespace Qos::Agent
