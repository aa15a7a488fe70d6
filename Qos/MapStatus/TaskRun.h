#pragma once
// A task of a map status machine, followed as one of its inputs: its row
// hands each run of the task to one handler of the machine, unless the
// machine is a zombie.
//
//    SmInput<Runa::Task> cosTask_;
//    using Rows = InputRows<..., InputRowVia<&Sm::cosTask_, TaskRun<&Sm::doInputScan0>>>;
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Runa/Task.h"
#include "platform/Runa/TaskScheduler.h"

namespace Qos::Agent::MapStatus {

template <auto handler>
struct TaskRun {
   template <class Machine>
   static void deliver(Machine& sm, Pelko::FieldId attr, void const*) {
      if (attr == Runa::Task::Attr::run && !sm.zombie()) (sm.*handler)();
   }
};

// The task a slot holding `held` is to hold: `held` itself when it has that
// scheduler and name (it takes the priority), otherwise a new task.
Pelko::Ptr<Runa::Task> taskFor(Pelko::Ptr<Runa::Task> const& held,
                               Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                               Runa::TaskPriority priority, Pelko::String const& name);

// The process's scheduler, which the tasks run on when the control block
// names none.
Pelko::Ptr<Runa::TaskScheduler> processScheduler();

}  // namespace Qos::Agent::MapStatus
