#pragma once
// Base of the generated machines that follow a program's inputs. A subclass
// calls handleInitialized() as the last step of its constructor; that marks
// the machine initialised and starts it: first doInitializeTask() (make the
// scan tasks), then doInputScan() (the first scan). The generated scans and
// handlers do nothing while the machine is not initialised.
//
// While the in-reactor flag is set (a change notification is being handled,
// see InReactor) scans never yield.
#include "platform/Pelko/Node.h"

namespace Zun::Gen {

class InputStateMachine : public Pelko::Node {
public:
   InputStateMachine() = default;
   ~InputStateMachine() override = default;

   bool initialized() const { return initialized_; }
   // A second call does nothing.
   void handleInitialized();

   // Whether the program's first scan of all inputs is complete.
   virtual bool initialScanDone() const { return true; }
   virtual void doInputScan() {}
   virtual void doInitializeTask() {}
   virtual void inReactorIs(bool inReactor) { inReactor_ = inReactor; }
   virtual bool inReactor() const { return inReactor_; }
   // Whether the program runs without tasks.
   virtual bool synchronous() const { return false; }

   // Overrides call these first.
   virtual void hasNotificationActiveIs(bool active) { notificationActiveFlagIs(active); }
   void kivDoZombieReactors(bool zombie) override { zombieFlagIs(zombie); }

private:
   bool initialized_ = false;
   bool inReactor_ = false;
};

}  // namespace Zun::Gen
