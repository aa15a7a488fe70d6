#pragma once
// Synchronous change notification. A publisher delivers (attribute id, key)
// to its subscribers in subscription order, walking a snapshot: a
// subscriber removed during delivery is not called afterwards, one added
// during delivery is not called for the change in progress. Delivery
// allocates nothing unless subscribers are added during it.
#include <cstddef>
#include <cstdint>

#include "platform/Pelko/Types.h"

namespace Pelko {

class Node;
class Publisher;

// One subscription slot: the dispatch function and the node it belongs to.
// A slot follows at most one publisher and leaves it when destroyed.
class Subscriber {
public:
   using Dispatch = void (*)(Publisher const* publisher, Subscriber* subscriber, FieldId attr,
                             void const* key, void const* value);

   Subscriber() = default;
   Subscriber(Node* owner, Dispatch dispatch) : owner_(owner), dispatch_(dispatch) {}
   Subscriber(Subscriber const&) = delete;
   Subscriber& operator=(Subscriber const&) = delete;
   ~Subscriber();

   Node* owner() const { return owner_; }
   Dispatch dispatch() const { return dispatch_; }
   void dispatchIs(Dispatch d) { dispatch_ = d; }
   void ownerIs(Node* owner) { owner_ = owner; }
   Publisher const* publisher() const { return publisher_; }
   bool subscribed() const { return publisher_ != nullptr; }

   // Leaves the publisher it follows, if any.
   void unsubscribe();

private:
   friend class Publisher;
   Node* owner_ = nullptr;
   Dispatch dispatch_ = nullptr;
   Publisher* publisher_ = nullptr;
};

class Publisher {
public:
   Publisher() = default;
   Publisher(Publisher const&) = delete;
   Publisher& operator=(Publisher const&) = delete;
   ~Publisher();

   // Adds the slot (leaving any other publisher it followed). `replay` is
   // accepted for the platform's signature; nothing is replayed.
   void subscriberAdd(Subscriber* sub, bool replay = false) const;
   void subscriberRemove(Subscriber* sub) const;
   std::size_t subscribers() const;
   // Slots held: the subscribers and the holes that removals during a
   // delivery leave until it ends.
   std::size_t slots() const;
   bool empty() const { return word_ == 0; }

   void publish(FieldId attr, void const* key = nullptr, void const* value = nullptr) const;

private:
   // Most publishers have no subscriber and many have one: the word is
   // null, the one subscriber itself, or (tagged) a block of slots made
   // with the second subscriber. A block stays while a delivery walks it;
   // once it is back to one subscriber outside a delivery, it goes.
   struct Slots;
   static constexpr std::uintptr_t blockTag = 1;
   Slots* block() const {
      return (word_ & blockTag) ? reinterpret_cast<Slots*>(word_ & ~blockTag) : nullptr;
   }
   Subscriber* solo() const {
      return (word_ & blockTag) ? nullptr : reinterpret_cast<Subscriber*>(word_);
   }
   void blockIs(Slots* b) const { word_ = reinterpret_cast<std::uintptr_t>(b) | blockTag; }
   void soloIs(Subscriber* s) const { word_ = reinterpret_cast<std::uintptr_t>(s); }
   void deliverTo(Slots& b, FieldId attr, void const* key, void const* value) const;
   void compact() const;
   // Drops the block, or makes its last subscriber the solo one, once no
   // delivery walks it.
   void shrinkIfUnwalked() const;

   mutable std::uintptr_t word_ = 0;
};

}  // namespace Pelko
