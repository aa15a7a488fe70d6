#pragma once
// What the merges of whole collections share: the choice of one input per
// key and the walk over the interfaces the inputs configure.
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Qos/Input/InputSet.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

// Per key, the entry of the input with the greatest priority: a strictly
// greater priority displaces the one found so far, so of equal priorities
// the first input offered keeps the key, and priority 0 never wins.
template <class Key, class Entry>
class BestPerKey {
public:
   struct Winner {
      Pelko::U32 priority;
      Pelko::Ptr<Entry const> entry;
   };

   void offer(Key const& key, Pelko::U32 priority, Pelko::Ptr<Entry const> entry) {
      if (priority == 0) return;
      auto [it, fresh] = chosen_.try_emplace(key, Winner{priority, entry});
      if (!fresh && it->second.priority < priority) it->second = Winner{priority, std::move(entry)};
   }
   // In ascending key order.
   std::map<Key, Winner> const& chosen() const { return chosen_; }
   Winner const* find(Key const& key) const {
      auto const it = chosen_.find(key);
      return it == chosen_.end() ? nullptr : &it->second;
   }

private:
   std::map<Key, Winner> chosen_;
};

// fn(intf) once for every interface that keys(input) lists for some input,
// in the order the inputs first list them. keys(input, visit) calls
// visit(intf) for each.
template <class Keys, class Fn>
void forEachListedIntf(InputSet const& inputs, Keys&& keys, Fn&& fn) {
   std::vector<Plexa::IntfId> order;
   std::unordered_set<Plexa::IntfId> seen;
   inputs.forEach([&](Qos::Input::Config const& in) {
      keys(in, [&](Plexa::IntfId const& intf) {
         if (seen.insert(intf).second) order.push_back(intf);
      });
   });
   for (auto const& intf : order) fn(intf);
}

// fn(intf) once for every interface that some input has an entry for.
template <class Fn>
void forEachConfiguredIntf(InputSet const& inputs, Fn&& fn) {
   forEachListedIntf(
       inputs,
       [](Qos::Input::Config const& in, auto&& visit) {
          in.intfConfigForEach([&](Plexa::IntfId const& intf, auto const&) { visit(intf); });
       },
       fn);
}

}  // namespace Qos::Agent
