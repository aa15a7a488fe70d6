#pragma once
// An ordered set of keys (`set` attributes). Walks tolerate removal of the
// current entry: they step by "the entry after this key" once entries were
// removed.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <set>

namespace Kiv {

// An ordered set of keys. An empty set is one pointer; the tree comes
// with the first key.
template <class K>
class SetColl {
public:
   using Key = K;
   SetColl() = default;
   SetColl(SetColl const& other) {
      if (other.b_) b_ = std::make_unique<Body>(*other.b_);
   }
   SetColl(SetColl&& other) noexcept = default;
   SetColl& operator=(SetColl const& other) {
      if (this != &other) b_ = other.b_ ? std::make_unique<Body>(*other.b_) : nullptr;
      return *this;
   }
   SetColl& operator=(SetColl&& other) noexcept = default;
   ~SetColl() = default;

   std::size_t size() const { return b_ ? b_->set.size() : 0; }
   bool empty() const { return !b_ || b_->set.empty(); }
   bool contains(K const& k) const { return b_ && b_->set.count(k) != 0; }
   bool insert(K const& k) { return body().set.insert(k).second; }
   bool erase(K const& k) {
      if (!b_ || b_->set.erase(k) == 0) return false;
      ++b_->erasures;
      return true;
   }
   void clear() {
      if (!b_) return;
      b_->set.clear();
      ++b_->erasures;
   }
   K const* firstKey() const { return empty() ? nullptr : &*b_->set.begin(); }
   K const* nextKey(K const& k) const {
      if (!b_) return nullptr;
      auto it = b_->set.upper_bound(k);
      return it == b_->set.end() ? nullptr : &*it;
   }
   // fn(key) may remove the current key; a step searches for the key after
   // it only when keys were removed meanwhile.
   template <class Fn>
   void forEach(Fn&& fn) const {
      if (!b_) return;
      Body const& b = *b_;
      for (auto it = b.set.begin(); it != b.set.end();) {
         K cur = *it;
         auto const stamp = b.erasures;
         fn(cur);
         it = stamp == b.erasures ? std::next(it) : b.set.upper_bound(cur);
      }
   }
   auto begin() const { return b_ ? b_->set.begin() : emptySet().begin(); }
   auto end() const { return b_ ? b_->set.end() : emptySet().end(); }

private:
   struct Body {
      std::set<K> set;
      std::uint64_t erasures = 0;
   };
   static std::set<K> const& emptySet() {
      static std::set<K> const* const none = new std::set<K>();
      return *none;
   }
   Body& body() {
      if (!b_) b_ = std::make_unique<Body>();
      return *b_;
   }

   std::unique_ptr<Body> b_;
};

}  // namespace Kiv
