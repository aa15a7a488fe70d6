/*
 * Brings the reverse maps into line with the policing status in two passes. The first walks the
 * status once and builds a local picture of which user belongs under which policer. The second
 * compares each map with that picture and writes only the differences, going down level by level
 * where a map is nested. The comparison lives in generic helpers, and the callers supply lambdas
 * for the accessors of each map. Every helper returns its number of changes, and these add up to
 * the result.
 */
#include "Qos/Policing/PolicingReverseMaps.h"

#include <array>
#include <map>
#include <set>
#include <vector>

#include "Qos/Policing/IntfPolicerKeys.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::Agent {

namespace {

using InterfacePolicing::PolicerName;
using InterfacePolicing::PolicerType;
using IntfPolicerKeys::Dir;
using IntfPolicerKeys::dirs;
using Keys = std::set<Qos::IntfPairKey>;
// The status keys naming a policer, by direction.
using IntfUsers = std::array<Keys, 3>;
using Priorities = std::set<Qos::ProfilePriority>;

// What the status names, as the maps should list it.
struct Wanted {
   // The array index is the position in dirs. settleIntfUsers relies on it: 0 goes to intfMap, 1
   // to intfMapOutput and 2 to intfMapCpu.
   std::map<PolicerName, IntfUsers> profileToIntf;
   std::map<PolicerName, IntfUsers> instanceToIntf;
   std::map<PolicerName, std::set<PolicerName>> profileToInstance;
   // Profile, then group, then priorities: the reverse of the status, where a group holds a
   // profile for each priority.
   std::map<PolicerName, std::map<PolicerName, Priorities>> profileToGroup;
};

Wanted wantedOf(Qos::PolicingStatus const& status) {
   Wanted w;
   for (std::size_t d = 0; d < std::size(dirs); ++d)
      IntfPolicerKeys::forEachOf(
          status, dirs[d], [&](Qos::IntfPairKey const& key, auto const& entry) {
             if (auto const name =
                     IntfPolicerKeys::policerNameOf(*entry, PolicerType::profilePolicer_);
                 !name.empty())
                w.profileToIntf[name][d].insert(key);
             if (auto const name =
                     IntfPolicerKeys::policerNameOf(*entry, PolicerType::policerInstancePolicer_);
                 !name.empty())
                w.instanceToIntf[name][d].insert(key);
          });
   status.policerInstanceForEach([&](PolicerName const& name, auto const& entry) {
      // Filed under the profile the instance names, without asking whether that profile has status
      // itself.
      w.profileToInstance[entry->profileName()].insert(name);
   });
   status.priorityGroupInstanceForEach([&](PolicerName const& group, auto const& entry) {
      entry->profileForEach([&](Qos::ProfilePriority const& p, PolicerName const& profile) {
         // A group g with profile A at priorities p1 and p2 and profile B at p3 gives A the entry
         // g with p1 and p2, and B the entry g with p3.
         w.profileToGroup[profile][group].insert(p);
      });
   });
   return w;
}

// One set of the map made `wanted`; the elements changed.
template <class T, class Add, class Del>
std::size_t settleSet(Kiv::SetColl<T> const& current, std::set<T> const& wanted, Add&& add,
                      Del&& del) {
   // Collected first and deleted after the walk, so the set is not changed while it is being
   // iterated.
   std::vector<T> extra;
   current.forEach([&](T const& k) {
      if (!wanted.contains(k)) extra.push_back(k);
   });
   for (T const& k : extra) del(k);
   std::size_t changed = extra.size();
   for (T const& k : wanted)
      if (!current.contains(k)) {
         add(k);
         ++changed;
      }
   // With a and b present and b and c wanted, a is deleted, c is added, b is not touched, and the
   // result is 2.
   return changed;
}

// A map of keyed entries made `wanted`: an entry not wanted removed whole,
// a wanted one made when missing and its content settled by `content`.
template <class Name, class Value, class ForEach, class Make, class Del, class Content>
std::size_t settleEntries(std::map<Name, Value> const& wanted, ForEach&& forEach, Make&& make,
                          Del&& del, Content&& content) {
   std::vector<Name> extra;
   forEach([&](Name const& name, auto const&) {
      if (!wanted.contains(name)) extra.push_back(name);
   });
   // An entry removed whole counts as one change, however many elements it held. A newly made
   // entry is not counted itself, only what content adds to it.
   std::size_t changed = extra.size();
   for (Name const& name : extra) del(name);
   // make runs for entries that exist already as well, and its result is what content then
   // compares with the wanted value.
   for (auto const& [name, value] : wanted) changed += content(*make(name), value);
   return changed;
}

// A template because the users entries of profiles and of instances are both settled here. The
// three sets are independent, so the order in which the sum evaluates its operands does not
// matter.
template <class Users>
std::size_t settleIntfUsers(Users& users, IntfUsers const& wanted) {
   using K = Qos::IntfPairKey;
   return settleSet(
              users.intfMap(), wanted[0], [&](K const& k) { users.intfMapIs(k); },
              [&](K const& k) { users.intfMapDel(k); }) +
          settleSet(
              users.intfMapOutput(), wanted[1], [&](K const& k) { users.intfMapOutputIs(k); },
              [&](K const& k) { users.intfMapOutputDel(k); }) +
          settleSet(
              users.intfMapCpu(), wanted[2], [&](K const& k) { users.intfMapCpuIs(k); },
              [&](K const& k) { users.intfMapCpuDel(k); });
}

}  // namespace

