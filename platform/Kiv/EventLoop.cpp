/*
 * Drives timers and tasks from one ordered timer map and one clock, virtual or real. Each step
 * fires the timers due at its start and then runs the scheduler's ready tasks; the run functions
 * repeat steps until idle and differ in how time passes between them. Notifiees are held by raw
 * pointer, so one must leave the map before it is destroyed.
 */
#include "platform/Kiv/EventLoop.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Runa/TaskSchedulerRoot.h"

namespace Kiv {

EventLoop& EventLoop::instance() {
   // Never destroyed: notifiees and tasks that outlive static destruction
   // still leave its queues.
   static auto* loop = new EventLoop;
   return *loop;
}

Pelko::Duration EventLoop::now() const {
   if (!realTime_) return virtualNow_;
   // Real time is the base plus the time elapsed: switched on at 1000, it reads 1002.5 after 2.5
   // seconds.
   std::chrono::duration<double> const ran = std::chrono::steady_clock::now() - realStart_;
   return realBase_ + ran.count();
}

void EventLoop::realTimeIs(bool on) {
   if (on == realTime_) return;
   // Time runs on from where it stands, so armed timers keep their distance.
   if (on) {
      realBase_ = virtualNow_;
      realStart_ = std::chrono::steady_clock::now();
   } else {
      virtualNow_ = now();
   }
   realTime_ = on;
}

bool EventLoop::idle() const {
   return !Runa::TaskSchedulerRoot::instance().hasReadyTask() && nextTimerTime() > now();
}

bool EventLoop::step() {
   try {
      std::size_t const fired = fireDueTimers();
      std::size_t const ran = Runa::TaskSchedulerRoot::instance().runReadyTasks();
      return fired + ran != 0;
   } catch (Pelko::FatalAssertion const&) {
      throw;
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

std::size_t EventLoop::fireDueTimers() {
   Pelko::Duration const t = now();
   // The due keys are copied first because firing may arm or disarm timers. One armed again
   // meanwhile has a new sequence number, so it is not found under its old key and waits for the
   // next step.
   std::vector<Key> due;
   for (auto const& entry : timers_) {
      if (entry.first.first > t) break;
      due.push_back(entry.first);
   }
   std::size_t fired = 0;
   for (auto const& key : due) {
      auto it = timers_.find(key);
      if (it == timers_.end()) continue;  // disarmed, re-armed or destroyed meanwhile
      Clock::NotifieeConst* n = it->second;
      timers_.erase(it);
      // Holds a reference-counted notifiee through its own fire(); one without references is not
      // anchored, as releasing the anchor would destroy it.
      Pelko::AnchorPtr<Clock::NotifieeConst> anchor(n->references() ? n : nullptr);
      n->fire();
      ++fired;
   }
   return fired;
}

void EventLoop::runUntilIdle() {
   std::size_t steps = 0;
   while (!idle()) {
      PELKO_ASSERT_MSG(steps < stepLimit_, "event loop still busy after the step limit");
      step();
      ++steps;
   }
}

void EventLoop::advance(Pelko::Duration seconds) {
   PELKO_ASSERT_MSG(!realTime_, "advance on the real-time clock");
   // An infinite target would keep the loop below running for ever once no timer is left.
   PELKO_ASSERT(seconds >= 0 && seconds < Pelko::infinity());
   Pelko::Duration const target = virtualNow_ + seconds;
   runUntilIdle();
   // After runUntilIdle nothing is due, so each round moves time forward.
   for (Pelko::Duration next = nextTimerTime(); next <= target; next = nextTimerTime()) {
      // From 1000, advance(5) with timers at 1002 and 1007 stops at 1002, ends at 1005 and leaves
      // the second armed.
      virtualNow_ = next;
      runUntilIdle();
   }
   virtualNow_ = target;
   runUntilIdle();
}

void EventLoop::runFor(Pelko::Duration seconds) {
   if (!realTime_) {
      advance(seconds);
      return;
   }
   Pelko::Duration const deadline = now() + seconds;
   for (;;) {
      runUntilIdle();
      Pelko::Duration const t = now();
      Pelko::Duration const wake = std::min(nextTimerTime(), deadline);
      // The wake time is infinite only with an infinite deadline and no timer; a finite deadline
      // is slept out even with no timer armed.
      if (t >= deadline || wake == Pelko::infinity()) return;  // nothing left to wait for
      if (wake > t) {
         std::this_thread::sleep_for(std::chrono::duration<double>(std::min(wake - t, 3600.0)));
      }
   }
}

Pelko::Duration EventLoop::nextTimerTime() const {
   return timers_.empty() ? Pelko::infinity() : timers_.begin()->first.first;
}

void EventLoop::reset() {
   for (auto const& entry : timers_) {
      // The notifiees are marked as not queued before the map forgets them, so their own state
      // agrees with it.
      entry.second->queued_ = false;
      entry.second->timeMin_ = Pelko::infinity();
   }
   timers_.clear();
   realTime_ = false;
   virtualNow_ = startTime;
   stepLimit_ = defaultStepLimit;
   Runa::TaskSchedulerRoot::instance().reset();
}

Pelko::U64 EventLoop::timerAdd(Pelko::Duration t, Clock::NotifieeConst* n) {
   Pelko::U64 const seq = nextSeq_++;
   timers_.emplace(Key{t, seq}, n);
   return seq;
}

}  // namespace Kiv
