/*
 * Passes the yield question to the root, which tracks the one running slice.
 */
#include "platform/Runa/TaskScheduler.h"

#include "platform/Runa/TaskSchedulerRoot.h"

namespace Runa {

bool TaskScheduler::shouldYield() const {
   return TaskSchedulerRoot::instance().sliceUsedUp();
}

}  // namespace Runa
