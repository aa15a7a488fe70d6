// The reactive-program runtime: the input machine's start-up order, the
// in-reactor guard, the task slot of a generated machine, the control
// block, the debug handlers and the text reader of attribute values.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Kiv/CharRange.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/DebugHandler.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Trace/CaptureSink.h"
#include "platform/Zun/InReactor.h"
#include "platform/Zun/InputStateMachine.h"
#include "platform/Zun/SmControl.h"
#include "platform/Zun/TaskSlot.h"
#include "platform/Zun/Trace.h"

namespace {

// Writes down the order of its start-up hooks. It starts itself from its own constructor, where
// virtual calls already reach the overrides of this class; from a base constructor they would not.
struct Machine : Zun::Gen::InputStateMachine {
   std::vector<std::string> calls;
   Machine() { handleInitialized(); }
   // The text tells whether initialized() was already true when the hook ran. A machine that made
   // its tasks before setting that flag would record the other text and fail the comparison.
   void doInitializeTask() override { calls.push_back(initialized() ? "task" : "task early"); }
   void doInputScan() override { calls.push_back("scan"); }
};

TEST(ZunInputStateMachine, StartsOnceMakingItsTasksBeforeItsFirstScan) {
   auto const m = Pelko::make<Machine>();
   EXPECT_EQ(m->calls, (std::vector<std::string>{"task", "scan"}));
   m->handleInitialized();
   EXPECT_EQ(m->calls.size(), 2u) << "a second start does nothing";
}

TEST(ZunInReactor, SetsTheFlagForItsLifeAndPutsItBackAlsoWhenAnExceptionPasses) {
   auto const m = Pelko::make<Machine>();
   {
      // A guard puts back the value it found instead of clearing the flag. The inner one finds
      // true and leaves true; only the outer one, which found false, ends with false.
      Zun::Gen::InReactor const outer(m.ptr());
      EXPECT_TRUE(m->inReactor());
      { Zun::Gen::InReactor const inner(m.ptr()); }
      EXPECT_TRUE(m->inReactor()) << "a nested guard leaves the outer one's flag";
   }
   EXPECT_FALSE(m->inReactor());
   // Unwinding destroys the guard before the catch block is entered, so the flag is already back
   // when it is checked below.
   try {
      Zun::Gen::InReactor const guard(m.ptr());
      throw std::runtime_error("handler failed");
   } catch (std::runtime_error const&) {
   }
   EXPECT_FALSE(m->inReactor());
}

TEST(ZunInReactor, KeepsTheMachineAliveWhileItRuns) {
   Pelko::Ptr<Machine> m = Pelko::make<Machine>();
   Machine* const raw = m.ptr();
   {
      Zun::Gen::InReactor const guard(raw);
      // With the test's own pointer gone, the guard holds the one remaining reference, hence the
      // count of 1. The raw pointer must not be used after this block, where the guard gives that
      // reference up.
      m.reset();
      EXPECT_EQ(raw->references(), 1u);
      EXPECT_TRUE(raw->inReactor());
   }
}

// Counts the task runs that its slot passes on. The callback is static, so it finds its object
// through the subscriber's owner, and the cast is right because the slot was built with this same
// object.
struct Owner : Pelko::Node {
   int runs = 0;
   Zun::Gen::TaskSlot slot{this, &Owner::dispatch};
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const*, void const*) {
      // Notices about other attributes, such as a changed priority, must not count as runs.
      if (attr == Runa::Task::Attr::run) ++static_cast<Owner*>(s->owner())->runs;
   }
};

// The event loop is one object for the whole process, so it is reset before and after each test to
// keep work left by one test from running in the next. The scheduler and the owner are members, so
// they exist before SetUp runs.
struct ZunTaskSlot : testing::Test {
   void SetUp() override { Kiv::EventLoop::instance().reset(); }
   void TearDown() override { Kiv::EventLoop::instance().reset(); }
   Pelko::Ptr<Runa::TaskScheduler> const scheduler =
       Runa::TaskSchedulerRoot::findOrCreateScheduler();
   Pelko::Ptr<Owner> const owner = Pelko::make<Owner>();
};

TEST_F(ZunTaskSlot, ReusesATaskOfTheSameSchedulerAndNameAndReplacesAnyOther) {
   // The result is true when a new task was made and false when the existing one was kept.
   EXPECT_TRUE(owner->slot.taskIs(scheduler, 3, "scan"));
   Pelko::Ptr<Runa::Task> const first = owner->slot.task();
   EXPECT_EQ(first->taskPriority(), 3);

   EXPECT_FALSE(owner->slot.taskIs(scheduler, 1, "scan"));
   EXPECT_EQ(owner->slot.task(), first);
   EXPECT_EQ(first->taskPriority(), 1) << "a kept task takes the new priority";

   auto const other = Runa::TaskScheduler::TaskSchedulerIs("other");
   // Each step changes one half of the task's identity: first the scheduler with the name kept,
   // then the name as well as the way back to the first scheduler. Both steps must give a new
   // task.
   for (auto const& [s, name] :
        std::vector<std::pair<Pelko::Ptr<Runa::TaskScheduler>, std::string>>{
            {other, "scan"}, {scheduler, "reconcile"}}) {
      Pelko::Ptr<Runa::Task> const before = owner->slot.task();
      EXPECT_TRUE(owner->slot.taskIs(s, 3, name));
      EXPECT_NE(owner->slot.task(), before);
      // The old task is scheduled too. Were the slot still following it, the owner would count 2
      // runs instead of 1.
      before->scheduleTask();
      owner->slot.task()->scheduleTask();
      owner->runs = 0;
      Kiv::EventLoop::instance().runUntilIdle();
      EXPECT_EQ(owner->runs, 1) << "only the new task is followed";
   }
}

