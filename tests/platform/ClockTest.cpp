// Clock notifiees: arming, order of firing, re-arming and disarming, and
// notifiees that go away while armed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/Kiv/Clock.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/System.h"

namespace {

using Kiv::Clock;
using Kiv::EventLoop;
using Kiv::System;
using Pelko::infinity;

// Construction attaches the timer to the clock and makes it active, but it fires only after
// timeMinIs gives it a time.
struct Timer : Clock::NotifieeConst {
   std::string name;
   std::vector<std::string>* log;
   // Receives the timer itself, so a callback can arm it again without capturing a pointer to it.
   std::function<void(Timer&)> action;
   Timer(std::string n, std::vector<std::string>* l, std::function<void(Timer&)> a = {})
       : NotifieeConst(Kiv::activityManager().clock()),
         name(std::move(n)),
         log(l),
         action(std::move(a)) {
      hasNotificationActiveIs(true);
   }
   void onAttribute(Pelko::FieldId id, void const* key) override {
      EXPECT_EQ(id, Clock::Attr::time);
      EXPECT_EQ(key, nullptr);
      // Logs the time in tenths as a whole number: 1001 becomes "@10010". Rounding keeps a time
      // such as 1000.8 from being cut to 10007 by floating-point error.
      log->push_back(name + "@" + std::to_string(std::lround(System::currentTime() * 10)));
      // Calling an empty std::function would throw, and many timers here have no action.
      if (action) action(*this);
   }
};

// The expected times count from a loop that starts each test at 1000 with no timers armed.
struct ClockTest : testing::Test {
   EventLoop& loop = EventLoop::instance();
   std::vector<std::string> log;
   // The caller must keep the returned pointer: a timer whose last reference goes is destroyed and
   // leaves the loop.
   Pelko::Ptr<Timer> timer(std::string name, std::function<void(Timer&)> action = {}) {
      return Pelko::make<Timer>(std::move(name), &log, std::move(action));
   }
};

TEST_F(ClockTest, TimersFireInTimeOrderThenArmingOrderAndNotWhenDisarmed) {
   auto late = timer("late"), b = timer("b"), a = timer("a"), off = timer("off");
   late->timeMinIs(1003);
   b->timeMinIs(1001);
   a->timeMinIs(1001);
   off->timeMinIs(1002);
   // Infinity is the disarmed value, so "off" never appears in the log although 1002 lies within
   // the advance.
   off->timeMinIs(infinity());
   b->timeMinIs(1001);  // the same time again keeps its place
   loop.advance(5);
   EXPECT_EQ(log, (std::vector<std::string>{"b@10010", "a@10010", "late@10030"}));
   EXPECT_EQ(loop.timers(), 0u);
}

TEST_F(ClockTest, ATimerFiresOncePerArmingAndReadsInfinityAfterwards) {
   auto t = timer("t");
   t->timeMinIs(1001);
   loop.advance(1);
   EXPECT_EQ(t->timeMin(), infinity());
   loop.advance(10);
   EXPECT_EQ(log, std::vector<std::string>{"t@10010"});
}

TEST_F(ClockTest, ReArmingFromTheCallbackMakesAPeriodicTimer) {
   // The time was reset to infinity before the callback ran, so arming here starts a new period
   // and is not overwritten afterwards.
   auto poll = timer("poll", [](Timer& t) { t.timeMinIs(System::currentTime() + 10); });
   poll->timeMinIs(System::currentTime() + 10);
   // Time goes from 1000 to 1035, passing 1010, 1020 and 1030. Each callback sees its own due time
   // and not the end of the advance, and the last one leaves 1040 armed.
   loop.advance(35);
   EXPECT_EQ(log, (std::vector<std::string>{"poll@10100", "poll@10200", "poll@10300"}));
   EXPECT_EQ(poll->timeMin(), 1040);
}

TEST_F(ClockTest, ArmingAgainReplacesTheEarlierTime) {
   auto debounce = timer("debounce");
   debounce->timeMinIs(System::currentTime() + 0.5);
   loop.advance(0.3);
   // At 1000.3 the due time moves from 1000.5 to 1000.8. Nothing has fired at 1000.6, and the last
   // advance, to 1000.9, passes 1000.8.
   debounce->timeMinIs(System::currentTime() + 0.5);
   loop.advance(0.3);
   EXPECT_TRUE(log.empty());
   loop.advance(0.3);
   EXPECT_EQ(log, std::vector<std::string>{"debounce@10008"});
}

TEST_F(ClockTest, ATimeAlreadyPassedFiresAtTheNextStepAtTheCurrentTime) {
   auto t = timer("t");
   // 10 is far behind the current 1000; the callback reports 1000, so the clock does not go back
   // to the requested time.
   t->timeMinIs(10.0);
   EXPECT_FALSE(loop.idle());
   loop.runUntilIdle();
   EXPECT_EQ(log, std::vector<std::string>{"t@10000"});
}

// Takes away one condition at a time: active, registered, attached to a clock. Each is removed
// before the previous one is restored, so the overdue timer never meets all three until the end,
// when it fires at 1004.
TEST_F(ClockTest, OnlyAnActiveRegisteredNotifieeOfAClockFiresAndItKeepsItsTime) {
   auto t = timer("t");
   t->hasNotificationActiveIs(false);
   t->timeMinIs(1001);
   loop.advance(2);
   t->isRegisteredNotifieeIs(false);
   t->hasNotificationActiveIs(true);
   loop.advance(1);
   t->notifierIs(nullptr);
   t->isRegisteredNotifieeIs(true);
   loop.advance(1);
   EXPECT_TRUE(log.empty());
   EXPECT_EQ(t->timeMin(), 1001);
   t->notifierIs(Kiv::activityManager().clock());  // overdue: fires at once
   loop.runUntilIdle();
   EXPECT_EQ(log, std::vector<std::string>{"t@10040"});
}

TEST_F(ClockTest, DisarmingOrDestroyingATimerDueInTheSameStepKeepsItFromFiring) {
   Pelko::Ptr<Timer> disarmed = timer("disarmed"), destroyed = timer("destroyed");
   // All four timers are due in the same step and "first" was armed first, so its callback changes
   // two others after they became due but before their turn.
   auto first = timer("first", [&](Timer&) {
      disarmed->timeMinIs(infinity());
      destroyed.reset();
   });
   auto last = timer("last");
   for (auto* t : {first.ptr(), disarmed.ptr(), destroyed.ptr(), last.ptr()}) {
      t->timeMinIs(System::currentTime());
   }
   loop.step();
   EXPECT_EQ(log, (std::vector<std::string>{"first@10000", "last@10000"}));
   EXPECT_EQ(loop.timers(), 0u);
}

TEST_F(ClockTest, ATimerArmedDuringAStepForNowFiresInTheNextStep) {
   Pelko::Ptr<Timer> second = timer("second");
   // Both log 1001: the new timer waits for another step, but advance(1) runs that step too
   // without time moving on.
   auto first = timer("first", [&](Timer&) { second->timeMinIs(System::currentTime()); });
   first->timeMinIs(1001);
   loop.advance(1);
   EXPECT_EQ(log, (std::vector<std::string>{"first@10010", "second@10010"}));
}

TEST_F(ClockTest, ADestroyedNotifieeLeavesTheLoop) {
   {
      auto t = timer("t");
      t->timeMinIs(1001);
      EXPECT_EQ(loop.timers(), 1u);
   }
   EXPECT_EQ(loop.timers(), 0u);
   loop.advance(2);
   EXPECT_TRUE(log.empty());
}

TEST_F(ClockTest, ANotifieeReleasedByItsOwnCallbackLivesUntilTheCallbackEnds) {
   Pelko::Ptr<Timer> holder = timer("self");
   holder->action = [&](Timer& t) {
      // Drops the test's only reference while the callback is running, so the loop must keep the
      // timer alive until it returns. Arming it again does not extend its life, which is why no
      // timer is left.
      holder.reset();
      t.timeMinIs(System::currentTime() + 1);  // still usable; goes with it
   };
   holder->timeMinIs(1001);
   loop.advance(5);
   EXPECT_EQ(log, std::vector<std::string>{"self@10010"});
   EXPECT_EQ(loop.timers(), 0u);
}

TEST_F(ClockTest, TheActivityManagerHandsOutOneClockThatReadsTheLoopsTime) {
   auto& manager = Kiv::activityManager();
   ASSERT_TRUE(manager.clock());
   EXPECT_EQ(manager.clock(), manager.config()->clock());
   EXPECT_EQ(manager.clock(), Kiv::activityManager().clock());
   loop.advance(2.5);
   // 1002.5 has an exact binary form, so comparing the doubles for equality is sound.
   EXPECT_EQ(manager.clock()->time(), 1002.5);
}

}  // namespace
