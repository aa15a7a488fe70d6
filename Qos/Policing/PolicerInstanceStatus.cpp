/*
 * Applies one policer instance's configuration to the status and keeps the map from each profile
 * to the instances using it in step. An update makes, re-points or deletes the status, depending
 * on what is applied and whether the profile has status; deletion takes the dependent interface
 * policers first. The policing configuration, status and map must be present before a call.
 */
#include "Qos/Policing/PolicerInstanceStatus.h"

#include <vector>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingStatusWriters.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

using InterfacePolicing::PolicerType;
using IntfPolicerKeys::dirs;

void PolicerInstanceStatus::updatePolicerInstanceStatus(Name const& name, Qos::UniqueId uniqueId) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::updatePolicerInstanceStatusPolicerInstance Name: {}, "
            "uniqueId: {}",
            name, uniqueIdStr(uniqueId));
   auto const& in = w_.task.inputs();
   auto const configured = in.policingConfig->policerInstance(name);
   // The request carries the uniqueId it was made for; if the configuration has moved on or
   // dropped the name, it is ignored.
   if (!configured || !(configured->uniqueId() == uniqueId)) return;
   auto const applied = in.policingStatus->policerInstance(name);
   Name const profile = configured->profileName();
   bool const profileApplied = in.policingStatus->profile(profile) != nullptr;
   if (!applied) {
      if (!profileApplied) return;
      in.policerMap->profileToPolicerInstanceMapIs(profile)->policerInstanceMapIs(name);
      copyPolicerInstanceConfigToStatus(name);
      // The instance's status has to exist by now, because an interface policer gets status only
      // when the policers it names have it. A user without a configuration entry under its key is
      // skipped.
      for (auto const dir : dirs)
         for (auto const& key : w_.users.groupUsers(dir, name))
            if (auto const entry = IntfPolicerKeys::entryOf(*in.policingConfig, dir, key))
               w_.intfPolicers.addOrRemoveIntfPolicerStatus(key, dir, entry->uniqueId(), true);
      return;
   }
   if (applied->uniqueId() == uniqueId) return;
   if (!profileApplied) return deletePolicerInstanceStatus(name);
   // Needs the old profile name, which the copy below overwrites. Moving from profile "gold" to
   // "silver" takes the instance out of gold's set, adds it to silver's, and only then changes
   // profileName.
   leave(applied->profileName(), name);
   in.policerMap->profileToPolicerInstanceMapIs(profile)->policerInstanceMapIs(name);
   copyPolicerInstanceConfigToStatus(name);
}

void PolicerInstanceStatus::copyPolicerInstanceConfigToStatus(Name const& name) {
   TRACE_AT(
       w_.task.tracer(), 8,
       "QosInterfacePolicingCodefSm::copyPolicerInstanceConfigToStatusPolicerInstance Name: {}",
       name);
   auto const& in = w_.task.inputs();
   auto const configured = in.policingConfig->policerInstance(name);
   auto const applied = in.policingStatus->policerInstanceIs(name);
   applied->profileNameIs(configured->profileName());
   applied->uniqueIdIs(configured->uniqueId());
}

void PolicerInstanceStatus::deletePolicerInstanceStatus(Name const& name) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::deletePolicerInstanceStatusPolicerInstance Name: {}",
            name);
   auto const& in = w_.task.inputs();
   auto const applied = in.policingStatus->policerInstance(name);
   if (!applied) return;
   w_.intfPolicers.removeUsers(PolicerType::policerInstancePolicer_, name);
   leave(applied->profileName(), name);
   in.policingStatus->policerInstanceDel(name);
}

void PolicerInstanceStatus::leave(Name const& profile, Name const& name) {
   auto& map = *w_.task.inputs().policerMap;
   auto const users = map.profileToPolicerInstanceMap(profile);
   if (!users) return;
   users->policerInstanceMapDel(name);
   // An empty set goes together with its profile's map entry: of two instances, the first to leave
   // keeps the entry and the second removes it.
   if (users->policerInstanceMapSize() == 0) map.profileToPolicerInstanceMapDel(profile);
}

}  // namespace Qos::Agent
