/*
 * Copies the configured priorities of a priority-group instance into the policing status and keeps
 * the reverse map, from profile to instance to priorities, in step. An update sets the priorities
 * whose profile has status, takes out the others, and stamps the instance's id last. In a removal
 * a priority leaves the status, then the map, and the last one takes the instance along. Status
 * and map are separate entities, so a change to one needs its counterpart in the other.
 */
#include "Qos/Policing/PriorityGroupInstanceStatus.h"

#include <vector>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/PolicingStatusWriters.h"
#include "Qos/Policing/PriorityGroupToggle.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// No method below asks this, so the check is up to the callers; a removal can thus go through
// while the toggle is off.
bool PriorityGroupInstanceStatus::enabled() {
   return togglejvdPriorityGroupPolicerEnabled();
}

void PriorityGroupInstanceStatus::updatePriorityGroupInstanceStatus(Name const& name,
                                                                    Qos::UniqueId uniqueId) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::updatePriorityGroupInstanceStatus {}, uniqueId: {}", name,
            uniqueIdStr(uniqueId));
   auto const& in = w_.task.inputs();
   auto const configured = in.policingConfig->priorityGroupInstance(name);
   // A request whose id differs from the configured entry's is ignored: with id 8 configured, a
   // request for id 7 changes nothing.
   if (!configured || !(configured->uniqueId() == uniqueId)) return;
   auto const& status = *in.policingStatus;
   if (auto const applied = status.priorityGroupInstance(name)) {
      configured->profileForEach([&](Qos::ProfilePriority const& p, Name const& profile) {
         // This return leaves only the lambda, and the walk goes on with the next priority. The
         // deletion may have taken the last priority and the instance with it, so the status is
         // looked up afresh below and may be absent.
         if (!status.profile(profile))
            return deletePriorityFromPriorityGroupInstanceStatus(name, p);
         auto const now = status.priorityGroupInstance(name);
         Name const* old = now ? now->profile(p) : nullptr;
         // The old user goes before the new one is added: with an unchanged profile, the reverse
         // order would remove the map entry just made.
         deleteProfileFromPriorityGroupInstanceMap(old ? *old : Name(), name, p);
         addProfileToPriorityGroupInstanceMap(profile, name, p);
         copyProfileInPriorityGroupInstanceConfigToStatus(name, p);
      });
      std::vector<Qos::ProfilePriority> dropped;
      if (auto const now = status.priorityGroupInstance(name))
         now->profileForEach([&](Qos::ProfilePriority const& p, Name const&) {
            if (!configured->profile(p)) dropped.push_back(p);
         });
      for (auto const p : dropped) deletePriorityFromPriorityGroupInstanceStatus(name, p);
      if (auto const now = in.policingStatus->priorityGroupInstance(name))
         now->uniqueIdIs(uniqueId);
      return;
   }
   // With priority 1 naming A and 2 naming B, and only A in the status, the new instance gets
   // priority 1 alone. With neither there, no instance is made and there is nothing to stamp.
   bool copied = false;
   configured->profileForEach([&](Qos::ProfilePriority const& p, Name const& profile) {
      if (!status.profile(profile)) return;
      addProfileToPriorityGroupInstanceMap(profile, name, p);
      copyProfileInPriorityGroupInstanceConfigToStatus(name, p);
      copied = true;
   });
   if (copied) in.policingStatus->priorityGroupInstance(name)->uniqueIdIs(uniqueId);
}

void PriorityGroupInstanceStatus::copyProfileInPriorityGroupInstanceConfigToStatus(
    Name const& name, Qos::ProfilePriority priority) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::copyProfileInPriorityGroupInstanceConfigToStatus {}, "
            "priority : {}",
            name, priority.value());
   auto const& in = w_.task.inputs();
   auto const configured = in.policingConfig->priorityGroupInstance(name);
   Name const* profile = configured ? configured->profile(priority) : nullptr;
   if (!profile) return;
   // Creates the instance on its first priority. Whether the profile has status is not checked
   // here; the update tests it before calling.
   in.policingStatus->priorityGroupInstanceIs(name)->profileIs(priority, *profile);
}

void PriorityGroupInstanceStatus::addProfileToPriorityGroupInstanceMap(
    Name const& profile, Name const& name, Qos::ProfilePriority priority) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::addProfileToPriorityGroupInstanceMap profileName: {} "
            "priorityGroupInstance: {} priority: {}",
            profile, name, priority.value());
   w_.task.inputs()
       .policerMap->profileToPriorityGroupInstanceMapIs(profile)
       ->priorityGroupInstanceMapIs(name)
       ->priorityIs(priority);
}

void PriorityGroupInstanceStatus::deleteProfileFromPriorityGroupInstanceMap(
    Name const& profile, Name const& name, Qos::ProfilePriority priority) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::deleteProfileFromPriorityGroupInstanceMap profileName: "
            "{} priorityGroupInstance: {} priority: {}",
            profile, name, priority.value());
   auto& map = *w_.task.inputs().policerMap;
   auto const users = map.profileToPriorityGroupInstanceMap(profile);
   if (!users) return;
   if (priority == Qos::ProfilePriority::invalid()) {
      users->priorityGroupInstanceMapDel(name);
   } else {
      // With priorities 1 and 2 held, removing 1 leaves 2. Removing 2 then empties the instance's
      // entry, which goes, and the profile's entry follows if that was its last instance.
      auto const priorities = users->priorityGroupInstanceMap(name);
      if (!priorities) return;
      priorities->priorityDel(priority);
      if (priorities->prioritySize() == 0) users->priorityGroupInstanceMapDel(name);
   }
   if (users->priorityGroupInstanceMapSize() == 0)
      map.profileToPriorityGroupInstanceMapDel(profile);
}

void PriorityGroupInstanceStatus::deletePriorityFromPriorityGroupInstanceStatus(
    Name const& name, Qos::ProfilePriority priority) {
   TRACE_AT(
       w_.task.tracer(), 8,
       "QosInterfacePolicingCodefSm::deletePriorityFromPriorityGroupInstanceStatus {} priority "
       ": {}",
       name, priority.value());
   auto const applied = w_.task.inputs().policingStatus->priorityGroupInstance(name);
   Name const* named = applied ? applied->profile(priority) : nullptr;
   if (!named) return;
   // Copied because the pointer leads into the entry that profileDel is about to remove.
   Name const profile = *named;
   applied->profileDel(priority);
   deleteProfileFromPriorityGroupInstanceMap(profile, name, priority);
   if (applied->profileSize() == 0) deletePriorityGroupInstanceStatus(name);
}

void PriorityGroupInstanceStatus::deletePriorityGroupInstanceStatus(Name const& name) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::deletePriorityGroupInstanceStatus "
            "priorityGroupInstanceName: {}",
            name);
   auto const& in = w_.task.inputs();
   if (!in.policingStatus->priorityGroupInstance(name)) return;
   in.policingStatus->priorityGroupInstanceDel(name);
   // The status entry is gone by now, so the profiles are found through the map. They are gathered
   // first because a deletion may remove a profile's whole entry from the map being walked.
   std::vector<Name> profiles;
   in.policerMap->profileToPriorityGroupInstanceMapForEach([&](Name const& profile, auto const& e) {
      if (e->priorityGroupInstanceMap(name)) profiles.push_back(profile);
   });
   for (auto const& profile : profiles)
      deleteProfileFromPriorityGroupInstanceMap(profile, name, Qos::ProfilePriority::invalid());
}

}  // namespace Qos::Agent
