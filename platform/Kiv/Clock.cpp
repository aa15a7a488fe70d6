/*
 * Keeps a clock notifiee's place on the event loop's timer queue in step with its state. A change
 * of time, registration, activity or notifier ends in sync, which compares what is wanted with
 * what is queued.
 */
#include "platform/Kiv/Clock.h"

#include <cmath>

#include "platform/Kiv/EventLoop.h"
#include "platform/Pelko/Assertion.h"

namespace Kiv {

Pelko::Duration Clock::time() const {
   return EventLoop::instance().now();
}

Clock::NotifieeConst::~NotifieeConst() {
   // The loop was given a bare pointer to this notifiee, which must not outlast it.
   if (queued_) EventLoop::instance().timerRemove(queuedTime_, queuedSeq_);
}

void Clock::NotifieeConst::timeMinIs(Pelko::Duration t) {
   PELKO_ASSERT(!std::isnan(t));
   timeMin_ = t;
   sync();
}

void Clock::NotifieeConst::isRegisteredNotifieeIs(bool registered) {
   NotifieeConstOf<Clock>::isRegisteredNotifieeIs(registered);
   sync();
}

void Clock::NotifieeConst::hasNotificationActiveIs(bool active) {
   NotifieeConstOf<Clock>::hasNotificationActiveIs(active);
   sync();
}

bool Clock::NotifieeConst::armable() const {
   return notifier() && isRegisteredNotifiee() && notificationActive() &&
          timeMin_ != Pelko::infinity();
}

void Clock::NotifieeConst::sync() {
   bool const want = armable();
   if (queued_ && want && queuedTime_ == timeMin_) return;  // keeps its arming order
   auto& loop = EventLoop::instance();
   if (queued_) {
      loop.timerRemove(queuedTime_, queuedSeq_);
      queued_ = false;
   }
   if (want) {
      // Time and sequence number are kept as queued, because removal needs that pair even after
      // timeMin_ has changed.
      queuedTime_ = timeMin_;
      queuedSeq_ = loop.timerAdd(timeMin_, this);
      queued_ = true;
   }
}

void Clock::NotifieeConst::fire() {
   // The state is reset before the handler runs, so that the handler can arm the notifiee again; a
   // later reset would wipe out the new arming.
   queued_ = false;
   timeMin_ = Pelko::infinity();
   onAttribute(Clock::Attr::time, nullptr);
}

ActivityManager& activityManager() {
   // Never destroyed, like the event loop whose timers follow its clock.
   static auto* manager = new ActivityManager;
   return *manager;
}

}  // namespace Kiv
