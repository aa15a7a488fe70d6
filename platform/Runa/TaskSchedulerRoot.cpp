/*
 * Keeps ready tasks in a map ordered by priority and then by a rising sequence number, and runs
 * them one slice at a time. runReadyTasks() hands each task to runOne(), which resets the slice
 * state that sliceUsedUp() then advances whenever the body asks.
 */
#include "platform/Runa/TaskSchedulerRoot.h"

#include <vector>

#include "platform/Pelko/Assertion.h"
#include "platform/Runa/Task.h"

namespace Runa {

TaskSchedulerRoot& TaskSchedulerRoot::instance() {
   // Never destroyed: tasks that outlive static destruction still unschedule.
   static auto* root = new TaskSchedulerRoot;
   return *root;
}

Pelko::Ptr<TaskScheduler> TaskSchedulerRoot::findOrCreateScheduler() {
   auto& root = instance();
   if (!root.scheduler_) root.scheduler_ = TaskScheduler::TaskSchedulerIs("root");
   return root.scheduler_;
}

bool TaskSchedulerRoot::sliceUsedUp() {
   if (!running_) return true;
   if (sliceUsedUp_) return true;
   ++sliceChecks_;
   // With checks at 100, the first 99 calls return false and the 100th returns true.
   if (budget_.checks && sliceChecks_ >= budget_.checks) sliceUsedUp_ = true;
   if (budget_.seconds < Pelko::infinity()) {
      std::chrono::duration<double> const ran = std::chrono::steady_clock::now() - sliceStart_;
      if (ran.count() >= budget_.seconds) sliceUsedUp_ = true;
   }
   return sliceUsedUp_;
}

std::size_t TaskSchedulerRoot::runReadyTasks() {
   PELKO_ASSERT_MSG(!running_, "task body runs the task queue");
   std::vector<Key> due;
   due.reserve(ready_.size());
   for (auto const& entry : ready_) due.push_back(entry.first);
   std::size_t ran = 0;
   for (auto const& key : due) {
      // Looked up again by key, because an earlier body may have changed the queue. A rescheduled
      // task has a new sequence number, so its old key cannot match.
      auto it = ready_.find(key);
      if (it == ready_.end()) continue;  // unscheduled or destroyed meanwhile
      Task* task = it->second;
      ready_.erase(it);
      // Cleared before the body runs, or the task could not schedule itself again from inside it.
      task->scheduled_ = false;
      runOne(task);
      ++ran;
   }
   return ran;
}

void TaskSchedulerRoot::runOne(Task* task) {
   // A counted task may drop its last reference inside its body; one that
   // nobody counts may delete itself. Neither is touched after the body.
   Pelko::AnchorPtr<Task> anchor(task->references() ? task : nullptr);
   // Clears running_ even when the body throws, and before the anchor, declared earlier, lets go
   // of the task.
   struct Running {
      TaskSchedulerRoot& root;
      ~Running() { root.running_ = nullptr; }
   } running{*this};
   running_ = task;
   ++task->runCount_;
   sliceChecks_ = 0;
   sliceUsedUp_ = false;
   if (budget_.seconds < Pelko::infinity()) sliceStart_ = std::chrono::steady_clock::now();
   task->run();
}

void TaskSchedulerRoot::reset() {
   PELKO_ASSERT_MSG(!running_, "reset inside a task body");
   for (auto& entry : ready_) entry.second->scheduled_ = false;
   ready_.clear();
   budget_ = YieldBudget{};
}

void TaskSchedulerRoot::enqueue(Task* task, Pelko::U64 seq) {
   ready_.emplace(Key{task->priority_, seq}, task);
   task->scheduled_ = true;
   task->readySeq_ = seq;
}

void TaskSchedulerRoot::dequeue(Task* task) {
   // The key is rebuilt from the task, so priority_ must not change while the task is queued.
   ready_.erase(Key{task->priority_, task->readySeq_});
   task->scheduled_ = false;
}

void TaskSchedulerRoot::forget(Task* task) {
   if (task->scheduled_) dequeue(task);
   if (running_ == task) running_ = nullptr;
}

}  // namespace Runa