std::size_t PolicingReverseMaps::settle(Qos::PolicingStatus const& status,
                                        Qos::QosPolicingMap& map) {
   // The whole picture is taken before the first write, so the four steps below do not depend on
   // each other's order.
   Wanted const w = wantedOf(status);
   std::size_t changed = 0;
   changed += settleEntries(
       w.profileToIntf, [&](auto&& fn) { map.profileToIntfMapForEach(fn); },
       [&](PolicerName const& n) { return map.profileToIntfMapIs(n); },
       [&](PolicerName const& n) { map.profileToIntfMapDel(n); },
       [](auto& users, IntfUsers const& wanted) { return settleIntfUsers(users, wanted); });
   changed += settleEntries(
       w.instanceToIntf, [&](auto&& fn) { map.policerInstanceToIntfMapForEach(fn); },
       [&](PolicerName const& n) { return map.policerInstanceToIntfMapIs(n); },
       [&](PolicerName const& n) { map.policerInstanceToIntfMapDel(n); },
       [](auto& users, IntfUsers const& wanted) { return settleIntfUsers(users, wanted); });
   changed += settleEntries(
       w.profileToInstance, [&](auto&& fn) { map.profileToPolicerInstanceMapForEach(fn); },
       [&](PolicerName const& n) { return map.profileToPolicerInstanceMapIs(n); },
       [&](PolicerName const& n) { map.profileToPolicerInstanceMapDel(n); },
       [](auto& users, std::set<PolicerName> const& wanted) {
          return settleSet(
              users.policerInstanceMap(), wanted,
              [&](PolicerName const& n) { users.policerInstanceMapIs(n); },
              [&](PolicerName const& n) { users.policerInstanceMapDel(n); });
       });
   changed += settleEntries(
       w.profileToGroup, [&](auto&& fn) { map.profileToPriorityGroupInstanceMapForEach(fn); },
       [&](PolicerName const& n) { return map.profileToPriorityGroupInstanceMapIs(n); },
       [&](PolicerName const& n) { map.profileToPriorityGroupInstanceMapDel(n); },
       [](auto& groups, std::map<PolicerName, Priorities> const& wanted) {
          // The content of a profile's entry is itself a map of entries, so the same helper runs
          // one level down. If g with p1 is wanted and the map holds g with p1 and p2 and also h,
          // then h is removed whole and p2 is removed from g, which counts 2.
          return settleEntries(
              wanted, [&](auto&& fn) { groups.priorityGroupInstanceMapForEach(fn); },
              [&](PolicerName const& n) { return groups.priorityGroupInstanceMapIs(n); },
              [&](PolicerName const& n) { groups.priorityGroupInstanceMapDel(n); },
              [](auto& priorities, Priorities const& p) {
                 return settleSet(
                     priorities.priority(), p,
                     [&](Qos::ProfilePriority const& k) { priorities.priorityIs(k); },
                     [&](Qos::ProfilePriority const& k) { priorities.priorityDel(k); });
              });
       });
   return changed;
}

}  // namespace Qos::Agent
