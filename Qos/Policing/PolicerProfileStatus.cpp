/*
 * Applies a policer profile to the status and carries the change to whatever names the profile. An
 * update copies the values and, only when the profile had no status before, walks the index of
 * configured users and hands each one to the sibling writer for its kind. A deletion works from
 * the recorded status and the reverse maps instead, and takes the users down before the profile's
 * own entry. The siblings, the index and the inputs are reached through the shared writers object,
 * and the three inputs must be present before either handler is called.
 */
#include "Qos/Policing/PolicerProfileStatus.h"

#include <utility>
#include <vector>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingStatusWriters.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "model/Qos/PolicerRates.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

using InterfacePolicing::PolicerType;
using IntfPolicerKeys::dirs;

void PolicerProfileStatus::updateProfileStatus(Name const& name, Qos::UniqueId uniqueId) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::updateProfileStatus Profile Name: {}, uniqueId: {}", name,
            uniqueIdStr(uniqueId));
   auto const& in = w_.task.inputs();
   auto const configured = in.policingConfig->profile(name);
   if (!configured || !(configured->uniqueId() == uniqueId)) return;
   // Read before the copy, because the copy gives the profile its status and the lookup would then
   // find an entry every time.
   bool const had = in.policingStatus->profile(name) != nullptr;
   copyProfileConfigToStatus(name);
   if (had) return;
   // An interface policer waiting for an instance of this profile as well
   // gets its status from that instance's own creation cascade.
   for (auto const dir : dirs)
      for (auto const& key : w_.users.dedicatedUsers(dir, name))
         if (auto const entry = IntfPolicerKeys::entryOf(*in.policingConfig, dir, key))
            w_.intfPolicers.addOrRemoveIntfPolicerStatus(key, dir, entry->uniqueId(), true);
   // Each user is passed the stamp of its own configuration entry, since this call's uniqueId
   // belongs to the profile. A user whose entry is gone is skipped.
   for (auto const& instance : w_.users.instancesOf(name))
      if (auto const entry = in.policingConfig->policerInstance(instance))
         w_.instances.updatePolicerInstanceStatus(instance, entry->uniqueId());
   if (!w_.groups.enabled()) return;
   // Only the group of each pair is used: a group is updated as a whole, not priority by priority.
   for (auto const& [group, priority] : w_.users.groupPrioritiesOf(name))
      if (auto const entry = in.policingConfig->priorityGroupInstance(group))
         w_.groups.updatePriorityGroupInstanceStatus(group, entry->uniqueId());
}

void PolicerProfileStatus::copyProfileConfigToStatus(Name const& name) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::copyProfileConfigToStatusProfile Name: {}", name);
   auto const& in = w_.task.inputs();
   // The profile must be configured, as the entry is used without a test; updateProfileStatus
   // checks this first.
   auto const configured = in.policingConfig->profile(name);
   auto const from = configured->profileConfig();
   auto const applied = in.policingStatus->profileIs(name);
   auto const to = applied->profileConfigIs();
   if (from) Qos::copyPolicerRates(*from, *to, w_.groups.enabled());
   // The stamp goes last, so it is written only once the rates it stands for are in place. An
   // entry without a profileConfig gets the stamp with no rates copied.
   applied->uniqueIdIs(configured->uniqueId());
}

// What the status recorded decides, not the configuration; every user is
// taken first, then acted on, so that the removals do not disturb a walk.
void PolicerProfileStatus::deleteProfileStatus(Name const& name) {
   TRACE_AT(w_.task.tracer(), 8, "QosInterfacePolicingCodefSm::deleteProfileStatusProfile Name: {}",
            name);
   auto const& in = w_.task.inputs();
   if (!in.policingStatus->profile(name)) return;
   std::vector<Name> instances;
   if (auto const users = in.policerMap->profileToPolicerInstanceMap(name))
      users->policerInstanceMapForEach([&](Name const& i) { instances.push_back(i); });
   for (auto const& instance : instances) {
      auto const applied = in.policingStatus->policerInstance(instance);
      // The status is read again for each name: an instance the map lists here but whose status
      // names another profile is left alone.
      if (applied && applied->profileName() == name)
         w_.instances.deletePolicerInstanceStatus(instance);
   }
   // Whatever the priority-group toggle: no priority is left naming a
   // profile without status.
   std::vector<std::pair<Name, Qos::ProfilePriority>> priorities;
   if (auto const users = in.policerMap->profileToPriorityGroupInstanceMap(name))
      users->priorityGroupInstanceMapForEach([&](Name const& group, auto const& entry) {
         entry->priorityForEach(
             [&](Qos::ProfilePriority const& p) { priorities.emplace_back(group, p); });
      });
   // The group is looked up again for each pair, since removing one priority may change what the
   // next lookup finds.
   for (auto const& [group, priority] : priorities) {
      auto const applied = in.policingStatus->priorityGroupInstance(group);
      auto const* profile = applied ? applied->profile(priority) : nullptr;
      if (profile && *profile == name)
         w_.groups.deletePriorityFromPriorityGroupInstanceStatus(group, priority);
   }
   w_.intfPolicers.removeUsers(PolicerType::profilePolicer_, name);
   // Last, so that every removal above runs while the profile still has its entry.
   in.policingStatus->profileDel(name);
}

}  // namespace Qos::Agent
