#pragma once
// The value rules of the global sync that hold without a machine: the load
// interval and the DEI map's drop precedence.
#include "model/Qos/Numbers.h"
#include "platform/Interface/LoadIntervalConfig.h"
#include "platform/Pelko/Duration.h"

namespace Qos::Agent {

inline constexpr Pelko::Duration defaultLoadInterval = 300.0;
inline constexpr Pelko::Duration minLoadInterval = 60.0;

// 300 s while the default is asked for or the configured interval is not a
// number; otherwise the configured interval, at least 60 s (an infinite one
// stays infinite).
Pelko::Duration loadIntervalFor(Interface::LoadIntervalConfig const& setting);

// A DEI map value as the configuration holds it: drop precedences 0 to 2
// as they are, anything else unset.
Qos::DropPrecedence deiDropPrecedence(Qos::DropPrecedence configured);

}  // namespace Qos::Agent
