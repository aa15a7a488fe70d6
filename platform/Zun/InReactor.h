#pragma once
// Marks a machine as handling a change notification for the guard's life,
// so that no scan yields inside it. The guard holds the machine alive and
// puts the flag back as it found it, also when an exception passes.
#include "platform/Pelko/Ptr.h"
#include "platform/Zun/InputStateMachine.h"

namespace Zun::Gen {

class InReactor {
public:
   explicit InReactor(InputStateMachine* sm)
       : sm_(sm && sm->references() ? sm : nullptr), raw_(sm), was_(sm && sm->inReactor()) {
      if (raw_) raw_->inReactorIs(true);
   }
   ~InReactor() {
      if (raw_) raw_->inReactorIs(was_);
   }
   InReactor(InReactor const&) = delete;
   InReactor& operator=(InReactor const&) = delete;

private:
   Pelko::Ptr<InputStateMachine> sm_;  // null while the machine is still being constructed
   InputStateMachine* raw_;
   bool was_;
};

}  // namespace Zun::Gen
