#include "platform/Pelko/Publisher.h"

#include <algorithm>

#include "platform/Pelko/DeliveryEndTask.h"

namespace Pelko {

Subscriber::~Subscriber() {
   unsubscribe();
}

void Subscriber::unsubscribe() {
   if (publisher_) publisher_->subscriberRemove(this);
}

Publisher::~Publisher() {
   if (!slots_) return;
   for (auto* s : slots_->subs)
      if (s) s->publisher_ = nullptr;
}

void Publisher::subscriberAdd(Subscriber* sub, bool) const {
   if (!sub || sub->publisher_ == this) return;
   sub->unsubscribe();
   if (!slots_) slots_ = std::make_unique<Slots>();
   slots_->subs.push_back(sub);
   sub->publisher_ = const_cast<Publisher*>(this);
}

void Publisher::subscriberRemove(Subscriber* sub) const {
   if (!sub || sub->publisher_ != this) return;
   sub->publisher_ = nullptr;
   auto& subs = slots_->subs;
   auto it = std::find(subs.begin(), subs.end(), sub);
   if (it == subs.end()) return;
   if (slots_->delivering) {
      *it = nullptr;  // keep positions stable for the walks in progress
      slots_->holes = true;
   } else {
      subs.erase(it);
      releaseIfUnused();
   }
}

std::size_t Publisher::subscribers() const {
   if (!slots_) return 0;
   auto const& subs = slots_->subs;
   return static_cast<std::size_t>(
       std::count_if(subs.begin(), subs.end(), [](Subscriber* s) { return s != nullptr; }));
}

void Publisher::releaseIfUnused() const {
   if (slots_->subs.empty() && slots_->delivering == 0) slots_.reset();
}

// The outermost delivery's end runs the work its subscribers put off
// (DeliveryEndTask.h).
void Publisher::publish(FieldId attr, void const* key, void const* value) const {
   if (empty()) return;
   DeliveryEndQueue::deliveryBegins();
   try {
      // The slots stay while a delivery walks them (see releaseIfUnused).
      Slots& slots = *slots_;
      std::size_t const n = slots.subs.size();
      ++slots.delivering;
      struct Leave {
         Publisher const* p;
         ~Leave() {
            if (--p->slots_->delivering == 0 && p->slots_->holes) p->compact();
         }
      } leave{this};
      for (std::size_t i = 0; i < n; ++i) {
         Subscriber* s = slots.subs[i];
         if (s && s->dispatch_) s->dispatch_(this, s, attr, key, value);
      }
   } catch (...) {
      DeliveryEndQueue::deliveryEnds(true);
      throw;
   }
   DeliveryEndQueue::deliveryEnds(false);
}

void Publisher::compact() const {
   auto& subs = slots_->subs;
   subs.erase(std::remove(subs.begin(), subs.end(), nullptr), subs.end());
   slots_->holes = false;
   releaseIfUnused();
}

}  // namespace Pelko
