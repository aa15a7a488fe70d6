#pragma once
// A cooperative task that works off a backlog owned by the subclass. A run
// calls processBacklog(), which handles requests until taskShouldYield();
// while backlogSize() is not zero afterwards, the task schedules itself
// again, so the subclass only schedules when its backlog stops being empty.
// A task whose notifications are off does not run; switching them on
// schedules it again when work is waiting.
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/Task.h"

namespace Runa {

class TaskCodefBase : public Task {
public:
   TaskCodefBase(Pelko::Ptr<TaskScheduler> const& scheduler, TaskPriority priority,
                 Pelko::String const& name)
       : Task(scheduler, priority, name) {}

   virtual void hasNotificationActiveIs(bool on);

   // One run: processBacklog, bookkeeping, and a further run while work
   // remains.
   virtual void handleBacklogQuantum();
   virtual Pelko::U32 backlogSize() const { return 0; }
   virtual void updateWorkStats(unsigned done, unsigned pending);
   // Handles requests from the front of the backlog; returns how many. The
   // budget is the slice's real-time share (infinity when only counted).
   virtual unsigned processBacklog(Pelko::Duration budget) = 0;
   virtual void scheduleCodef() { scheduleTask(); }
   virtual void unscheduleCodef() { unscheduleTask(); }

protected:
   void run() override;
};

}  // namespace Runa
