// Request times handed back through the status, so that their writers see
// that the agent has dealt with them: copied unchanged, never compared.
#include "Qos/Config/GlobalMirrors.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void GlobalMirrors::handleConfigVersionUpdateTime() {
   if (!in_.config || !in_.status) return;
   auto const time = in_.config->configVersionUpdateTime();
   TRACE_AT(tracer(), 8, "ConfigSm::handleConfigVersionUpdateTime {}", time);
   tracer().record(8, "void Qos::Agent::ConfigSm::handleConfigVersionUpdateTime() {}", time);
   in_.status->configVersionUpdateTimeIs(time);
}

void GlobalMirrors::handleClearHwStatusErrorRequestTime() {
   if (!in_.hwConfig || !in_.status) return;
   auto const time = in_.hwConfig->clearHwStatusErrorRequestTime();
   TRACE_AT(tracer(), 8, "ConfigSm::handleClearHwStatusErrorRequestTime {}", time);
   tracer().record(8, "void Qos::Agent::ConfigSm::handleClearHwStatusErrorRequestTime() {}", time);
   in_.status->clearHwStatusErrorRequestTimeIs(time);
}

}  // namespace Qos::Agent
