#pragma once
// Walks a poll keeps for the next one, each under the entity it walks and a
// part of it (a direction, say): a walk lays out, in the hardware's order,
// what a fold reads of each entry, so that the next poll reads one array
// instead of walking hashed collections node by node, which at thousands
// of interfaces misses the cache on every node. The walk holds what it
// points at, the entity it is kept under too (whose address so names no
// other while it stands); its user checks that each entry is still where
// the walk found it. A walk no fold used between two sweeps goes.
#include <map>
#include <utility>

namespace Qos::Agent {

template <class Walk>
class KeptWalks {
public:
   // The walk kept under `of`, marked used; null when there is none.
   Walk* find(void const* of, int part = 0) {
      auto const it = walks_.find({of, part});
      if (it == walks_.end()) return nullptr;
      it->second.used = true;
      return &it->second.walk;
   }
   void is(void const* of, int part, Walk walk) {
      walks_.insert_or_assign({of, part}, Kept{std::move(walk), true});
   }
   void del(void const* of, int part = 0) { walks_.erase({of, part}); }
   void sweep() {
      for (auto it = walks_.begin(); it != walks_.end();) {
         if (!it->second.used) {
            it = walks_.erase(it);
            continue;
         }
         it->second.used = false;
         ++it;
      }
   }
   std::size_t size() const { return walks_.size(); }

private:
   struct Kept {
      Walk walk;
      bool used;
   };
   std::map<std::pair<void const*, int>, Kept> walks_;
};

}  // namespace Qos::Agent
