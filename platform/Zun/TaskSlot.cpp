/*
 * Keeps a task and the subscription to its publisher in step: the subscription is dropped before
 * the task is replaced or handed out, and a new task is followed at once.
 */
#include "platform/Zun/TaskSlot.h"

namespace Zun::Gen {

bool TaskSlot::taskIs(Pelko::Ptr<Runa::TaskScheduler> const& scheduler, Runa::TaskPriority priority,
                      Pelko::String const& name) {
   if (task_) {
      task_->taskPriorityIs(priority);
      if (task_->taskScheduler() == scheduler && task_->taskName() == name) return false;
   }
   sub_.unsubscribe();
   task_ = Pelko::make<Runa::Task>(scheduler, priority, name);
   task_->publisher().subscriberAdd(&sub_, false);
   return true;
}

Pelko::Ptr<Runa::Task> TaskSlot::taskDel() {
   sub_.unsubscribe();
   return std::move(task_);
}

void TaskSlot::followingIs(bool on) {
   // The subscribed check makes a repeated call with true do nothing.
   if (on && task_ && !sub_.subscribed()) {
      task_->publisher().subscriberAdd(&sub_, false);
   } else if (!on) {
      sub_.unsubscribe();
   }
}

}  // namespace Zun::Gen
