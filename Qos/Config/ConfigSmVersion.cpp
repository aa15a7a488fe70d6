// Request times handed back through the status, so that their writers see
// that the agent has dealt with them: copied unchanged, never compared.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void ConfigSm::handleConfigVersionUpdateTime() {
   if (!config_ || !status_) return;
   auto const time = config_->configVersionUpdateTime();
   TRACE_AT(tracer(), 8, "ConfigSm::handleConfigVersionUpdateTime {}", time);
   status_->configVersionUpdateTimeIs(time);
}

void ConfigSm::handleClearHwStatusErrorRequestTime() {
   if (!hwConfig_ || !status_) return;
   auto const time = hwConfig_->clearHwStatusErrorRequestTime();
   TRACE_AT(tracer(), 8, "ConfigSm::handleClearHwStatusErrorRequestTime {}", time);
   status_->clearHwStatusErrorRequestTimeIs(time);
}

}  // namespace Qos::Agent
