#pragma once
// The choice of one input per key that the merges of whole collections
// share.
#include <map>
#include <utility>

#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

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

}  // namespace Qos::Agent
