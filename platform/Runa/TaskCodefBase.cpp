/*
 * Runs backlog work one slice at a time: run() does nothing while notifications are off, otherwise
 * it processes, records the counts and reschedules.
 */
#include "platform/Runa/TaskCodefBase.h"

#include "platform/Runa/TaskSchedulerRoot.h"

namespace Runa {

void TaskCodefBase::hasNotificationActiveIs(bool on) {
   if (on == notificationActive()) return;
   notificationActiveFlagIs(on);
   if (!on) {
      unscheduleCodef();
   } else if (backlogSize() != 0) {
      // Requests that queued up while notifications were off caused no run, so they need this one.
      scheduleCodef();
   }
}

void TaskCodefBase::handleBacklogQuantum() {
   unsigned const done = processBacklog(TaskSchedulerRoot::instance().yieldBudget().seconds);
   unsigned const pending = backlogSize();
   updateWorkStats(done, pending);
   if (pending != 0) scheduleTask();
}

void TaskCodefBase::updateWorkStats(unsigned done, unsigned pending) {
   taskWorkCountInc(done);
   taskWorkPendingIs(pending);
}

void TaskCodefBase::run() {
   if (notificationActive()) handleBacklogQuantum();
}

}  // namespace Runa
