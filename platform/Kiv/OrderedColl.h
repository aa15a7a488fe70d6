#pragma once
// Values by key, ordered: the collection of `ordered` attributes and of
// ordered nested entities. Walks tolerate removal of the current entry:
// they step by "the entry after this key" once entries were removed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace Kiv {

// Ordered by key (std::map semantics). An empty collection is one
// pointer: most entities hold collections that stay empty, and the tree
// comes with the first entry.
template <class K, class V>
class OrderedColl {
public:
   using Key = K;
   using Value = V;

   OrderedColl() = default;
   // A copy or a move holds no place in the tree it came from.
   OrderedColl(OrderedColl const& other) {
      if (other.b_) b_ = std::make_unique<Body>(other.b_->map, other.b_->erasures);
   }
   OrderedColl(OrderedColl&& other) noexcept {
      if (!other.b_) return;
      b_ = std::make_unique<Body>(std::move(other.b_->map), other.b_->erasures);
      other.forgetMiss();
   }
   OrderedColl& operator=(OrderedColl const& other) {
      if (this != &other) {
         if (other.b_ || b_) body().map = other.b_ ? other.b_->map : Map();
         if (b_) {
            ++b_->erasures;
            forgetMiss();
         }
      }
      return *this;
   }
   OrderedColl& operator=(OrderedColl&& other) noexcept {
      if (this != &other) {
         if (other.b_ || b_) body().map = other.b_ ? std::move(other.b_->map) : Map();
         if (b_) {
            ++b_->erasures;
            forgetMiss();
         }
         other.forgetMiss();
      }
      return *this;
   }
   ~OrderedColl() = default;

   std::size_t size() const { return b_ ? b_->map.size() : 0; }
   bool empty() const { return !b_ || b_->map.empty(); }
   V const* find(K const& k) const {
      if (!b_) return nullptr;
      auto const it = locate(k);
      return it == b_->map.end() ? nullptr : &it->second;
   }
   V* find(K const& k) { return const_cast<V*>(std::as_const(*this).find(k)); }
   bool contains(K const& k) const { return b_ && locate(k) != b_->map.end(); }
   // Sets the value of k; true when k was not there before. Right after a
   // lookup of k that missed, k goes where that lookup ended, unsearched.
   bool set(K const& k, V v) {
      Body& b = body();
      if (b.missed && fitsAt(b.miss, k)) {
         b.missed = false;
         b.map.emplace_hint(b.miss, k, std::move(v));
         return true;
      }
      b.missed = false;
      auto [it, added] = b.map.try_emplace(k, std::move(v));
      if (!added) it->second = std::move(v);
      return added;
   }
   std::optional<V> erase(K const& k) {
      if (!b_) return std::nullopt;
      forgetMiss();
      auto it = b_->map.find(k);
      if (it == b_->map.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second));
      b_->map.erase(it);
      ++b_->erasures;
      return out;
   }
   void clear() {
      if (!b_) return;
      forgetMiss();
      b_->map.clear();
      ++b_->erasures;
   }

   K const* firstKey() const { return empty() ? nullptr : &b_->map.begin()->first; }
   K const* nextKey(K const& k) const {
      if (!b_) return nullptr;
      auto it = b_->map.upper_bound(k);
      return it == b_->map.end() ? nullptr : &it->first;
   }

   // Walks in key order; fn(key, value) may remove the current entry. A
   // step searches for the entry after the current key only when entries
   // were removed meanwhile (insertions leave the position valid).
   template <class Fn>
   void forEach(Fn&& fn) const {
      if (!b_) return;
      Body const& b = *b_;
      for (auto it = b.map.begin(); it != b.map.end();) {
         K cur = it->first;
         auto const stamp = b.erasures;
         fn(cur, it->second);
         it = stamp == b.erasures ? std::next(it) : b.map.upper_bound(cur);
      }
   }

   auto begin() const { return b_ ? b_->map.begin() : emptyMap().begin(); }
   auto end() const { return b_ ? b_->map.end() : emptyMap().end(); }

private:
   using Map = std::map<K, V>;
   using Iter = typename Map::const_iterator;

   struct Body {
      Body() = default;
      Body(Map m, std::uint32_t e) : map(std::move(m)), erasures(e) {}
      Map map;
      // The place of the last lookup that missed, while no entry was
      // removed since and no set has used it. Lookups are const: the place
      // is a cache.
      Iter miss;
      // Removals so far, for the walks (a walk's own call cannot wrap it).
      std::uint32_t erasures = 0;
      bool missed = false;
   };

   static Map const& emptyMap() {
      static Map const* const none = new Map();
      return *none;
   }
   Body& body() {
      if (!b_) b_ = std::make_unique<Body>();
      return *b_;
   }
   // The entry of k, or the end; a miss keeps the entry k would go before.
   Iter locate(K const& k) const {
      Iter const it = b_->map.lower_bound(k);
      if (it != b_->map.end() && !b_->map.key_comp()(k, it->first)) return it;
      b_->miss = it;
      b_->missed = true;
      return b_->map.end();
   }
   // Whether k belongs right before `at` and is not there: then the tree
   // takes it there without a search. Insertions since the miss leave `at`
   // valid (removals forget it), but may have put a key in between.
   bool fitsAt(Iter at, K const& k) const {
      auto const less = b_->map.key_comp();
      if (at != b_->map.end() && !less(k, at->first)) return false;
      return at == b_->map.begin() || less(std::prev(at)->first, k);
   }
   void forgetMiss() {
      if (b_) b_->missed = false;
   }

   // Made with the first entry; mutable for the lookups' cache.
   mutable std::unique_ptr<Body> b_;
};

}  // namespace Kiv
