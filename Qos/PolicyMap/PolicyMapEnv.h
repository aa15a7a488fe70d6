#pragma once
// What every machine of the policy-map subsystem is made with besides its
// own followed entity: the owner it asks, the service policies and the
// counter poller it calls, the QoS ACL configuration, the status it writes
// and the hardware status it reads.
#include "Qos/ClassMap/ServicePolicyUpdates.h"
#include "Qos/Counters/PolicyMapCounters.h"
#include "Qos/PolicyMap/PolicyMapHost.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"

namespace Runa {
class TaskScheduler;
}

namespace Qos::Agent {

struct PolicyMapEnv {
   PolicyMapHost* host = nullptr;
   // Every service policy of a policy-map rebuilds its status after a
   // commit and re-evaluates its drop-precedence status after a class's
   // drop-precedence action changed.
   ServicePolicyUpdates* servicePolicies = nullptr;
   // The counter poller's reset and shadow refresh of a policy-map's
   // counters.
   PolicyMapCountersHandle const* policyMapCounters = nullptr;
   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig;
   Pelko::Ptr<Qos::Status> status;
   // "qos/hardware/acl/status/global": the version-queue capability.
   Pelko::Ptr<Qos::AclHwStatus const> aclHwStatus;
   // "qos/hardware/acl/status/slice": what each ACL slice has programmed.
   Pelko::Ptr<Kiv::Dir const> aclSliceHwStatusDir;
   // The agent's task scheduler (the platform keeps it longer than the
   // agent): the policer change notifications of a change run after it.
   // Without one they run at once.
   Runa::TaskScheduler* scheduler = nullptr;

   // Null while there is no counter poller.
   PolicyMapCounters* counters() const {
      return policyMapCounters ? policyMapCounters->get() : nullptr;
   }

   friend bool operator==(PolicyMapEnv const&, PolicyMapEnv const&) = default;
};

}  // namespace Qos::Agent