TEST_F(ZunTaskSlot, RunsReachTheOwnerOnlyWhileFollowedAndNotAfterTheTaskIsHandedOver) {
   owner->slot.taskIs(scheduler, 3, "scan");
   Pelko::Ptr<Runa::Task> const task = owner->slot.task();
   task->scheduleTask();
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(owner->runs, 1);

   // The slot keeps its task but stops passing on its runs, so the count stays at 1.
   owner->slot.followingIs(false);
   task->scheduleTask();
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(owner->runs, 1);
   // Asked twice on purpose: a second subscription would make the next run count double and give 3
   // instead of 2.
   owner->slot.followingIs(true);
   owner->slot.followingIs(true);
   task->scheduleTask();
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(owner->runs, 2);

   // Handing the task over empties the slot and ends the following. The local pointer keeps the
   // task alive, so it can still be run to show that the owner hears nothing, and a second taskDel
   // gives null.
   EXPECT_EQ(owner->slot.taskDel(), task);
   EXPECT_FALSE(owner->slot.task());
   EXPECT_FALSE(owner->slot.taskDel());
   task->scheduleTask();
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(owner->runs, 2);
   owner->slot.followingIs(true);
   EXPECT_FALSE(owner->slot.following()) << "nothing to follow";
}

TEST(ZunSmControl, HoldsWhatTheProgramIsGivenAndCopiesWhole) {
   Zun::SmControl const none;
   EXPECT_FALSE(none.scheduler());
   EXPECT_EQ(none.zlHandle(), nullptr);
   EXPECT_EQ(none.debugHandlerName(), "");
   EXPECT_EQ(none.taskPriority(), 0);
   EXPECT_EQ(none.mode(), 0);
   auto const scheduler = Runa::TaskScheduler::TaskSchedulerIs("s");
   Zun::SmControl given(scheduler, nullptr, "sink", 3, Zun::SmControl::synchronousMode);
   // Copied from the empty one first, so that the next line tests assignment over an existing
   // value and not construction.
   Zun::SmControl copy = none;
   copy = given;
   EXPECT_EQ(copy, given);
   EXPECT_EQ(copy.scheduler(), scheduler);
   // Changing the copy must leave the original alone, so the two now differ in priority, 4 against
   // 3.
   copy.taskPriorityIs(4);
   EXPECT_NE(copy, given);
}

TEST(ZunTrace, LinesGoToTheNamedHandlerOnlyAtLevelsItHasOn) {
   Trace::CaptureSink capture("ZunTestSink/7");
   Pelko::Ptr<Pelko::Platform::DebugHandler> const h =
       Pelko::Platform::getDebugHandler("ZunTestSink", false);
   EXPECT_EQ(h.ptr(), Pelko::Platform::_getRawDebugHandler("ZunTestSink", false));
   EXPECT_EQ(h->name(), "ZunTestSink");
   // Counts how often the argument is built. Of the two lines that use it only the one at level 7
   // is on, so the count ends at 1.
   int evaluated = 0;
   auto const arg = [&] {
      ++evaluated;
      return std::string("Ethernet1");
   };
   ZUN_TRACE(h.ptr(), 7, "Unit", "fn", "intf={}", arg());
   ZUN_TRACE(h.ptr(), 8, "Unit", "fn", "intf={}", arg());
   // An empty format gives just the unit and function, without a trailing space.
   ZUN_TRACE(h.ptr(), 7, "Unit", "entry", "");
   EXPECT_EQ(evaluated, 1) << "an off level evaluates nothing";
   EXPECT_EQ(capture.texts("ZunTestSink"),
             (std::vector<std::string>{"Unit::fn intf=Ethernet1", "Unit::entry"}));

   // Asking with true turns the levels on, seen here at level 9, without any capture naming the
   // facility.
   Pelko::Platform::getDebugHandler("ZunTestAll", true);
   EXPECT_TRUE(Trace::facility("ZunTestAll").enabled(9));
   EXPECT_THROW(Pelko::Platform::getDebugHandler("", false), std::invalid_argument);
}

TEST(KivCharRange, TakesFromTheFrontAndRefusesWhatIsNotThere) {
   // The 6 before the colon is a length, so takeSized takes exactly six characters, commas and
   // bracket included, and leaves "1)". A failed take or expectEnd consumes nothing, which is why
   // the closing bracket can still be taken afterwards.
   Kiv::CharRange in("Key(6:a,b(c,1)");
   in.expect("Key(");
   EXPECT_EQ(in.takeSized(), "a,b(c,");
   EXPECT_FALSE(in.take("0"));
   EXPECT_TRUE(in.take("1"));
   EXPECT_THROW(in.expectEnd(), Kiv::KeyTextError);
   in.expect(")");
   in.expectEnd();

   // In turn: no length at all, a length that is not a number, five characters promised but three
   // there, and a length too large for 32 bits.
   for (char const* bad : {"", "x:", "5:abc", "12345678901:"}) {
      Kiv::CharRange r(bad);
      EXPECT_THROW(r.takeSized(), Kiv::KeyTextError) << bad;
   }
}

}  // namespace
