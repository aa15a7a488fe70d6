// The event loop: order within a step, virtual time, yielding tasks between
// timers, the guard against a loop that never becomes idle, and real time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Kiv/Clock.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/System.h"
#include "platform/Pelko/Assert.h"
#include "platform/Runa/Task.h"
#include "platform/Runa/TaskSchedulerRoot.h"

namespace {

using Kiv::EventLoop;
using Kiv::System;

// Runs timers and tasks through the one shared event loop and checks their order from a log of
// names and times. A Timer subscribes to the activity manager's clock and calls its action once
// the time given to timeMinIs is reached; an FnTask runs its body after scheduleTask. Neither does
// anything until the test drives the loop with step, runUntilIdle, advance or runFor. Time is
// virtual and starts at 1000 seconds, except where a test turns on real time.
struct Timer : Kiv::Clock::NotifieeConst {
   std::function<void()> action;
   explicit Timer(std::function<void()> a)
       : NotifieeConst(Kiv::activityManager().clock()), action(std::move(a)) {
      hasNotificationActiveIs(true);
   }
   void onAttribute(Pelko::FieldId, void const*) override { action(); }
};

// The body is handed the task itself, so it can schedule another run without capturing a pointer
// to its own owner.
struct FnTask : Runa::Task {
   std::function<void(FnTask&)> body;
   FnTask(std::string name, std::function<void(FnTask&)> b)
       : Task(Runa::TaskSchedulerRoot::findOrCreateScheduler(), 3, std::move(name)),
         body(std::move(b)) {}
   void run() override { body(*this); }
};

struct EventLoopTest : testing::Test {
   EventLoop& loop = EventLoop::instance();
   std::vector<std::string> log;
   void note(std::string what) {
      // Times are logged in whole tenths of a second, so 1001 s reads as 10010 and small
      // floating-point errors are rounded away.
      log.push_back(what + "@" + std::to_string(std::lround(System::currentTime() * 10)));
   }
   Pelko::Ptr<Timer> timer(std::string name, std::function<void()> more = {}) {
      return Pelko::make<Timer>([this, name, more] {
         // The name is logged before the extra work runs, so whatever that work sets off appears
         // later in the log.
         note(name);
         if (more) more();
      });
   }
   Pelko::Ptr<FnTask> task(std::string name, std::function<void(FnTask&)> more = {}) {
      return Pelko::make<FnTask>(name, [this, name, more](FnTask& t) {
         note(name);
         if (more) more(t);
      });
   }
};

TEST_F(EventLoopTest, CurrentTimeStartsFixedAndFollowsAdvance) {
   EXPECT_EQ(System::currentTime(), EventLoop::startTime);
   loop.advance(1.5);
   loop.advance(0);
   EXPECT_EQ(System::currentTime(), 1001.5);
   EXPECT_EQ(loop.now(), System::currentTime());
}

TEST_F(EventLoopTest, AStepFiresDueTimersBeforeItRunsReadyTasks) {
   Pelko::Ptr<FnTask> fromTimer = task("fromTimer");
   auto ready = task("ready");
   auto t = timer("timer", [&] { fromTimer->scheduleTask(); });
   ready->scheduleTask();
   // A time equal to the current one is already due; the clock need not move.
   t->timeMinIs(System::currentTime());
   EXPECT_TRUE(loop.step());
   // The timer comes first although ready was scheduled before it was armed. The task it schedules
   // still runs in this step, but behind ready, which was queued earlier.
   EXPECT_EQ(log, (std::vector<std::string>{"timer@10000", "ready@10000", "fromTimer@10000"}));
   EXPECT_TRUE(loop.idle());
   EXPECT_FALSE(loop.step());
}

TEST_F(EventLoopTest, AdvanceRunsTheWorkOfEachTimerAtItsTimeBeforeTheNextTimer) {
   Pelko::Ptr<FnTask> work = task("work");
   auto first = timer("first", [&] { work->scheduleTask(); });
   auto second = timer("second");
   first->timeMinIs(1001);
   second->timeMinIs(1002);
   // Time stops at 1001, where the timer and the task it schedules both run, then at 1002, and
   // ends at 1003 although nothing is due there.
   loop.advance(3);
   EXPECT_EQ(log, (std::vector<std::string>{"first@10010", "work@10010", "second@10020"}));
   EXPECT_EQ(System::currentTime(), 1003);
}

TEST_F(EventLoopTest, AYieldingTaskLetsATimerRunBetweenItsSlices) {
   Pelko::Ptr<Timer> urgent = timer("timer");
   int slices = 0;
   auto scan = task("slice", [&](FnTask& t) {
      // Armed for the current time during the first slice, the timer has to run before the second
      // one. A task that looped inside run would keep it waiting.
      if (++slices == 1) urgent->timeMinIs(System::currentTime());
      if (slices < 3) t.scheduleTask();
   });
   scan->scheduleTask();
   loop.runUntilIdle();
   EXPECT_EQ(
       log, (std::vector<std::string>{"slice@10000", "timer@10000", "slice@10000", "slice@10000"}));
}

TEST_F(EventLoopTest, ALoopThatNeverBecomesIdleIsAFatalAssertion) {
   // A small limit makes the guard trip after few steps.
   loop.stepLimitIs(50);
   auto forever = Pelko::make<FnTask>("forever", [](FnTask& t) { t.scheduleTask(); });
   forever->scheduleTask();
   EXPECT_THROW(loop.runUntilIdle(), Pelko::FatalAssertion);
   // Taken off the scheduler so that the second half depends on the timer alone.
   forever->unscheduleTask();
   Pelko::Ptr<Timer> now;
   // Each firing arms the timer for the same moment again, so advance can't get past 1000 and has
   // to hit the limit.
   now = Pelko::make<Timer>([&] { now->timeMinIs(System::currentTime()); });
   now->timeMinIs(System::currentTime());
   EXPECT_THROW(loop.advance(1), Pelko::FatalAssertion);
}

TEST_F(EventLoopTest, AnExceptionEscapingATaskEndsThroughTheUncaughtHook) {
   auto failing = Pelko::make<FnTask>("failing", [](FnTask&) { throw std::runtime_error("boom"); });
   failing->scheduleTask();
   // Caught by hand instead of with EXPECT_THROW, because the failure's text must be seen to carry
   // the message of the original exception.
   try {
      loop.runUntilIdle();
      FAIL() << "no fatal assertion";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_NE(e.failure.expression.find("boom"), std::string::npos);
   }
   EXPECT_EQ(Runa::TaskSchedulerRoot::instance().runningTask(), nullptr);
   auto next = task("next");
   next->scheduleTask();
   // The scheduler must have let go of the failed task: were it run again, this call would throw
   // too.
   loop.runUntilIdle();
   EXPECT_EQ(log, std::vector<std::string>{"next@10000"});
}

TEST_F(EventLoopTest, AdvanceRejectsNegativeOrEndlessSpansAndRealTime) {
   EXPECT_THROW(loop.advance(-1), Pelko::FatalAssertion);
   EXPECT_THROW(loop.advance(Pelko::infinity()), Pelko::FatalAssertion);
   loop.realTimeIs(true);
   EXPECT_THROW(loop.advance(1), Pelko::FatalAssertion);
}

TEST_F(EventLoopTest, ResetClearsTimersTasksAndTime) {
   auto t = timer("t");
   auto k = task("k");
   t->timeMinIs(1001);
   k->scheduleTask();
   // k runs before time moves, hence k@10000 in the log. Time then stops at 1000.5, short of t's
   // 1001, so the reset finds t still armed.
   loop.advance(0.5);
   k->scheduleTask();
   loop.stepLimitIs(3);
   loop.reset();
   EXPECT_EQ(System::currentTime(), EventLoop::startTime);
   EXPECT_EQ(loop.timers(), 0u);
   EXPECT_EQ(t->timeMin(), Pelko::infinity());
   EXPECT_FALSE(k->taskScheduled());
   EXPECT_EQ(loop.stepLimit(), EventLoop::defaultStepLimit);
   t->timeMinIs(1001);  // the same time as before the reset arms anew
   loop.advance(5);
   // There is one k entry although it was scheduled twice, because the reset dropped the second
   // run.
   EXPECT_EQ(log, (std::vector<std::string>{"k@10000", "t@10010"}));
}

TEST_F(EventLoopTest, RealTimeRunsOnFromTheTimeReachedAndSleepsUntilTheTimer) {
   // Moves away from the start time, so that the checks below can tell carrying on at 1001 from
   // starting over at 1000.
   loop.advance(1);
   double firedAt = 0;
   auto t = Pelko::make<Timer>([&] { firedAt = System::currentTime(); });
   t->timeMinIs(1001.02);
   loop.realTimeIs(true);
   EXPECT_GE(System::currentTime(), 1001);
   EXPECT_LT(System::currentTime(), 1002);  // no jump to the wall clock
   loop.runFor(0.05);
   // firedAt starts at 0, so this also fails if the timer did not fire within the 50 ms.
   EXPECT_GE(firedAt, 1001.02);
   EXPECT_GE(System::currentTime(), 1001.05);
   loop.realTimeIs(false);
   double const stopped = System::currentTime();
   // Two readings agree because the clock stands still again once real time is off.
   EXPECT_EQ(System::currentTime(), stopped);
}

}  // namespace
