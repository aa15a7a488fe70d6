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
   for (auto* s : subs_)
      if (s) s->publisher_ = nullptr;
}

void Publisher::subscriberAdd(Subscriber* sub, bool) const {
   if (!sub || sub->publisher_ == this) return;
   sub->unsubscribe();
   subs_.push_back(sub);
   sub->publisher_ = const_cast<Publisher*>(this);
}

void Publisher::subscriberRemove(Subscriber* sub) const {
   if (!sub || sub->publisher_ != this) return;
   auto it = std::find(subs_.begin(), subs_.end(), sub);
   if (it != subs_.end()) {
      if (delivering_) {
         *it = nullptr;  // keep positions stable for the walks in progress
         holes_ = true;
      } else {
         subs_.erase(it);
      }
   }
   sub->publisher_ = nullptr;
}

std::size_t Publisher::subscribers() const {
   return static_cast<std::size_t>(
       std::count_if(subs_.begin(), subs_.end(), [](Subscriber* s) { return s != nullptr; }));
}

// The outermost delivery's end runs the work its subscribers put off
// (DeliveryEndTask.h).
void Publisher::publish(FieldId attr, void const* key, void const* value) const {
   if (subs_.empty()) return;
   DeliveryEndQueue::deliveryBegins();
   try {
      std::size_t const n = subs_.size();
      ++delivering_;
      struct Leave {
         Publisher const* p;
         ~Leave() {
            if (--p->delivering_ == 0 && p->holes_) p->compact();
         }
      } leave{this};
      for (std::size_t i = 0; i < n; ++i) {
         Subscriber* s = subs_[i];
         if (s && s->dispatch_) s->dispatch_(this, s, attr, key, value);
      }
   } catch (...) {
      DeliveryEndQueue::deliveryEnds(true);
      throw;
   }
   DeliveryEndQueue::deliveryEnds(false);
}

void Publisher::compact() const {
   subs_.erase(std::remove(subs_.begin(), subs_.end(), nullptr), subs_.end());
   holes_ = false;
}

}  // namespace Pelko
