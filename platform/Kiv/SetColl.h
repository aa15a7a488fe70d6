#pragma once
// An ordered set of keys (`set` attributes). Walks tolerate removal of the
// current entry: they step by "the entry after this key" once entries were
// removed.
#include <cstddef>
#include <cstdint>
#include <iterator>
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
   bool erase(K const& k) {
      if (set_.erase(k) == 0) return false;
      ++erasures_;
      return true;
   }
   void clear() {
      set_.clear();
      ++erasures_;
   }
   K const* firstKey() const { return set_.empty() ? nullptr : &*set_.begin(); }
   K const* nextKey(K const& k) const {
      auto it = set_.upper_bound(k);
      return it == set_.end() ? nullptr : &*it;
   }
   // fn(key) may remove the current key; a step searches for the key after
   // it only when keys were removed meanwhile.
   template <class Fn>
   void forEach(Fn&& fn) const {
      for (auto it = set_.begin(); it != set_.end();) {
         K cur = *it;
         auto const stamp = erasures_;
         fn(cur);
         it = stamp == erasures_ ? std::next(it) : set_.upper_bound(cur);
      }
   }
   auto begin() const { return set_.begin(); }
   auto end() const { return set_.end(); }

private:
   std::set<K> set_;
   std::uint64_t erasures_ = 0;
};

}  // namespace Kiv
