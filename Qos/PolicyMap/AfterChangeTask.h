#pragma once
// A task that calls one member of its machine once the change under way is
// complete: the writes of one change that each call for the same work are
// answered by one run. It reaches its machine through a raw pointer the
// machine clears when it goes.
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Runa/Task.h"

namespace Qos::Agent {

template <class Machine, void (Machine::*member)()>
class AfterChangeTask : public Runa::Task {
public:
   static constexpr Runa::TaskPriority priority = 3;

   AfterChangeTask(Runa::TaskScheduler* scheduler, Machine* owner, Pelko::String name)
       : Task(Pelko::Ptr<Runa::TaskScheduler>(scheduler), priority, std::move(name)),
         owner_(owner) {}
   void ownerIs(Machine* owner) { owner_ = owner; }

protected:
   void run() override {
      runGuarded(owner_, [](Machine& sm) { (sm.*member)(); });
   }

private:
   Machine* owner_;
};

}  // namespace Qos::Agent
