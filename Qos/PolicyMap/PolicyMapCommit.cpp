// The commit of a policy-map status by version, with the version queue that
// holds a new version back until the hardware has programmed the current
// one.
#include "Qos/PolicyMap/PolicyMapCommit.h"

#include <fmt/core.h>

#include "Qos/PolicyMap/AclSliceHwLookup.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void PolicyMapCommit::handlePolicyMapConfigVersion() {
   TRACE_AT(policyMapTracer(), 8, "{}handlePolicyMapConfigVersion", prefix());
   policyMapTracer().record(8,
                            "void Qos::Agent::PolicyMapConfigSm::handlePolicyMapConfigVersion()");
   updatePolicyMapStatusVersion();
}

bool PolicyMapCommit::versionQueueEnabled() const {
   // An absent global ACL hardware status announces nothing.
   return Toggle::getToggleState("PmapVersionQueue") && env().aclHwStatus &&
          env().aclHwStatus->pmapVersionQueueSupported();
}

// A status still at version 0 has no earlier version for the hardware to confirm, so its first
// commit does not wait. Other map types, and policy-maps not in use on input, are not queued
// either.
bool PolicyMapCommit::versionQueueApplies() const {
   auto const status = pmapStatus();
   return status && status->version() != 0 && mapType() == Qos::mapQos_ && versionQueueEnabled() &&
          env().host &&
          env().host->hasServicePolicy({Qos::mapQos_, Qos::Direction::directionInput_, pmapName()});
}

void PolicyMapCommit::handleVersionQueueConditions() {
   // Nothing happens while no version is held or while the queue still applies; in the second case
   // the held version keeps waiting for the hardware.
   if (!held_.held || versionQueueApplies()) return;
   TRACE_AT(policyMapTracer(), 8, "{}handleVersionQueueConditions releasing {}", prefix(),
            held_.pending);
   // The queue no longer applies, so this commit does not look up a hardware version.
   updatePolicyMapStatusVersion();
}

// Decides between publishing and holding. The mirrored data is already in the status by now, so a
// hold delays only the version and the steps in publish.
void PolicyMapCommit::updatePolicyMapStatusVersion() {
   TRACE_AT(policyMapTracer(), 8, "{}updatePolicyMapStatusVersion", prefix());
   policyMapTracer().record(8,
                            "void Qos::Agent::PolicyMapConfigSm::updatePolicyMapStatusVersion()");
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   bool const queued = versionQueueApplies();
   // Stays empty when the queue does not apply, or when the hardware entry is missing or not
   // valid, which differs from a reported version of 0.
   std::optional<Pelko::U32> acked;
   if (queued) {
      auto const entry = getAclSliceHwPmapStatus(
          env().aclSliceHwStatusDir, mapType(),
          Qos::PolicyMapHwStatusKey{Qos::Direction::directionInput_, pmapName()});
      if (entry && entry->valid()) acked = entry->version();
   }
   CommitDecision const decision = decideCommit(status->version(), held_, queued, acked);
   // Stored before the early return below, or a version held now would be forgotten by the next
   // commit.
   held_ = decision.after;
   if (!decision.publish) {
      TRACE_AT(policyMapTracer(), 8, "{}updatePolicyMapStatusVersion Pending Version {}", prefix(),
               held_.pending);
      return;
   }
   if (decision.fromPending)
      TRACE_AT(policyMapTracer(), 8, "{}updatePolicyMapStatusVersion ( version from pending: {} ) ",
               prefix(), decision.version);
   publish(*status, decision);
}

// The data is in place: the version first, then the change-in-progress
// flag around what the service policies rebuild, the identity last.
void PolicyMapCommit::publish(Qos::PolicyMapStatus& status, CommitDecision const& decision) {
   status.versionIs(decision.version);
   status.cfgChangeIs(true);
   // Without a configuration, the status gets a default identity here and is marked as not shared
   // below.
   Qos::UniqueId const configId = pmapConfig() ? pmapConfig()->uniqueId() : Qos::UniqueId();
   TRACE_AT(policyMapTracer(), 8,
            "{}updatePolicyMapStatusVersion ( version: {}, status uniqueId: {}, config uniqueId: "
            "{} ) ",
            prefix(), status.version(), status.uniqueId(), configId);
   status.sharedIs(pmapConfig() && pmapConfig()->shared());
   // Runs between setting and clearing cfgChange, and after the version and shared flag are
   // written, so the service policies rebuild from the new values.
   updateServicePolicyVersion();
   status.cfgChangeIs(false);
   status.uniqueIdIs(configId);
   auto* const poller = env().counters();
   // Counters are optional; the status is fully published by this point, so returning here skips
   // only the counter work.
   if (!poller) return;
   // For these two map types the counters are cleared before the hardware shadow is updated; other
   // types only update the shadow.
   if (mapType() == Qos::mapQos_ || mapType() == Qos::mapPdp_)
      poller->clearCounters(mapType(), pmapName());
   poller->updateHwShadow(mapType(), pmapName());
}

void PolicyMapCommit::updateServicePolicyVersion() {
   TRACE_AT(policyMapTracer(), 8, "{}updateServicePolicyVersion", prefix());
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::updateServicePolicyVersion()");
   if (env().servicePolicies)
      env().servicePolicies->updateServicePolicyVersion(mapType(), pmapName());
}

}  // namespace Qos::Agent
