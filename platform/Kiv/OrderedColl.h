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

   OrderedColl() = default;
   // A copy or a move holds no place in the tree it came from.
   OrderedColl(OrderedColl const& other) : map_(other.map_), erasures_(other.erasures_) {}
   OrderedColl(OrderedColl&& other) noexcept
       : map_(std::move(other.map_)), erasures_(other.erasures_) {
      other.forgetMiss();
   }
   OrderedColl& operator=(OrderedColl const& other) {
      if (this != &other) {
         map_ = other.map_;
         ++erasures_;
         forgetMiss();
      }
      return *this;
   }
   OrderedColl& operator=(OrderedColl&& other) noexcept {
      if (this != &other) {
         map_ = std::move(other.map_);
         ++erasures_;
         forgetMiss();
         other.forgetMiss();
      }
      return *this;
   }
   ~OrderedColl() = default;

   std::size_t size() const { return map_.size(); }
   bool empty() const { return map_.empty(); }
   V const* find(K const& k) const {
      auto const it = locate(k);
      return it == map_.end() ? nullptr : &it->second;
   }
   V* find(K const& k) { return const_cast<V*>(std::as_const(*this).find(k)); }
   bool contains(K const& k) const { return locate(k) != map_.end(); }
   // Sets the value of k; true when k was not there before. Right after a
   // lookup of k that missed, k goes where that lookup ended, unsearched.
   bool set(K const& k, V v) {
      if (missed_ && fitsAt(miss_, k)) {
         missed_ = false;
         map_.emplace_hint(miss_, k, std::move(v));
         return true;
      }
      missed_ = false;
      auto [it, added] = map_.try_emplace(k, std::move(v));
      if (!added) it->second = std::move(v);
      return added;
   }
   std::optional<V> erase(K const& k) {
      forgetMiss();
      auto it = map_.find(k);
      if (it == map_.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second));
      map_.erase(it);
      ++erasures_;
      return out;
   }
   void clear() {
      forgetMiss();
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
   using Map = std::map<K, V>;
   using Iter = typename Map::const_iterator;

   // The entry of k, or the end; a miss keeps the entry k would go before.
   Iter locate(K const& k) const {
      Iter const it = map_.lower_bound(k);
      if (it != map_.end() && !map_.key_comp()(k, it->first)) return it;
      miss_ = it;
      missed_ = true;
      return map_.end();
   }
   // Whether k belongs right before `at` and is not there: then the tree
   // takes it there without a search. Insertions since the miss leave `at`
   // valid (removals forget it), but may have put a key in between.
   bool fitsAt(Iter at, K const& k) const {
      auto const less = map_.key_comp();
      if (at != map_.end() && !less(k, at->first)) return false;
      return at == map_.begin() || less(std::prev(at)->first, k);
   }
   void forgetMiss() { missed_ = false; }

   Map map_;
   // The place of the last lookup that missed, while no entry was removed
   // since and no set has used it. Lookups are const: the place is a cache.
   mutable Iter miss_;
   // Removals so far, for the walks (a walk's own call cannot wrap it).
   std::uint32_t erasures_ = 0;
   mutable bool missed_ = false;
};

}  // namespace Kiv
