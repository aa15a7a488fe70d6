/*
 * Keeps a follower for each class-map that a policy-map's class actions use and that has a status,
 * together with its counter entries and enabled flag in the policy-map status. Class-map status
 * changes and class action changes meet in updatePolicyClassSm, which compares what toFollow finds
 * with the follower held in sms_, then adds, rebinds or removes. A removal that asks for a commit
 * is queued in leaving_ when there is a scheduler, and leaveClasses finishes it from the task;
 * other removals go at once through classLeaves.
 */
#include "Qos/PolicyMap/PolicyMapClassMaps.h"

#include <utility>
#include <vector>

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Run this after the followers are made: a name without a follower counts as stale, so an earlier
// call would delete the entries of classes in use.
void PolicyMapClassMaps::removeStaleClassMaps(Qos::PolicyMapStatus& status) {
   std::vector<Pelko::String> stale;
   status.cmapEnabledForEach([&](Pelko::String const& name, bool) {
      if (!sms_.find(name)) stale.push_back(name);
   });
   // Deleting waits until the walk is over, so the collection does not change while it is
   // iterated.
   for (auto const& name : stale) countersDel(status, name);
}

void PolicyMapClassMaps::countersDel(Qos::PolicyMapStatus& status,
                                     Pelko::String const& cmapName) const {
   status.cmapCountersDel({cmapName, Qos::Direction::directionInput_});
   // A control-plane policy-map has the input entry only, matching what updatePolicyClassSm adds.
   if (mapType() != Qos::mapControlPlane_)
      status.cmapCountersDel({cmapName, Qos::Direction::directionOutput_});
   status.cmapEnabledDel(cmapName);
}

void PolicyMapClassMaps::release() {
   // The task was made with a pointer to this object, so it is detached along with the followers.
   if (leaveTask_) leaveTask_->ownerIs(nullptr);
   sms_.delAll();
}

void PolicyMapClassMaps::handleClassMapStatus(Pelko::String const& cmapName) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassMapStatus ( {} )", prefix(), cmapName);
   policyMapTracer().record(
       8, "void Qos::Agent::PolicyMapConfigSm::handleClassMapStatus(Pelko::String const&)");
   updatePolicyClassSm(cmapName, true);
}

Pelko::Ptr<Qos::ClassMapStatus const> PolicyMapClassMaps::toFollow(
    Pelko::String const& cmapName) const {
   // A class action that went gives null even while the class-map still has a status, so both
   // kinds of removal take the same path in updatePolicyClassSm.
   if (!pmapConfig() || !pmapConfig()->classAction(cmapName)) return nullptr;
   // Without a class-map type status no class-map is followed.
   return owner_.cmapTypeStatus() ? owner_.cmapTypeStatus()->cmap(cmapName) : nullptr;
}

void PolicyMapClassMaps::updatePolicyClassSm(Pelko::String const& cmapName, bool commit) {
   TRACE_AT(policyMapTracer(), 8, "{}updatePolicyClassSm ( {},{} ) ", prefix(), cmapName, commit);
   policyMapTracer().record(
       8, "void Qos::Agent::PolicyMapConfigSm::updatePolicyClassSm(Pelko::String const&, bool)");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   Pelko::Ptr<Qos::ClassMapStatus const> const cmapStatus = toFollow(cmapName);
   PolicyMapClassSm* const follower = sms_.find(cmapName);
   if (cmapStatus) {
      if (!follower) {
         sms_.is(cmapName, cmapStatus, zombie(),
                 [&] { return Pelko::make<PolicyMapClassSm>(cmapStatus, &owner_); })
             ->handleInitialized();
         status->cmapCountersIs({cmapName, Qos::Direction::directionInput_});
         if (mapType() != Qos::mapControlPlane_)
            status->cmapCountersIs({cmapName, Qos::Direction::directionOutput_});
         status->cmapEnabledIs(cmapName, true);
      } else if (follower->followed() != cmapStatus) {
         // Replaced under the same name: the new object is what counts.
         follower->notifierIs(cmapStatus);
         // handleClassAction passes false here, as the configuration's own version brings the
         // commit.
         if (commit) commit_.updatePolicyMapStatusVersion();
      }
      return;
   }
   if (!follower) return;
   // With commit false, the removal is immediate even when there is a scheduler.
   if (commit && env().scheduler) return classLeavesAfterChange(cmapName);
   classLeaves(cmapName, commit);
}

void PolicyMapClassMaps::classLeavesAfterChange(Pelko::String const& cmapName) {
   leaving_.push_back(cmapName);
   if (!leaveTask_) leaveTask_ = Pelko::make<LeaveTask>(env().scheduler, this, "Classes leave");
   leaveTask_->scheduleTask();
}

void PolicyMapClassMaps::leaveClasses() {
   // Emptying leaving_ first means that a name queued during the loop goes into a fresh list and
   // waits for the next run.
   auto const names = std::exchange(leaving_, {});
   if (zombie() || !initialized()) return;
   bool committed = false;
   for (auto const& cmapName : names) {
      // With a, b, a queued, a leaves with the commit, b leaves without one, and the second a is
      // skipped because its follower is gone.
      if (!sms_.find(cmapName) || toFollow(cmapName)) continue;
      classLeaves(cmapName, !committed);
      committed = true;
   }
}

// The caller must have checked that a follower exists, since it is used here without a test. The
// commit in doPrepareToDie comes before the deletions, so it still sees the class's entries.
void PolicyMapClassMaps::classLeaves(Pelko::String const& cmapName, bool commit) {
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   Pelko::Ptr<PolicyMapClassSm> const leaving(sms_.find(cmapName));
   leaving->doPrepareToDie(commit);
   sms_.del(cmapName);
   countersDel(*status, cmapName);
}

}  // namespace Qos::Agent
