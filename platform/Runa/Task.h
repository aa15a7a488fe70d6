#pragma once
// A named cooperative task. Scheduling puts it on the ready queue once
// (scheduling a scheduled task again does nothing); the event loop later
// runs its body, which does one slice of work and stops early when
// taskShouldYield() says so. A task that wants to run again schedules itself
// again. Destroying a task unschedules it.
#include <cstdint>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/TaskScheduler.h"

namespace Runa {

class Task : public Pelko::Node {
public:
   struct Attr {
      // Published to the subscribers each time the task runs.
      static constexpr Pelko::FieldId run = 132;
   };

   Task(Pelko::Ptr<TaskScheduler> scheduler, TaskPriority priority, Pelko::String name);
   ~Task() override;

   Pelko::Ptr<TaskScheduler> const& taskScheduler() const { return scheduler_; }
   Pelko::String const& taskName() const { return name_; }
   TaskPriority taskPriority() const { return priority_; }
   // A scheduled task keeps its place among tasks of the new priority.
   void taskPriorityIs(TaskPriority priority);

   void scheduleTask();
   void unscheduleTask();
   bool taskScheduled() const { return scheduled_; }

   // True inside this task's body.
   bool taskCurrentlyRunning() const;
   // True once the running slice has used its share; true whenever this task
   // is not the one running, so work done outside a run stays short.
   bool taskShouldYield() const;

   // How many times the scheduler has run the task's body.
   Pelko::U64 taskRunCount() const { return runCount_; }
   Pelko::U64 taskWorkCount() const { return workCount_; }
   void taskWorkCountInc(Pelko::U64 n) { workCount_ += n; }
   Pelko::U64 taskWorkPending() const { return workPending_; }
   void taskWorkPendingIs(Pelko::U64 n) { workPending_ = n; }

   Pelko::Publisher const& publisher() const { return publisher_; }

protected:
   // The body. The default publishes Attr::run, so that subscribers do the
   // slice of work inside that callback.
   virtual void run();

private:
   friend class TaskSchedulerRoot;

   Pelko::Ptr<TaskScheduler> scheduler_;
   Pelko::String name_;
   TaskPriority priority_;
   bool scheduled_ = false;
   Pelko::U64 readySeq_ = 0;  // place in the ready queue while scheduled
   Pelko::U64 runCount_ = 0;
   Pelko::U64 workCount_ = 0;
   Pelko::U64 workPending_ = 0;
   Pelko::Publisher publisher_;
};

}  // namespace Runa
