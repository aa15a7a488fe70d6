// The task scheduler: run order, idempotent scheduling, slices and yielding,
// tasks that go away while scheduled or while running.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pelko/Publisher.h"
#include "platform/Runa/Task.h"
#include "platform/Runa/TaskCodefBase.h"
#include "platform/Runa/TaskSchedulerRoot.h"

namespace {

using Runa::TaskSchedulerRoot;

// Drives the process's task scheduler by hand: a test schedules tasks and calls runReadyTasks,
// which runs one round and returns how many tasks ran. A task scheduled during a round waits for
// the next call, so tests count rounds by calling again. FnTask takes its behaviour from a
// function, while Backlog works off a queue in slices cut by the yield budget. The scheduler is
// one instance shared by the tests, and a task still scheduled leaves it when destroyed.
struct FnTask : Runa::Task {
   std::function<void(FnTask&)> body;
   // Points to a flag outside the task, since the task's own members cannot be read once it is
   // gone. Null means that nobody is watching.
   bool* destroyed = nullptr;
   FnTask(std::string name, Runa::TaskPriority p, std::function<void(FnTask&)> b = {})
       : Task(TaskSchedulerRoot::findOrCreateScheduler(), p, std::move(name)), body(std::move(b)) {}
   ~FnTask() override {
      if (destroyed) *destroyed = true;
   }
   // Hands the task to its own body, so the body need not capture a counted pointer to it. Such a
   // pointer, stored in the task itself, would keep the task alive for good.
   void run() override {
      if (body) body(*this);
   }
};

// A backlog of numbers; each run handles numbers until told to yield.
struct Backlog : Runa::TaskCodefBase {
   std::deque<int> items;
   std::vector<unsigned> perRun;
   Backlog() : TaskCodefBase(TaskSchedulerRoot::findOrCreateScheduler(), 3, "backlog") {}
   // Schedules only when the queue goes from empty to filled, so the test for empty must come
   // before the push. Five adds in a row make one scheduling request.
   void add(int n) {
      if (items.empty()) scheduleCodef();
      items.push_back(n);
   }
   Pelko::U32 backlogSize() const override { return static_cast<Pelko::U32>(items.size()); }
   // Takes an item before asking whether to yield, so a run with work handles at least one item
   // even on a budget of zero seconds. The returned counts add up in taskWorkCount.
   unsigned processBacklog(Pelko::Duration) override {
      unsigned n = 0;
      while (!items.empty()) {
         items.pop_front();
         ++n;
         if (taskShouldYield()) break;
      }
      perRun.push_back(n);
      return n;
   }
};

struct RunaTest : testing::Test {
   TaskSchedulerRoot& root = TaskSchedulerRoot::instance();
   std::vector<std::string> log;
   Pelko::Ptr<FnTask> logging(std::string name, Runa::TaskPriority p) {
      return Pelko::make<FnTask>(name, p, [this](FnTask& t) { log.push_back(t.taskName()); });
   }
};

TEST_F(RunaTest, LowerPriorityValueRunsFirstAndEqualPrioritiesInSchedulingOrder) {
   auto a = logging("a3", 3), b = logging("b1", 1), c = logging("c3", 3), d = logging("d1", 1),
        e = logging("e2", 2);
   // The priorities are 3, 1, 3, 1, 2 in scheduling order. The two at 1 go first, b before d, then
   // e at 2, then a and c at 3.
   for (auto* t : {a.ptr(), b.ptr(), c.ptr(), d.ptr(), e.ptr()}) t->scheduleTask();
   EXPECT_EQ(root.runReadyTasks(), 5u);
   EXPECT_EQ(log, (std::vector<std::string>{"b1", "d1", "e2", "a3", "c3"}));
}

TEST_F(RunaTest, PriorityChangeOfAScheduledTaskKeepsItsSchedulingOrder) {
   auto a = logging("a", 3), b = logging("b", 3), c = logging("c", 1);
   a->scheduleTask();
   b->scheduleTask();
   c->scheduleTask();
   // a was scheduled before c, so once both are at priority 1 it runs first, although c had that
   // priority from the start.
   a->taskPriorityIs(1);
   root.runReadyTasks();
   EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(RunaTest, SchedulingAScheduledTaskAgainRunsItOnce) {
   auto a = logging("a", 3);
   a->scheduleTask();
   a->scheduleTask();
   EXPECT_EQ(root.readyTasks(), 1u);
   root.runReadyTasks();
   EXPECT_EQ(log.size(), 1u);
   EXPECT_FALSE(a->taskScheduled());
   EXPECT_EQ(root.runReadyTasks(), 0u);
}

TEST_F(RunaTest, ATaskThatReschedulesItselfRunsAgainInTheNextRound) {
   int runs = 0;
   auto a = Pelko::make<FnTask>("a", 3, [&](FnTask& t) {
      // Reschedules on the first and second run but not on the third, so three rounds of one run
      // each drain the scheduler.
      if (++runs < 3) t.scheduleTask();
   });
   a->scheduleTask();
   EXPECT_EQ(root.runReadyTasks(), 1u);
   EXPECT_EQ(runs, 1);
   EXPECT_TRUE(a->taskScheduled());
   root.runReadyTasks();
   root.runReadyTasks();
   EXPECT_EQ(runs, 3);
   EXPECT_FALSE(root.hasReadyTask());
}

TEST_F(RunaTest, ATaskScheduledDuringARoundWaitsForTheNextOne) {
   auto late = logging("late", 1);
   auto first = Pelko::make<FnTask>("first", 3, [&](FnTask&) {
      log.push_back("first");
      // late has priority 1 and would go ahead of first at 3, yet priority does not let it into a
      // round that has already begun.
      late->scheduleTask();
   });
   first->scheduleTask();
   root.runReadyTasks();
   EXPECT_EQ(log, std::vector<std::string>{"first"});
   root.runReadyTasks();
   EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
}

TEST_F(RunaTest, ShouldYieldAndCurrentlyRunningHoldOnlyInsideTheTasksOwnRun) {
   auto other = logging("other", 3);
   // Each flag starts as the opposite of what is expected, so a body that never ran would fail the
   // test.
   bool runningInside = false, otherRunningInside = true, otherYieldInside = false;
   auto a = Pelko::make<FnTask>("a", 3, [&](FnTask& t) {
      runningInside = t.taskCurrentlyRunning();
      otherRunningInside = other->taskCurrentlyRunning();
      otherYieldInside = other->taskShouldYield();
   });
   // Outside its own run a task is told to yield, so a loop that asks this stops at the first
   // check.
   EXPECT_TRUE(a->taskShouldYield());
   EXPECT_FALSE(a->taskCurrentlyRunning());
   EXPECT_TRUE(a->taskScheduler()->shouldYield());
   a->scheduleTask();
   root.runReadyTasks();
   EXPECT_TRUE(runningInside);
   EXPECT_FALSE(otherRunningInside);
   EXPECT_TRUE(otherYieldInside);
   EXPECT_EQ(root.runningTask(), nullptr);
}

struct BudgetCase {
   Runa::YieldBudget budget;
   std::vector<unsigned> perRun;
};

TEST_F(RunaTest, AYieldingTaskResumesInLaterRoundsAndFinishes) {
   // Each budget is a number of checks and a number of seconds, tried on five items. With 2 checks
   // a run stops at the second, giving 2, 2 and 1. Zero checks set no limit, so all 5 go in one
   // run, while 0.0 seconds yields at the first check. The last case leaves a default budget in
   // the shared scheduler.
   std::vector<BudgetCase> const cases = {
       {{1, Pelko::infinity()}, {1, 1, 1, 1, 1}},
       {{2, Pelko::infinity()}, {2, 2, 1}},
       {{0, Pelko::infinity()}, {5}},
       {{0, 0.0}, {1, 1, 1, 1, 1}},
       {Runa::YieldBudget{}, {5}},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "checks " << c.budget.checks << " seconds " << c.budget.seconds);
      root.yieldBudgetIs(c.budget);
      auto task = Pelko::make<Backlog>();
      // Has to be on before the rounds start: a backlog task whose notifications are off is not
      // run.
      task->hasNotificationActiveIs(true);
      for (int i = 0; i < 5; ++i) task->add(i);
      std::size_t rounds = 0;
      while (root.hasReadyTask()) rounds += root.runReadyTasks();
      EXPECT_EQ(task->perRun, c.perRun);
      EXPECT_EQ(rounds, c.perRun.size());
      EXPECT_EQ(task->taskRunCount(), c.perRun.size());
      EXPECT_EQ(task->taskWorkCount(), 5u);
      EXPECT_EQ(task->taskWorkPending(), 0u);
   }
}

TEST_F(RunaTest, ABacklogTaskRunsOnlyWhileItsNotificationsAreOn) {
   auto task = Pelko::make<Backlog>();
   task->add(1);
   // With notifications off the round neither handles the item nor leaves the task ready; the item
   // stays queued.
   root.runReadyTasks();
   EXPECT_TRUE(task->perRun.empty());
   EXPECT_FALSE(root.hasReadyTask());
   task->hasNotificationActiveIs(true);  // work is waiting: scheduled again
   root.runReadyTasks();
   EXPECT_EQ(task->perRun, std::vector<unsigned>{1});
   // The queue was emptied by the last run, so this add schedules the task again, and switching
   // notifications off must withdraw that.
   task->add(2);
   task->hasNotificationActiveIs(false);
   EXPECT_FALSE(task->taskScheduled());
}

TEST_F(RunaTest, TheDefaultBodyPublishesTheRunNotification) {
   struct Probe : Pelko::Node {
      std::vector<Pelko::FieldId> ids;
      Pelko::Subscriber sub{
          this, [](Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId id, void const*,
                   void const*) { static_cast<Probe*>(s->owner())->ids.push_back(id); }};
   } probe;
   auto task = Pelko::make<Runa::Task>(TaskSchedulerRoot::findOrCreateScheduler(), 3, "plain");
   task->publisher().subscriberAdd(&probe.sub, false);
   task->scheduleTask();
   root.runReadyTasks();
   EXPECT_EQ(probe.ids, std::vector<Pelko::FieldId>{Runa::Task::Attr::run});
}

TEST_F(RunaTest, ADestroyedTaskIsUnscheduled) {
   auto doomed = logging("doomed", 3);
   doomed->scheduleTask();
   // The test holds the only reference, so this destroys the task. Being scheduled does not keep a
   // task alive.
   doomed.reset();
   EXPECT_FALSE(root.hasReadyTask());
   EXPECT_EQ(root.runReadyTasks(), 0u);
}

TEST_F(RunaTest, ATaskDestroyedByAnEarlierTaskOfTheSameRoundDoesNotRun) {
   auto victim = logging("victim", 3), survivor = logging("survivor", 3);
   // killer has priority 1 and so runs before victim, which was already scheduled for the same
   // round. The round must skip victim and count 2 runs, not 3.
   auto killer = Pelko::make<FnTask>("killer", 1, [&](FnTask&) {
      log.push_back("killer");
      victim.reset();
   });
   victim->scheduleTask();
   survivor->scheduleTask();
   killer->scheduleTask();
   EXPECT_EQ(root.runReadyTasks(), 2u);
   EXPECT_EQ(log, (std::vector<std::string>{"killer", "survivor"}));
}

TEST_F(RunaTest, ACountedTaskDroppingItsLastReferenceInItsBodyLivesUntilTheBodyEnds) {
   bool destroyed = false, destroyedInBody = true;
   Pelko::Ptr<FnTask> holder;
   // holder ends up with the only reference, so the reset in the body would destroy the task in
   // mid-run unless the scheduler kept it alive. destroyed must still be false inside the body and
   // true after the round.
   holder = Pelko::make<FnTask>("self", 3, [&](FnTask& t) {
      t.scheduleTask();  // the pending run goes with the task
      holder.reset();
      destroyedInBody = destroyed;
      t.taskWorkCountInc(1);  // still usable
   });
   holder->destroyed = &destroyed;
   holder->scheduleTask();
   root.runReadyTasks();
   EXPECT_FALSE(destroyedInBody);
   EXPECT_TRUE(destroyed);
   EXPECT_FALSE(root.hasReadyTask());
   EXPECT_EQ(root.runningTask(), nullptr);
}

TEST_F(RunaTest, AnUncountedTaskDeletingItselfInItsBodyIsSafe) {
   auto after = logging("after", 3);
   // No counted pointer ever owns this task. Deleting it also destroys the function being
   // executed, so the delete has to be the body's last statement. The run still counts, hence 2,
   // though only after writes to the log.
   auto* self = new FnTask("self", 1, [](FnTask& t) {
      t.scheduleTask();
      delete &t;
   });
   self->scheduleTask();
   after->scheduleTask();
   EXPECT_EQ(root.runReadyTasks(), 2u);
   EXPECT_EQ(log, std::vector<std::string>{"after"});
   EXPECT_FALSE(root.hasReadyTask());
}

TEST_F(RunaTest, TheProcessSchedulerIsFoundAgain) {
   auto s = TaskSchedulerRoot::findOrCreateScheduler();
   ASSERT_TRUE(s);
   EXPECT_EQ(TaskSchedulerRoot::findOrCreateScheduler(), s);
}

}  // namespace
