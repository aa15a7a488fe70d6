#pragma once
// The value rules of the global sync that hold without a machine: the load
// interval, the time a clear request is stamped with and the DEI map's drop
// precedence.
#include "model/Qos/Numbers.h"
#include "platform/Interface/LoadIntervalConfig.h"
#include "platform/Pelko/Duration.h"

namespace Qos::Agent {

inline constexpr Pelko::Duration defaultLoadInterval = 300.0;
inline constexpr Pelko::Duration minLoadInterval = 60.0;

// 300 s while the default is asked for or the configured interval is not a
// finite number; otherwise the configured interval, at least 60 s.
Pelko::Duration loadIntervalFor(Interface::LoadIntervalConfig const& setting);

// The time a clear request is issued with: now, unless that would not be
// later than the request issued before, whose time it then just passes, so
// that every request carries a time of its own.
Pelko::Duration clearRequestTime(Pelko::Duration now, Pelko::Duration previous);

// A DEI map value as the configuration holds it: drop precedences 0 to 2
// as they are, anything else unset.
Qos::DropPrecedence deiDropPrecedence(Qos::DropPrecedence configured);

}  // namespace Qos::Agent
