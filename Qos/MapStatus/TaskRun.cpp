#include "Qos/MapStatus/TaskRun.h"

namespace Qos::Agent::MapStatus {

Pelko::Ptr<Runa::Task> taskFor(Pelko::Ptr<Runa::Task> const& held,
                               Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                               Runa::TaskPriority priority, Pelko::String const& name) {
   if (held) {
      held->taskPriorityIs(priority);
      if (held->taskScheduler() == scheduler && held->taskName() == name) return held;
   }
   return Pelko::make<Runa::Task>(scheduler, priority, name);
}

}  // namespace Qos::Agent::MapStatus
