#pragma once
// A task scheduler: the handle tasks are made on. Every scheduler of the
// process feeds the one ready queue of TaskSchedulerRoot, so that priority
// and first-come order hold across schedulers. A scheduler owns no task.
#include <cstdint>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Runa {

// The lower value runs first: a ready task of priority 1 runs before one of
// priority 3; tasks of equal priority run in the order they were scheduled.
using TaskPriority = std::uint8_t;

class TaskScheduler : public Pelko::Node {
public:
   explicit TaskScheduler(Pelko::String name) : name_(std::move(name)) {}
   static Pelko::Ptr<TaskScheduler> TaskSchedulerIs(Pelko::String name) {
      return Pelko::make<TaskScheduler>(std::move(name));
   }

   Pelko::String const& name() const { return name_; }

   // Asked by a running task body: true once the running slice has used its
   // share (and always outside a task body).
   bool shouldYield() const;

private:
   Pelko::String name_;
};

}  // namespace Runa
