// The counter poller's timer: made, bound, re-bound and dropped.
#include "Qos/Counters/CounterPollTimer.h"

#include "Qos/Counters/CounterPollSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

// Attributes other than the clock's time are ignored, and so is a tick that reaches a timer that
// is a zombie or has lost its owner.
void CounterPollTimer::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr != Kiv::Clock::Attr::time || zombie() || !owner_) return;
   runGuarded(owner_, [](CounterPollSm& sm) { sm.handleTimer(); });
}

void CounterPollTimer::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   if (notifier()) hasNotificationActiveIs(!zombie);
   zombieFlagIs(zombie);
}

// Bound to a clock: a poll at once (which arms the timer).
void CounterPollTimer::onNotifier() {
   Kiv::Clock::NotifieeConst::onNotifier();
   if (notifier() && !zombie() && owner_) owner_->handleTimer();
}

// Binding the same clock again does nothing, so it causes no extra poll. A null clock drops the
// timer.
void CounterPollSm::timerIs(Pelko::Ptr<Kiv::Clock const> const& clock) {
   if (timer_ && timer_->notifier() == clock) return;
   if (!clock) {
      // The member is emptied before the old timer is shut down, and the owner is cleared so that
      // a timer still referenced elsewhere cannot call the poller.
      if (auto const old = std::exchange(timer_, nullptr)) {
         old->kivDoZombieReactors(true);
         old->ownerIs(nullptr);
      }
      return;
   }
   if (!timer_) {
      timer_ = Pelko::make<CounterPollTimer>(this);
      timer_->isRegisteredNotifieeIs(true);
      timer_->hasNotificationActiveIs(true);
   }
   // Binding polls at once through onNotifier, so the timer must already be in timer_ with its
   // owner set.
   timer_->notifierIs(clock);
   timer_->kivDoZombieReactors(zombie());
}

// Takes the clock from the timer before shutting it down and returns it, so a caller can pass it
// to timerIs later; null when there was no timer.
Pelko::Ptr<Kiv::Clock const> CounterPollSm::timerDel() {
   auto const old = std::exchange(timer_, nullptr);
   if (!old) return nullptr;
   auto clock = old->notifierTyped();
   old->kivDoZombieReactors(true);
   old->ownerIs(nullptr);
   old->hasNotificationActiveIs(false);
   return clock;
}

}  // namespace Qos::Agent
