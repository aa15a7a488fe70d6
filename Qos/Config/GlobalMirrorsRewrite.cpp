// The rewrite switches but the CoS one: copied unchanged from the resolved
// configuration into the status, where the hardware agents read them, on
// every change and once at start-up.
#include "Qos/Config/GlobalMirrors.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

#define QOS_CONFIG_SM_COPY_SWITCH(handler, attribute, Attribute, level, detail) \
   void GlobalMirrors::handler() {                                              \
      if (!in_.config || !in_.status) return;                                   \
      bool const enabled = in_.config->attribute();                             \
      TRACE_AT(tracer(), level, "ConfigSm::" #handler detail, enabled);         \
      in_.status->attribute##Is(enabled);                                       \
   }
QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_COPY_SWITCH)
#undef QOS_CONFIG_SM_COPY_SWITCH

// The hardware takes the two as one setting, so both are written on a
// change of either.
void GlobalMirrors::handleTosPreserveIpOverGueEnabled() {
   if (!in_.config || !in_.status) return;
   bool const ipv4 = in_.config->tosPreserveIpv4OverGueEnabled();
   bool const ipv6 = in_.config->tosPreserveIpv6OverGueEnabled();
   TRACE_AT(tracer(), 8,
            "ConfigSm::handleTosPreserveIpOverGueEnabled IPv4-over-UDP TOS Preserved : {} "
            "IPv6-over-UDP TOS Preserved : {}",
            ipv4, ipv6);
   in_.status->tosPreserveIpv4OverGueEnabledIs(ipv4);
   in_.status->tosPreserveIpv6OverGueEnabledIs(ipv6);
}

void GlobalMirrors::initRewriteSwitches() {
#define QOS_CONFIG_SM_REPLAY_SWITCH(handler, ...) handler();
   QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_REPLAY_SWITCH)
#undef QOS_CONFIG_SM_REPLAY_SWITCH
   handleTosPreserveIpOverGueEnabled();
}

}  // namespace Qos::Agent
