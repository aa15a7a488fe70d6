#pragma once
// The shape of the interface-policing status as the shared policers of the
// policy-maps read it: the profiles with their values, the policer instances
// and the priority-group instances that name profiles.
#include "Qos/Sm/ConfigTreeFollower.h"

namespace Qos::Agent {

ConfigTreeShape const& policingStatusShape();

}  // namespace Qos::Agent
