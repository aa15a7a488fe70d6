#include "Qos/GlobalSync/GlobalSyncRules.h"

#include <cmath>
#include <limits>

namespace Qos::Agent {

Pelko::Duration loadIntervalFor(Interface::LoadIntervalConfig const& setting) {
   if (setting.useDefault || !std::isfinite(setting.interval)) return defaultLoadInterval;
   return setting.interval < minLoadInterval ? minLoadInterval : setting.interval;
}

Pelko::Duration clearRequestTime(Pelko::Duration now, Pelko::Duration previous) {
   if (now > previous || !std::isfinite(previous)) return now;
   return std::nextafter(previous, std::numeric_limits<Pelko::Duration>::infinity());
}

Qos::DropPrecedence deiDropPrecedence(Qos::DropPrecedence configured) {
   return configured.value() <= 2 ? configured : Qos::DropPrecedence();
}

}  // namespace Qos::Agent
