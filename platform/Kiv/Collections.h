#pragma once
// Collection building blocks of the generated entity classes.
//
// Every walk tolerates removal of the current entry: walks step by "the
// entry after this key" rather than by stored iterators.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/Pelko/Exception.h"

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
      return out;
   }
   void clear() { map_.clear(); }

   K const* firstKey() const { return map_.empty() ? nullptr : &map_.begin()->first; }
   K const* nextKey(K const& k) const {
      auto it = map_.upper_bound(k);
      return it == map_.end() ? nullptr : &it->first;
   }

   // Walks in key order; fn(key, value) may remove the current entry.
   template <class Fn>
   void forEach(Fn&& fn) const {
      for (K const* k = firstKey(); k;) {
         K cur = *k;
         fn(cur, map_.find(cur)->second);
         k = nextKey(cur);
      }
   }

   auto begin() const { return map_.begin(); }
   auto end() const { return map_.end(); }

private:
   std::map<K, V> map_;
};

// Hashed, iterated in insertion order. Replacing a value keeps its place.
template <class K, class V, class Hash = std::hash<K>>
class HashedColl {
public:
   using Key = K;
   using Value = V;

   std::size_t size() const { return index_.size(); }
   bool empty() const { return index_.empty(); }
   V const* find(K const& k) const {
      auto it = index_.find(k);
      return it == index_.end() ? nullptr : &it->second.value;
   }
   V* find(K const& k) {
      auto it = index_.find(k);
      return it == index_.end() ? nullptr : &it->second.value;
   }
   bool contains(K const& k) const { return index_.count(k) != 0; }
   bool set(K const& k, V v) {
      auto it = index_.find(k);
      if (it != index_.end()) {
         it->second.value = std::move(v);
         return false;
      }
      auto seq = next_++;
      auto [ins, _] = index_.emplace(k, Slot{std::move(v), seq});
      order_.emplace(seq, &ins->first);
      return true;
   }
   std::optional<V> erase(K const& k) {
      auto it = index_.find(k);
      if (it == index_.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second.value));
      order_.erase(it->second.seq);
      index_.erase(it);
      return out;
   }
   void clear() {
      order_.clear();
      index_.clear();
   }

   K const* firstKey() const { return order_.empty() ? nullptr : order_.begin()->second; }
   K const* nextKey(K const& k) const {
      auto it = index_.find(k);
      if (it == index_.end()) return nullptr;
      auto o = order_.upper_bound(it->second.seq);
      return o == order_.end() ? nullptr : o->second;
   }

   // Walks in insertion order; fn(key, value) may remove the current entry.
   template <class Fn>
   void forEach(Fn&& fn) const {
      auto o = order_.begin();
      while (o != order_.end()) {
         std::uint64_t seq = o->first;
         // A copy: fn may erase the entry, and the key stored with it.
         K const k = *o->second;
         fn(k, index_.find(k)->second.value);
         o = order_.upper_bound(seq);
      }
   }

private:
   struct Slot {
      V value;
      std::uint64_t seq;
   };
   using Index = std::unordered_map<K, Slot, Hash>;
   using Order = std::map<std::uint64_t, K const*>;

public:
   // Insertion-order iteration for range-for; removing the current entry
   // invalidates the iterator (use forEach for that).
   class const_iterator {
   public:
      const_iterator(typename Order::const_iterator o, Index const* index) : o_(o), index_(index) {}
      std::pair<K const&, V const&> operator*() const {
         return {*o_->second, index_->find(*o_->second)->second.value};
      }
      const_iterator& operator++() {
         ++o_;
         return *this;
      }
      bool operator==(const_iterator const& other) const { return o_ == other.o_; }

   private:
      typename Order::const_iterator o_;
      Index const* index_;
   };
   const_iterator begin() const { return {order_.begin(), &index_}; }
   const_iterator end() const { return {order_.end(), &index_}; }

private:
   Index index_;
   Order order_;  // keys live in index_ nodes
   std::uint64_t next_ = 0;
};

// A fixed table indexed by a bounded type: Slots is one more than the valid
// range so that the invalid value is an index too.
template <class V, std::size_t Slots>
class Table {
public:
   static constexpr std::size_t slots() { return Slots; }
   Table() { values_.fill(V{}); }
   explicit Table(V const& init) { values_.fill(init); }

   V const& at(std::size_t i) const { return values_[check(i)]; }
   V& at(std::size_t i) { return values_[check(i)]; }
   auto begin() const { return values_.begin(); }
   auto end() const { return values_.end(); }

private:
   static std::size_t check(std::size_t i) {
      if (i >= Slots) throw Pelko::IndexException(static_cast<long>(i), static_cast<long>(Slots));
      return i;
   }
   std::array<V, Slots> values_;
};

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
