#pragma once
// Synchronous change notification. A publisher delivers (attribute id, key)
// to its subscribers in subscription order, walking a snapshot: a
// subscriber removed during delivery is not called afterwards, one added
// during delivery is not called for the change in progress. Delivery
// allocates nothing unless subscribers are added during it.
#include <cstddef>
#include <memory>
#include <vector>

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
   std::size_t slots() const { return slots_ ? slots_->subs.size() : 0; }
   bool empty() const { return !slots_ || slots_->subs.empty(); }

   void publish(FieldId attr, void const* key = nullptr, void const* value = nullptr) const;

private:
   // Held only while there are subscribers (or a delivery is in progress):
   // most entities have none, and pay one pointer.
   struct Slots {
      std::vector<Subscriber*> subs;
      unsigned delivering = 0;
      bool holes = false;
   };
   void compact() const;
   // Drops the slots once nothing is left in them and no delivery walks them.
   void releaseIfUnused() const;

   mutable std::unique_ptr<Slots> slots_;
};

}  // namespace Pelko
