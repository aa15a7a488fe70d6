/*
 * Applies interface-policer requests to the policing status and keeps the reverse map, from
 * profile or policer instance to the keys using it, in step. An update checks that the key still
 * applies under the current LAG membership, clears an older version, registers the key with the
 * policers it names, then copies the configuration entry. A deletion undoes both the registration
 * and the entry. Both sides must change together, because removeUsers finds the entries to remove
 * through the reverse map.
 */
#include "Qos/Policing/IntfPolicerStatus.h"

#include <vector>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingOwner.h"
#include "Qos/Policing/PolicingStatusWriters.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Kiv/System.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using namespace IntfPolicerKeys;
using InterfacePolicing::PolicerName;
using InterfacePolicing::PolicerType;

// The status keys of one direction in a reverse-map entry.
template <class Users>
void usersIs(Users& users, Dir dir, Qos::IntfPairKey const& key, bool in) {
   if (in)
      users.intfMapIs(dir, key);
   else
      users.intfMapDel(dir, key);
}

// A reverse-map entry is shared by the three directions, so it may go only when none of them has a
// key left.
template <class Users>
bool noUsers(Users const& users) {
   return users.intfMapSize() == 0 && users.intfMapOutputSize() == 0 && users.intfMapCpuSize() == 0;
}

Pelko::Ptr<Qos::IntfPolicerInfoStatus> statusEntryIs(Qos::PolicingStatus& status, Dir dir,
                                                     Qos::IntfPairKey const& key) {
   return status.intfPolicerIs(dir, key);
}

void statusEntryDel(Qos::PolicingStatus& status, Dir dir, Qos::IntfPairKey const& key) {
   status.intfPolicerDel(dir, key);
}

Pelko::WorkCount keysVisitedCount(
    "Qos::Agent::QosInterfacePolicingCodefSm interface policers visited");

}  // namespace

Pelko::WorkCount const& IntfPolicerStatus::keysVisited() {
   return keysVisitedCount;
}

// Read straight from the LAG input. A missing input, an unknown port and a port without a LAG all
// give the empty id.
Plexa::IntfId IntfPolicerStatus::lagOf(Plexa::IntfId const& port) const {
   auto const& lagInput = w_.task.inputs().lagInputConfig;
   auto const entry = lagInput ? lagInput->phyIntf(port) : nullptr;
   auto const lag = entry ? entry->lag() : nullptr;
   return lag ? lag->intfId() : Plexa::IntfId();
}

std::vector<Plexa::IntfId> IntfPolicerStatus::portsOf(Plexa::IntfId const& lag) const {
   auto const& in = w_.task.inputs();
   std::vector<Plexa::IntfId> ports;
   if (in.owner) {
      ports = in.owner->lagPorts(lag);
      // With an owner only the ports returned are counted; the scan below counts every port it
      // looks at, member or not.
      keysVisitedCount.add(ports.size());
   } else if (in.lagInputConfig) {
      in.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const& entry) {
         keysVisitedCount.add();
         if (entry->lag() && entry->lag()->intfId() == lag) ports.push_back(port);
      });
   }
   return ports;
}

// Decides by the membership of this moment. (port1, empty) applies while port1 is in no LAG;
// (port1, lag5.10) applies while port1 is in lag5 and LAG policers are not aggregated; (empty,
// lag5) applies only under aggregation.
bool IntfPolicerStatus::applies(Qos::IntfPairKey const& key) const {
   bool const aggregate = w_.task.inputs().aggregateLag;
   switch (formOf(key)) {
      case Form::portKey:
         return lagOf(ownerOf(key.memberIntf)).empty();
      case Form::memberKey:
         return !aggregate && lagOf(key.memberIntf) == ownerOf(key.lagIntf);
      case Form::lagKey:
         return aggregate;
      case Form::malformed:
         break;
   }
   return false;
}

void IntfPolicerStatus::updateIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir,
                                                Qos::UniqueId uniqueId) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::updateIntfPolicerStatus{}, uniqueId: {}",
            intfPairKeyStr(key), uniqueIdStr(uniqueId));
   keysVisitedCount.add();
   if (!handled(dir)) return;
   auto const& in = w_.task.inputs();
   auto const entry = entryOf(*in.policingConfig, dir, configKeyOf(key));
   if (!entry) return;
   auto const applied = entryOf(*in.policingStatus, dir, key);
   // The port may have joined or left a LAG since the request was made, so an entry that no longer
   // applies is removed instead of updated.
   if (!applies(key)) {
      if (applied) deleteIntfPolicerStatus(key, dir);
      return;
   }
   if (applied) {
      // The same version is already applied, so a repeated request changes nothing.
      if (applied->uniqueId() == uniqueId) return;
      // The old entry is deleted, not overwritten, so that its reverse-map users go too. If the
      // policer moves from profile A to profile B, the key would otherwise stay listed under A.
      deleteIntfPolicerStatus(key, dir);
   }
   PolicerName const dedicated = policerNameOf(*entry, PolicerType::profilePolicer_);
   PolicerName const group = policerNameOf(*entry, PolicerType::policerInstancePolicer_);
   // Both names are checked before either reverse map is written, so a missing profile or instance
   // leaves no half-made registration. An older version has already been removed by then, and the
   // key is left without an entry.
   if (!dedicated.empty() && !in.policingStatus->profile(dedicated)) return;
   if (!group.empty() && !in.policingStatus->policerInstance(group)) return;
   if (!dedicated.empty()) usersIs(*in.policerMap->profileToIntfMapIs(dedicated), dir, key, true);
   if (!group.empty()) usersIs(*in.policerMap->policerInstanceToIntfMapIs(group), dir, key, true);
   copyIntfPolicerConfigToStatus(key, dir);
}

