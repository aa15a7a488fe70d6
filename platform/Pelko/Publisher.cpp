#include "platform/Pelko/Publisher.h"

#include <algorithm>
#include <new>

#include "platform/Pelko/DeliveryEndTask.h"

namespace Pelko {

// The slots of two or more subscribers, in one allocation with its header.
// A removal during a delivery leaves a hole, so that the positions a walk
// stands on stay; growing copies the positions as they are.
struct Publisher::Slots {
   std::uint32_t size = 0;
   std::uint32_t capacity = 0;
   std::uint32_t delivering = 0;
   bool holes = false;

   Subscriber** subs() { return reinterpret_cast<Subscriber**>(this + 1); }

   static Slots* make(std::uint32_t capacity) {
      void* const mem = ::operator new(sizeof(Slots) + capacity * sizeof(Subscriber*));
      auto* const b = new (mem) Slots;
      b->capacity = capacity;
      return b;
   }
   static void release(Slots* b) {
      b->~Slots();
      ::operator delete(b);
   }
   // Room for one more slot; the block may move.
   static Slots* roomy(Slots* b) {
      if (b->size < b->capacity) return b;
      Slots* const to = make(b->capacity * 2);
      to->size = b->size;
      to->delivering = b->delivering;
      to->holes = b->holes;
      std::copy_n(b->subs(), b->size, to->subs());
      release(b);
      return to;
   }
};

Subscriber::~Subscriber() {
   unsubscribe();
}

void Subscriber::unsubscribe() {
   if (publisher_) publisher_->subscriberRemove(this);
}

Publisher::~Publisher() {
   if (Subscriber* const s = solo()) {
      s->publisher_ = nullptr;
   } else if (Slots* const b = block()) {
      for (std::uint32_t i = 0; i < b->size; ++i)
         if (Subscriber* const t = b->subs()[i]) t->publisher_ = nullptr;
      Slots::release(b);
   }
}

void Publisher::subscriberAdd(Subscriber* sub, bool) const {
   if (!sub || sub->publisher_ == this) return;
   sub->unsubscribe();
   sub->publisher_ = const_cast<Publisher*>(this);
   if (empty()) {
      soloIs(sub);
      return;
   }
   Slots* b = block();
   if (!b) {
      b = Slots::make(2);
      b->subs()[b->size++] = solo();
   }
   b = Slots::roomy(b);
   b->subs()[b->size++] = sub;
   blockIs(b);
}

void Publisher::subscriberRemove(Subscriber* sub) const {
   if (!sub || sub->publisher_ != this) return;
   sub->publisher_ = nullptr;
   if (solo() == sub) {
      word_ = 0;
      return;
   }
   Slots* const b = block();
   if (!b) return;
   Subscriber** const begin = b->subs();
   Subscriber** const end = begin + b->size;
   Subscriber** const it = std::find(begin, end, sub);
   if (it == end) return;
   if (b->delivering) {
      *it = nullptr;  // keep positions stable for the walks in progress
      b->holes = true;
   } else {
      std::copy(it + 1, end, it);
      --b->size;
      shrinkIfUnwalked();
   }
}

std::size_t Publisher::subscribers() const {
   if (solo()) return 1;
   Slots* const b = block();
   if (!b) return 0;
   return static_cast<std::size_t>(
       std::count_if(b->subs(), b->subs() + b->size, [](Subscriber* s) { return s != nullptr; }));
}

std::size_t Publisher::slots() const {
   if (solo()) return 1;
   Slots* const b = block();
   return b ? b->size : 0;
}

void Publisher::shrinkIfUnwalked() const {
   Slots* const b = block();
   if (!b || b->delivering) return;
   if (b->size > 1) return;
   Subscriber* const last = b->size ? b->subs()[0] : nullptr;
   Slots::release(b);
   soloIs(last);
}

// The outermost delivery's end runs the work its subscribers put off
// (DeliveryEndTask.h).
void Publisher::publish(FieldId attr, void const* key, void const* value) const {
   if (empty()) return;
   DeliveryEndQueue::deliveryBegins();
   try {
      if (Subscriber* const s = solo()) {
         // Nothing is read after the call: whatever it subscribes or
         // removes concerns later changes only.
         if (s->dispatch_) s->dispatch_(this, s, attr, key, value);
      } else {
         deliverTo(*block(), attr, key, value);
      }
   } catch (...) {
      DeliveryEndQueue::deliveryEnds(true);
      throw;
   }
   DeliveryEndQueue::deliveryEnds(false);
}

void Publisher::deliverTo(Slots& first, FieldId attr, void const* key, void const* value) const {
   // The block stays a block while a delivery walks it (see
   // shrinkIfUnwalked), but an addition may move it: each step reads it
   // anew.
   std::uint32_t const n = first.size;
   ++first.delivering;
   struct Leave {
      Publisher const* p;
      ~Leave() {
         Slots* const b = p->block();
         if (--b->delivering == 0 && b->holes) p->compact();
      }
   } leave{this};
   for (std::uint32_t i = 0; i < n; ++i) {
      Subscriber* const s = block()->subs()[i];
      if (s && s->dispatch_) s->dispatch_(this, s, attr, key, value);
   }
}

void Publisher::compact() const {
   Slots* const b = block();
   Subscriber** const begin = b->subs();
   b->size = static_cast<std::uint32_t>(std::remove(begin, begin + b->size, nullptr) - begin);
   b->holes = false;
   shrinkIfUnwalked();
}

}  // namespace Pelko
