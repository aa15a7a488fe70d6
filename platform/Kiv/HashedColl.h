#pragma once
// Values by key, hashed, iterated in insertion order: the collection of
// `hashed` attributes, of hashed nested entities and of directories.
// Walks tolerate removal of the current entry: they step by "the entry
// after this key" once entries were removed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace Kiv {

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
      order_.emplace_hint(order_.end(), seq, &*ins);
      return true;
   }
   std::optional<V> erase(K const& k) {
      auto it = index_.find(k);
      if (it == index_.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second.value));
      order_.erase(it->second.seq);
      index_.erase(it);
      ++erasures_;
      return out;
   }
   void clear() {
      order_.clear();
      index_.clear();
      ++erasures_;
   }

   K const* firstKey() const { return order_.empty() ? nullptr : &order_.begin()->second->first; }
   K const* nextKey(K const& k) const {
      auto it = index_.find(k);
      if (it == index_.end()) return nullptr;
      auto o = order_.upper_bound(it->second.seq);
      return o == order_.end() ? nullptr : &o->second->first;
   }

   // Walks in insertion order; fn(key, value) may remove the current entry.
   // A step searches for the entry after the current one only when entries
   // were removed meanwhile.
   template <class Fn>
   void forEach(Fn&& fn) const {
      auto o = order_.begin();
      while (o != order_.end()) {
         std::uint64_t seq = o->first;
         // A copy: fn may erase the entry, and the key stored with it.
         K const k = o->second->first;
         auto const stamp = erasures_;
         fn(k, o->second->second.value);
         o = stamp == erasures_ ? std::next(o) : order_.upper_bound(seq);
      }
   }

private:
   struct Slot {
      V value;
      std::uint64_t seq;
   };
   using Index = std::unordered_map<K, Slot, Hash>;
   // Each entry's node in index_, which stays in place until it is erased,
   // so that a walk reaches the value without a search.
   using Order = std::map<std::uint64_t, typename Index::value_type const*>;

public:
   // Insertion-order iteration for range-for; removing the current entry
   // invalidates the iterator (use forEach for that).
   class const_iterator {
   public:
      const_iterator(typename Order::const_iterator o, Index const* index) : o_(o), index_(index) {}
      std::pair<K const&, V const&> operator*() const {
         return {o_->second->first, o_->second->second.value};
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
   Order order_;
   std::uint64_t next_ = 0;
   std::uint64_t erasures_ = 0;
};

}  // namespace Kiv
