/*
 * Picks the task a slot is to hold, reusing the held one when it matches.
 */
#include "Qos/MapStatus/TaskRun.h"

#include "platform/Runa/TaskSchedulerRoot.h"

namespace Qos::Agent::MapStatus {

Pelko::Ptr<Runa::Task> taskFor(Pelko::Ptr<Runa::Task> const& held,
                               Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                               Runa::TaskPriority priority, Pelko::String const& name) {
   if (held) {
      // Runs before the match test, so a held task about to be replaced takes the new priority
      // too.
      held->taskPriorityIs(priority);
      if (held->taskScheduler() == scheduler && held->taskName() == name) return held;
   }
   return Pelko::make<Runa::Task>(scheduler, priority, name);
}

Pelko::Ptr<Runa::TaskScheduler> processScheduler() {
   return Runa::TaskSchedulerRoot::findOrCreateScheduler();
}

}  // namespace Qos::Agent::MapStatus
