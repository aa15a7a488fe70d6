#pragma once
// Values by key, ordered: the collection of `ordered` attributes and of
// ordered nested entities. Walks tolerate removal of the current entry:
// they step by "the entry after this key" once entries were removed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

namespace Kiv {

// Ordered by key (std::map semantics).
template <class K, class V>
class OrderedColl {
public:
   using Key = K;
   using Value = V;

   std::size_t size() const { return map_.size(); }
   bool empty() const { return map_.empty(); }
   V const* find(K const& k) const {
      auto it = map_.find(k);
      return it == map_.end() ? nullptr : &it->second;
   }
   V* find(K const& k) {
      auto it = map_.find(k);
      return it == map_.end() ? nullptr : &it->second;
   }
   bool contains(K const& k) const { return map_.count(k) != 0; }
   // Sets the value of k; true when k was not there before.
   bool set(K const& k, V v) {
      auto [it, added] = map_.try_emplace(k, std::move(v));
      if (!added) it->second = std::move(v);
      return added;
   }
   std::optional<V> erase(K const& k) {
      auto it = map_.find(k);
      if (it == map_.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second));
      map_.erase(it);
      ++erasures_;
      return out;
   }
   void clear() {
      map_.clear();
      ++erasures_;
   }

   K const* firstKey() const { return map_.empty() ? nullptr : &map_.begin()->first; }
   K const* nextKey(K const& k) const {
      auto it = map_.upper_bound(k);
      return it == map_.end() ? nullptr : &it->first;
   }

   // Walks in key order; fn(key, value) may remove the current entry. A
   // step searches for the entry after the current key only when entries
   // were removed meanwhile (insertions leave the position valid).
   template <class Fn>
   void forEach(Fn&& fn) const {
      for (auto it = map_.begin(); it != map_.end();) {
         K cur = it->first;
         auto const stamp = erasures_;
         fn(cur, it->second);
         it = stamp == erasures_ ? std::next(it) : map_.upper_bound(cur);
      }
   }

   auto begin() const { return map_.begin(); }
   auto end() const { return map_.end(); }

private:
   std::map<K, V> map_;
   std::uint64_t erasures_ = 0;
};

}  // namespace Kiv
