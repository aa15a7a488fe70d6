/*
 * Stateless functions that bound a configured load interval and filter a drop precedence.
 */
#include "Qos/GlobalSync/GlobalSyncRules.h"

#include <cmath>

namespace Qos::Agent {

Pelko::Duration loadIntervalFor(Interface::LoadIntervalConfig const& setting) {
   // NaN compares false with everything, so the minimum below would let it through.
   if (setting.useDefault || std::isnan(setting.interval)) return defaultLoadInterval;
   // 45 becomes 60, while 90 stays 90.
   return setting.interval < minLoadInterval ? minLoadInterval : setting.interval;
}

Qos::DropPrecedence deiDropPrecedence(Qos::DropPrecedence configured) {
   return configured.value() <= 2 ? configured : Qos::DropPrecedence();
}

}  // namespace Qos::Agent
