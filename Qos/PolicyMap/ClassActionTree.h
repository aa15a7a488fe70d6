#pragma once
// The shapes of what a policy-map configuration holds below its collections:
// a class action with its policy actions and their rates, and its policers
// with their green, yellow and red actions and their rates; a class
// priority, which holds nothing below it.
#include "Qos/Sm/ConfigTreeFollower.h"

namespace Qos::Agent {

ConfigTreeShape const& classActionShape();
ConfigTreeShape const& classPriorityShape();

}  // namespace Qos::Agent
