// The global ECN and WRED settings, copied from the configuration into the
// status without comparing: the hardware agents take each write as it
// comes.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void ConfigSm::handleGlobalEcnConfig() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleGlobalEcnConfig");
   if (!config_ || !status_) return;
   if (auto const& ecn = config_->globalEcnConfig())
      status_->globalEcnStatusIs(*ecn);
   else
      status_->globalEcnStatusDel();
}

void ConfigSm::handleEcnAllowNonEct() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnAllowNonEct");
   if (!config_ || !status_) return;
   status_->ecnAllowNonEctIs(config_->ecnAllowNonEct());
}

void ConfigSm::handleEcnAllowNonEctWithDropPrecedence() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnAllowNonEctWithDropPrecedence");
   if (!config_ || !status_) return;
   status_->ecnAllowNonEctWithDropPrecedenceIs(config_->ecnAllowNonEctWithDropPrecedence());
}

void ConfigSm::handleWredAllowEct() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleWredAllowEct");
   if (!config_ || !status_) return;
   status_->wredAllowEctIs(config_->wredAllowEct());
}

}  // namespace Qos::Agent
