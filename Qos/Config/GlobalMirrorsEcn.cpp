// The global ECN and WRED settings, copied from the configuration into the
// status without comparing: the hardware agents take each write as it
// comes.
#include "Qos/Config/GlobalMirrors.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void GlobalMirrors::handleGlobalEcnConfig() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleGlobalEcnConfig");
   if (!in_.config || !in_.status) return;
   if (auto const& ecn = in_.config->globalEcnConfig())
      in_.status->globalEcnStatusIs(*ecn);
   else
      in_.status->globalEcnStatusDel();
}

void GlobalMirrors::handleEcnAllowNonEct() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnAllowNonEct");
   if (!in_.config || !in_.status) return;
   in_.status->ecnAllowNonEctIs(in_.config->ecnAllowNonEct());
}

void GlobalMirrors::handleEcnAllowNonEctWithDropPrecedence() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnAllowNonEctWithDropPrecedence");
   if (!in_.config || !in_.status) return;
   in_.status->ecnAllowNonEctWithDropPrecedenceIs(in_.config->ecnAllowNonEctWithDropPrecedence());
}

void GlobalMirrors::handleWredAllowEct() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleWredAllowEct");
   if (!in_.config || !in_.status) return;
   in_.status->wredAllowEctIs(in_.config->wredAllowEct());
}

}  // namespace Qos::Agent
