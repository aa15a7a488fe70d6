#pragma once
// Values by key, hashed, iterated in insertion order: the collection of
// `hashed` attributes, of hashed nested entities and of directories.
// Walks tolerate removal of the current entry: they go on with the entry
// after it in insertion order.
#include <cstddef>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace Kiv {

// Hashed, iterated in insertion order. Replacing a value keeps its place.
//
// The order is a doubly linked list threaded through the index's own nodes,
// so that an entry costs one allocation and a walk touches only the entries
// it reads. A walk in progress (forEach) is known to the collection, which
// moves it on when it removes the entry the walk would go on from.
//
// An empty collection is one pointer: most entities hold collections that
// stay empty, and the index, the order and the walks' record come with the
// first entry.
template <class K, class V, class Hash = std::hash<K>>
class HashedColl {
   struct Slot;
   // The index's node type (its value_type), named without instantiating
   // the index while Slot is incomplete.
   using Node = std::pair<K const, Slot>;
   struct Slot {
      explicit Slot(V&& v) : value(std::move(v)) {}
      V value;
      Node* prev = nullptr;
      Node* next = nullptr;
   };
   // The index keeps each key's hash in its node when its hasher may
   // throw, as this one says it may: a lookup then hashes only the key it
   // looks for, never the keys of the entries it passes in a bucket, and
   // compares a key only behind an equal hash. Keys of plain bytes (numbers,
   // enums) are cheap to hash again and keep the smaller node.
   struct StoredHash {
      std::size_t operator()(K const& k) const noexcept(false) { return hash(k); }
      [[no_unique_address]] Hash hash;
   };
   using IndexHash = std::conditional_t<std::is_trivially_copyable_v<K>, Hash, StoredHash>;
   using Index = std::unordered_map<K, Slot, IndexHash>;

public:
   using Key = K;
   using Value = V;

   HashedColl() = default;
   // A copy has entries of its own, linked in the same order.
   HashedColl(HashedColl const& other) { append(other); }
   HashedColl& operator=(HashedColl const& other) {
      if (this != &other) {
         clear();
         append(other);
      }
      return *this;
   }
   // The nodes move with the index, links and all; the walks of each
   // collection stay with it.
   HashedColl(HashedColl&& other) noexcept { take(other); }
   HashedColl& operator=(HashedColl&& other) noexcept {
      if (this != &other) {
         clear();
         take(other);
      }
      return *this;
   }
   ~HashedColl() = default;

   std::size_t size() const { return b_ ? b_->index.size() : 0; }
   bool empty() const { return !b_ || b_->index.empty(); }
   // Buckets for n entries, so that filling up to n rehashes nothing. The
   // order and the entries stay as they are.
   void reserve(std::size_t n) {
      if (n) body().index.reserve(n);
   }
   V const* find(K const& k) const {
      if (!b_) return nullptr;
      auto it = b_->index.find(k);
      return it == b_->index.end() ? nullptr : &it->second.value;
   }
   V* find(K const& k) { return const_cast<V*>(std::as_const(*this).find(k)); }
   bool contains(K const& k) const { return b_ && b_->index.count(k) != 0; }

   // Where a reader that looks entries up in their order stands: a lookup
   // through it tries the entry after the one it found last before it
   // searches, so that reading along another walk of the same keys in the
   // same order costs no search. Its holder resets it (= {}) whenever it
   // removes entries, and uses it with one collection only.
   class Cursor {
      friend HashedColl;
      Node* last = nullptr;
   };
   V* find(K const& k, Cursor& at) {
      if (!b_) return nullptr;
      if (Node* const n = at.last ? at.last->second.next : b_->head; n && n->first == k) {
         at.last = n;
         return &n->second.value;
      }
      auto it = b_->index.find(k);
      if (it == b_->index.end()) return nullptr;
      at.last = &*it;
      return &it->second.value;
   }
   bool set(K const& k, V v) {
      // try_emplace makes the slot of v only in a new node.
      auto [it, added] = body().index.try_emplace(k, std::move(v));
      if (!added) {
         it->second.value = std::move(v);
         return false;
      }
      link(&*it);
      return true;
   }
   std::optional<V> erase(K const& k) {
      if (!b_) return std::nullopt;
      auto it = b_->index.find(k);
      if (it == b_->index.end()) return std::nullopt;
      std::optional<V> out(std::move(it->second.value));
      unlink(&*it);
      b_->index.erase(it);
      return out;
   }
   void clear() {
      if (!b_) return;
      for (Walk* w = b_->walks; w; w = w->outer) {
         w->currentGone = true;
         w->resume = nullptr;
      }
      b_->index.clear();
      b_->head = b_->tail = nullptr;
   }

