// The global settings: each handler reads one setting of the command-line
// input and writes it into the resolved configuration, without comparing,
// so that the configuration follows the input even where something else
// wrote the attribute in between.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "platform/Kiv/System.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

#define QOS_CLI_SYNC_SIGNATURE(handler) "void Qos::Agent::CliInputToQosConfigSyncSm::" #handler "()"

#define QOS_CLI_SYNC_DEFINE_PLAIN(handler, attribute, ...)           \
   void CliInputToQosConfigSyncSm::handler() {                       \
      TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::" #handler); \
      tracer().record(6, QOS_CLI_SYNC_SIGNATURE(handler));           \
      if (!copying()) return;                                        \
      Pelko::Ptr<Qos::Config> const config = config_;                \
      config->attribute##Is(cliConfig_->attribute());                \
   }
QOS_CLI_SYNC_PLAIN_SETTINGS(QOS_CLI_SYNC_DEFINE_PLAIN)
QOS_CLI_SYNC_WATCHDOG_SETTINGS(QOS_CLI_SYNC_DEFINE_PLAIN)
QOS_CLI_SYNC_DEFINE_PLAIN(handlePfcWatchdogOverrideAction, overrideAction)
#undef QOS_CLI_SYNC_DEFINE_PLAIN

#define QOS_CLI_SYNC_DEFINE_SHOWN(handler, attribute, Attribute, shown)           \
   void CliInputToQosConfigSyncSm::handler() {                                    \
      if (!copying()) return;                                                     \
      auto const value = cliConfig_->attribute();                                 \
      TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::" #handler shown, value); \
      tracer().record(6, QOS_CLI_SYNC_SIGNATURE(handler) " {}", value);           \
      Pelko::Ptr<Qos::Config> const config = config_;                             \
      config->attribute##Is(value);                                               \
   }
QOS_CLI_SYNC_SHOWN_SETTINGS(QOS_CLI_SYNC_DEFINE_SHOWN)
#undef QOS_CLI_SYNC_DEFINE_SHOWN

// A clear request travels as a time: the change of the input's request is
// what counts, so its own value is not read. Every write publishes, so a
// second request at the same clock reading still reaches the readers.
#define QOS_CLI_SYNC_DEFINE_CLEAR(handler, attribute, ...)           \
   void CliInputToQosConfigSyncSm::handler() {                       \
      TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::" #handler); \
      tracer().record(6, QOS_CLI_SYNC_SIGNATURE(handler));           \
      if (!config_) return;                                          \
      Pelko::Ptr<Qos::Config> const config = config_;                \
      config->attribute##Is(Kiv::System::currentTime());             \
   }
QOS_CLI_SYNC_CLEAR_REQUESTS(QOS_CLI_SYNC_DEFINE_CLEAR)
#undef QOS_CLI_SYNC_DEFINE_CLEAR

// One handler for both switches: a change of either writes both.
void CliInputToQosConfigSyncSm::handleTosPreserveIpOverGueEnabled() {
   if (!copying()) return;
   bool const v4 = cliConfig_->tosPreserveIpv4OverGueEnabled();
   bool const v6 = cliConfig_->tosPreserveIpv6OverGueEnabled();
   TRACE_AT(tracer(), 6,
            "CliInputToQosConfigSyncSm::handleTosPreserveIpOverGueEnabled IPv4-over-UDP TOS "
            "Preserved : {} IPv6-over-UDP TOS Preserved : {}",
            v4, v6);
   tracer().record(6, QOS_CLI_SYNC_SIGNATURE(handleTosPreserveIpOverGueEnabled) " {} {}", v4, v6);
   Pelko::Ptr<Qos::Config> const config = config_;
   config->tosPreserveIpv4OverGueEnabledIs(v4);
   config->tosPreserveIpv6OverGueEnabledIs(v6);
}

void CliInputToQosConfigSyncSm::handleGlobalEcnConfig() {
   TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::handleGlobalEcnConfig");
   tracer().record(6, QOS_CLI_SYNC_SIGNATURE(handleGlobalEcnConfig));
   if (!copying()) return;
   Pelko::Ptr<Qos::Config> const config = config_;
   if (auto const& ecn = cliConfig_->globalEcnConfig())
      config->globalEcnConfigIs(*ecn);
   else
      config->globalEcnConfigDel();
}

void CliInputToQosConfigSyncSm::handleReservedControlPg() {
   TRACE_AT(tracer(), 6, QOS_CLI_SYNC_SIGNATURE(handleReservedControlPg));
   if (!copying()) return;
   Pelko::Ptr<Qos::Config> const config = config_;
   config->reservedControlPgIs(cliConfig_->reservedControlPg());
}

void CliInputToQosConfigSyncSm::handleHwMonitoredPri(Pelko::U8 priority) {
   TRACE_AT(tracer(), 6, "CliInputToQosConfigSyncSm::handleHwMonitoredPri");
   tracer().record(6,
                   "void Qos::Agent::CliInputToQosConfigSyncSm::handleHwMonitoredPri(Pelko::U8) {}",
                   unsigned(priority));
   if (!copying()) return;
   bool const* const monitored = cliConfig_->hwMonitoredPri(priority);
   Pelko::Ptr<Qos::Config> const config = config_;
   config->hwMonitoredPriIs(priority, monitored && *monitored);
}

#undef QOS_CLI_SYNC_SIGNATURE

}  // namespace Qos::Agent
