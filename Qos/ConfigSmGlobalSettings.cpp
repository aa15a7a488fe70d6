// Global settings mirrored from the resolved configuration into the status.
#include "ConfigSm.h"
#include "Trace/Trace.h"

namespace Qos::Agent {

void ConfigSm::handleTxQueueShapeRateAdaptive() {
   TRACE_AT(tracer(), 6, "ConfigSm::handleTxQueueShapeRateAdaptive");
   if (!config_ || !status_) return;
   status_->txQueueShapeRateAdaptiveIs(config_->txQueueShapeRateAdaptive());
}

}  // namespace Qos::Agent
