/*
 * A task's scheduling state and priority changes, with the queueing itself left to the
 * TaskSchedulerRoot singleton; running a task means publishing Attr::run to its subscribers.
 */
#include "platform/Runa/Task.h"

#include "platform/Runa/TaskSchedulerRoot.h"

namespace Runa {

Task::Task(Pelko::Ptr<TaskScheduler> scheduler, TaskPriority priority, Pelko::String name)
    : scheduler_(std::move(scheduler)), name_(std::move(name)), priority_(priority) {}

Task::~Task() {
   TaskSchedulerRoot::instance().forget(this);
}

void Task::taskPriorityIs(TaskPriority priority) {
   if (priority == priority_) return;
   auto& root = TaskSchedulerRoot::instance();
   bool const wasScheduled = scheduled_;
   // Dequeue happens while priority_ still holds the value the task was queued under. Unlike
   // scheduleTask, the enqueue below hands back the existing readySeq_.
   if (wasScheduled) root.dequeue(this);
   priority_ = priority;
   if (wasScheduled) root.enqueue(this, readySeq_);
}

void Task::scheduleTask() {
   if (!scheduled_) TaskSchedulerRoot::instance().enqueue(this);
}

void Task::unscheduleTask() {
   if (scheduled_) TaskSchedulerRoot::instance().dequeue(this);
}

bool Task::taskCurrentlyRunning() const {
   return TaskSchedulerRoot::instance().runningTask() == this;
}

bool Task::taskShouldYield() const {
   // A task that is not the running one is always told to yield.
   return !taskCurrentlyRunning() || TaskSchedulerRoot::instance().sliceUsedUp();
}

void Task::run() {
   publisher_.publish(Attr::run);
}

}  // namespace Runa
