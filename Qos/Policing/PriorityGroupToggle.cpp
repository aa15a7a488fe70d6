/*
 * Forwards each call to the platform's toggle lookup and keeps no state itself.
 */
#include "Qos/Policing/PriorityGroupToggle.h"

#include "platform/Toggle/Toggle.h"

namespace Qos::Agent {

bool togglejvdPriorityGroupPolicerEnabled() {
   return Toggle::getToggleState("jvdPriorityGroupPolicer", "Qos.json", true);
}

}  // namespace Qos::Agent
