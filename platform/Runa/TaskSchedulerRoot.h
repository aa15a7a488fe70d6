#pragma once
// The process's task-scheduler root: the one ready queue of every scheduler,
// the slice budget that decides when a running task should yield, and the
// process's default scheduler. The event loop runs the ready tasks between
// timer events; nothing here runs on its own.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/TaskScheduler.h"

namespace Runa {

class Task;

// A slice ends when its task has asked taskShouldYield() `checks` times (0:
// no limit by count) or has run for `seconds` of real time. Counting keeps
// runs deterministic; the default bounds a slice to 100 items of work.
struct YieldBudget {
   std::uint32_t checks = 100;
   Pelko::Duration seconds = Pelko::infinity();
};

class TaskSchedulerRoot {
public:
   static TaskSchedulerRoot& instance();
   // The process's scheduler, made on first use.
   static Pelko::Ptr<TaskScheduler> findOrCreateScheduler();

   YieldBudget const& yieldBudget() const { return budget_; }
   void yieldBudgetIs(YieldBudget budget) { budget_ = budget; }

   bool hasReadyTask() const { return !ready_.empty(); }
   std::size_t readyTasks() const { return ready_.size(); }
   Task* runningTask() const { return running_; }

   // One check of the running slice against the budget; once used up it
   // stays used up until the slice ends. True when no task is running.
   bool sliceUsedUp();

   // Runs the tasks that are ready now, by priority and then in scheduling
   // order. A task scheduled meanwhile, also one that reschedules itself,
   // waits for the next call, so that timers get their turn in between.
   // Returns the number of tasks run.
   std::size_t runReadyTasks();

   // For tests: nothing ready, the default budget.
   void reset();

private:
   friend class Task;
   using Key = std::pair<TaskPriority, Pelko::U64>;

   TaskSchedulerRoot() = default;
   void enqueue(Task* task) { enqueue(task, nextSeq_++); }
   void enqueue(Task* task, Pelko::U64 seq);
   void dequeue(Task* task);
   // A task being destroyed: off the queue, and no longer the running one.
   void forget(Task* task);
   void runOne(Task* task);

   std::map<Key, Task*> ready_;
   Pelko::U64 nextSeq_ = 0;
   Task* running_ = nullptr;
   std::uint32_t sliceChecks_ = 0;
   bool sliceUsedUp_ = false;
   std::chrono::steady_clock::time_point sliceStart_;
   YieldBudget budget_;
   Pelko::Ptr<TaskScheduler> scheduler_;
};

}  // namespace Runa
