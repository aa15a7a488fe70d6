#pragma once
// An ordered set of keys (`set` attributes). Walks step by "the entry after
// this key" rather than by stored iterators, so that they tolerate removal
// of the current entry.
#include <cstddef>
#include <set>

namespace Kiv {

// An ordered set of keys.
template <class K>
class SetColl {
public:
   using Key = K;
   std::size_t size() const { return set_.size(); }
   bool empty() const { return set_.empty(); }
   bool contains(K const& k) const { return set_.count(k) != 0; }
   bool insert(K const& k) { return set_.insert(k).second; }
   bool erase(K const& k) { return set_.erase(k) != 0; }
   void clear() { set_.clear(); }
   K const* firstKey() const { return set_.empty() ? nullptr : &*set_.begin(); }
   K const* nextKey(K const& k) const {
      auto it = set_.upper_bound(k);
      return it == set_.end() ? nullptr : &*it;
   }
   template <class Fn>
   void forEach(Fn&& fn) const {
      for (K const* k = firstKey(); k;) {
         K cur = *k;
         fn(cur);
         k = nextKey(cur);
      }
   }
   auto begin() const { return set_.begin(); }
   auto end() const { return set_.end(); }

private:
   std::set<K> set_;
};

}  // namespace Kiv
