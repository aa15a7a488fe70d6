/*
 * Starts a machine once, setting the flag before either hook can run.
 */
#include "platform/Zun/InputStateMachine.h"

namespace Zun::Gen {

void InputStateMachine::handleInitialized() {
   if (initialized_) return;
   initialized_ = true;
   doInitializeTask();
   doInputScan();
}

}  // namespace Zun::Gen
