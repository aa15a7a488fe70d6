#pragma once
// One task of a generated machine and the subscription through which each
// run of the task calls the machine's dispatch function (Runa::Task's run
// notification).
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/String.h"
#include "platform/Runa/Task.h"
#include "platform/Runa/TaskScheduler.h"

namespace Zun::Gen {

class TaskSlot {
public:
   TaskSlot(Pelko::Node* owner, Pelko::Subscriber::Dispatch dispatch) : sub_(owner, dispatch) {}
   TaskSlot(TaskSlot const&) = delete;
   TaskSlot& operator=(TaskSlot const&) = delete;

   Pelko::Ptr<Runa::Task> const& task() const { return task_; }

   // A held task with this scheduler and name stays, taking the priority,
   // and false is returned. Otherwise a new task takes the held one's place
   // and is followed, and true is returned.
   bool taskIs(Pelko::Ptr<Runa::TaskScheduler> const& scheduler, Runa::TaskPriority priority,
               Pelko::String const& name);
   // Leaves the task and hands it to the caller (null when there is none).
   Pelko::Ptr<Runa::Task> taskDel();

   // Follows or leaves the held task's run notification.
   void followingIs(bool on);
   bool following() const { return sub_.subscribed(); }

private:
   Pelko::Ptr<Runa::Task> task_;
   Pelko::Subscriber sub_;  // declared after task_, so it leaves first
};

}  // namespace Zun::Gen