// The caller must have found the configuration entry and cleared any old status entry: the first
// is dereferenced unchecked, and empty names are skipped, so an old name would survive.
void IntfPolicerStatus::copyIntfPolicerConfigToStatus(Qos::IntfPairKey const& key, Dir dir) {
   TRACE_AT(w_.task.tracer(), 8, "QosInterfacePolicingCodefSm::copyIntfPolicerConfigToStatus{}",
            intfPairKeyStr(key));
   auto const& in = w_.task.inputs();
   auto const entry = entryOf(*in.policingConfig, dir, configKeyOf(key));
   auto const applied = statusEntryIs(*in.policingStatus, dir, key);
   for (PolicerType const type :
        {PolicerType::profilePolicer_, PolicerType::policerInstancePolicer_})
      if (PolicerName const name = policerNameOf(*entry, type); !name.empty())
         applied->policerNameIs(type, name);
   applied->counterIs("counter");
   // Taken from the configuration entry, not from the request: if the request carried 7 and the
   // entry is now at 8, the status records 8, matching the names just copied.
   applied->uniqueIdIs(entry->uniqueId());
}

void IntfPolicerStatus::deleteIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir) {
   TRACE_AT(w_.task.tracer(), 8, "QosInterfacePolicingCodefSm::deleteIntfPolicerStatus{}",
            intfPairKeyStr(key));
   keysVisitedCount.add();
   if (!handled(dir)) return;
   auto const& in = w_.task.inputs();
   auto const applied = entryOf(*in.policingStatus, dir, key);
   if (!applied) return;
   // The names are read from the status entry because the configuration may already name other
   // policers or be gone; the users to remove are those registered when this entry was applied.
   PolicerName const dedicated = policerNameOf(*applied, PolicerType::profilePolicer_);
   PolicerName const group = policerNameOf(*applied, PolicerType::policerInstancePolicer_);
   if (auto const users = in.policerMap->profileToIntfMap(dedicated)) {
      usersIs(*users, dir, key, false);
      if (noUsers(*users)) in.policerMap->profileToIntfMapDel(dedicated);
   }
   if (auto const users = in.policerMap->policerInstanceToIntfMap(group)) {
      usersIs(*users, dir, key, false);
      if (noUsers(*users)) in.policerMap->policerInstanceToIntfMapDel(group);
   }
   statusEntryDel(*in.policingStatus, dir, key);
}

// Removes every interface policer that uses a profile or instance, in all three directions.
void IntfPolicerStatus::removeUsers(PolicerType type, PolicerName const& name) {
   auto const& in = w_.task.inputs();
   // Reaches only the trace, since a removal compares no versions.
   Qos::UniqueId const now(Kiv::System::currentTime());
   for (auto const dir : dirs) {
      // The keys are collected first because each deletion takes its key out of the very map entry
      // being walked, and the last one removes that entry.
      std::vector<Qos::IntfPairKey> keys;
      auto const take = [&](Qos::IntfPairKey const& k) { keys.push_back(k); };
      if (type == PolicerType::profilePolicer_)
         forEachUser(in.policerMap->profileToIntfMap(name), dir, take);
      else
         forEachUser(in.policerMap->policerInstanceToIntfMap(name), dir, take);
      for (auto const& key : keys) {
         auto const user = entryOf(*in.policingStatus, dir, key);
         // Only an entry that still names this policer is removed.
         if (user && policerNameOf(*user, type) == name)
            addOrRemoveIntfPolicerStatus(key, dir, now, false);
      }
   }
}

void IntfPolicerStatus::addOrRemoveIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir,
                                                     Qos::UniqueId uniqueId, bool add) {
   TRACE_AT(w_.task.tracer(), 8,
            "QosInterfacePolicingCodefSm::addOrRemoveIntfPolicerStatus{}, uniqueId: {},add: {}",
            intfPairKeyStr(key), uniqueIdStr(uniqueId), add ? 1 : 0);
   auto const act = [&](Qos::IntfPairKey const& k) {
      if (add)
         updateIntfPolicerStatus(k, dir, uniqueId);
      else
         deleteIntfPolicerStatus(k, dir);
   };
   auto const& in = w_.task.inputs();
   // A key with a member half, or any key under aggregation, stands for a single status entry.
   // Otherwise a LAG key is spread over the parent LAG's ports: with port1 and port2 in lag5,
   // (empty, lag5.10) acts on (port1, lag5.10) and (port2, lag5.10).
   if (!key.memberIntf.empty() || in.aggregateLag) return act(key);
   for (Plexa::IntfId const& port : portsOf(ownerOf(key.lagIntf)))
      act(Qos::IntfPairKey(port, key.lagIntf));
}

}  // namespace Qos::Agent
