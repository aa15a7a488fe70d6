#include "Runa/TaskScheduler.h"

#include "Runa/TaskSchedulerRoot.h"

namespace Runa {

bool TaskScheduler::shouldYield() const {
   return TaskSchedulerRoot::instance().sliceUsedUp();
}

}  // namespace Runa
