#pragma once
// The process's one event loop. A step fires the due clock notifiees in time
// order (equal times in arming order), then runs the ready tasks by priority.
// Timers armed and tasks scheduled during a step wait for the next step.
//
// The clock is virtual by default: it stands still until advance() moves it,
// so that tests decide what is due. The host switches to real time, where
// runFor() sleeps until the next timer.
#include <chrono>
#include <cstddef>
#include <map>
#include <utility>

#include "platform/Kiv/Clock.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

class EventLoop {
public:
   // The virtual clock's time after reset().
   static constexpr Pelko::Duration startTime = 1000.0;
   static constexpr std::size_t defaultStepLimit = 1'000'000;

   static EventLoop& instance();

   Pelko::Duration now() const;
   bool realTime() const { return realTime_; }
   // Real time counts on from the wall clock of the moment it is switched on;
   // switching back to virtual time keeps the time reached.
   void realTimeIs(bool on);

   // No timer due and no task ready.
   bool idle() const;
   // One step; true when a timer fired or a task ran.
   bool step();
   // Steps until idle. More than stepLimit() steps is a fatal assertion: some
   // timer or task keeps the loop busy for ever.
   void runUntilIdle();
   // Virtual time only: moves the clock forward by `seconds`, stopping at each
   // timer's time to run until idle there.
   void advance(Pelko::Duration seconds);
   // Runs for `seconds`: advance() on the virtual clock, sleeping between
   // timers in real time.
   void runFor(Pelko::Duration seconds);

   std::size_t stepLimit() const { return stepLimit_; }
   void stepLimitIs(std::size_t limit) { stepLimit_ = limit; }

   // Time of the earliest armed timer; +infinity when none.
   Pelko::Duration nextTimerTime() const;
   std::size_t timers() const { return timers_.size(); }

   // For tests: virtual time at startTime, no timer armed, no task ready,
   // the default step limit and slice budget.
   void reset();

private:
   friend class Clock::NotifieeConst;
   using Key = std::pair<Pelko::Duration, Pelko::U64>;

   EventLoop() = default;
   Pelko::U64 timerAdd(Pelko::Duration t, Clock::NotifieeConst* n);
   void timerRemove(Pelko::Duration t, Pelko::U64 seq) { timers_.erase(Key{t, seq}); }
   std::size_t fireDueTimers();
   bool stepGuarded();

   std::map<Key, Clock::NotifieeConst*> timers_;
   Pelko::U64 nextSeq_ = 0;
   Pelko::Duration virtualNow_ = startTime;
   bool realTime_ = false;
   Pelko::Duration realBase_ = 0;
   std::chrono::steady_clock::time_point realStart_;
   std::size_t stepLimit_ = defaultStepLimit;
};

}  // namespace Kiv