   K const* firstKey() const { return b_ && b_->head ? &b_->head->first : nullptr; }
   K const* nextKey(K const& k) const {
      if (!b_) return nullptr;
      auto it = b_->index.find(k);
      if (it == b_->index.end()) return nullptr;
      Node const* n = it->second.next;
      return n ? &n->first : nullptr;
   }

   // Walks in insertion order; fn(key, value) may remove the current entry,
   // or any other. Entries added meanwhile are reached (they are last).
   template <class Fn>
   void forEach(Fn&& fn) const {
      if (!b_) return;
      Walk w{.outer = b_->walks};
      WalkScope const scope(*b_, w);
      for (Node* n = b_->head; n;) {
         w.current = n;
         w.currentGone = false;
         // A copy: fn may erase the entry, and the key stored with it.
         K const k = n->first;
         fn(k, n->second.value);
         n = w.currentGone ? w.resume : n->second.next;
      }
   }

   // Insertion-order iteration for range-for; removing the current entry
   // invalidates the iterator (use forEach for that).
   class const_iterator {
   public:
      explicit const_iterator(Node const* n) : n_(n) {}
      std::pair<K const&, V const&> operator*() const { return {n_->first, n_->second.value}; }
      const_iterator& operator++() {
         n_ = n_->second.next;
         return *this;
      }
      bool operator==(const_iterator const& other) const { return n_ == other.n_; }

   private:
      Node const* n_;
   };
   const_iterator begin() const { return const_iterator(b_ ? b_->head : nullptr); }
   const_iterator end() const { return const_iterator(nullptr); }

private:
   // A forEach in progress, innermost first. Once its current entry is
   // removed, `resume` is the entry after it that is still there, or null
   // at the end (where the next entry added is the one to go on with).
   struct Walk {
      Node* current = nullptr;
      bool currentGone = false;
      Node* resume = nullptr;
      Walk* outer = nullptr;
   };
   // What a collection holds from its first entry on.
   struct Body {
      Index index;
      Node* head = nullptr;
      Node* tail = nullptr;
      Walk* walks = nullptr;
   };
   struct WalkScope {
      WalkScope(Body& b, Walk& w) : body(b), walk(w) { body.walks = &walk; }
      ~WalkScope() { body.walks = walk.outer; }
      WalkScope(WalkScope const&) = delete;
      WalkScope& operator=(WalkScope const&) = delete;
      Body& body;
      Walk& walk;
   };

   Body& body() {
      if (!b_) b_ = std::make_unique<Body>();
      return *b_;
   }
   void link(Node* n) {
      Node*& tail = b_->tail;
      n->second.prev = tail;
      (tail ? tail->second.next : b_->head) = n;
      tail = n;
      for (Walk* w = b_->walks; w; w = w->outer)
         if (w->currentGone && !w->resume) w->resume = n;
   }
   void unlink(Node* n) {
      for (Walk* w = b_->walks; w; w = w->outer) {
         if (!w->currentGone && w->current == n) {
            w->currentGone = true;
            w->resume = n->second.next;
         } else if (w->currentGone && w->resume == n) {
            w->resume = n->second.next;
         }
      }
      Node* const prev = n->second.prev;
      Node* const next = n->second.next;
      (prev ? prev->second.next : b_->head) = next;
      (next ? next->second.prev : b_->tail) = prev;
   }
   void append(HashedColl const& other) {
      if (other.empty()) return;
      reserve(other.size());
      for (Node const* n = other.b_->head; n; n = n->second.next) set(n->first, n->second.value);
   }
   // Moves other's entries into this collection, which is empty: the nodes
   // belong to this one now.
   void take(HashedColl& other) noexcept {
      if (other.empty()) return;
      Body& to = body();
      to.index = std::move(other.b_->index);
      to.head = other.b_->head;
      to.tail = other.b_->tail;
      other.b_->index.clear();
      other.b_->head = other.b_->tail = nullptr;
   }

   // Made with the first entry and kept until the collection goes (the
   // walks in progress stand in it). Mutable: a walk of a const collection
   // is recorded in it.
   mutable std::unique_ptr<Body> b_;
};

}  // namespace Kiv
