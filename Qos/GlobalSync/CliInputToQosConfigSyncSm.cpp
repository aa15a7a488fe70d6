// The global sync's frame: construction, the start-up replay, activation
// and tear-down, and the copies that follow the hardware status, the global
// interface configuration and the input's E2ECC sub-entity.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"

#include "Qos/GlobalSync/GlobalSyncRules.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Trace::Facility& CliInputToQosConfigSyncSm::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Pelko::Ptr<CliInputToQosConfigSyncSm> CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig) {
   return switchedOn(cliConfig, config, hwStatus, globalIntfConfig);
}

Pelko::Ptr<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig) {
   return CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(cliConfig, config, hwStatus,
                                                                 globalIntfConfig);
}

// The input's E2ECC sub-entity is followed from the start, and copied as
// soon as it is found; then the named maps' nested machines and the replay.
CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSm(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig)
    : cliConfig_(cliConfig),
      config_(config),
      hwStatus_(hwStatus),
      globalIntfConfig_(globalIntfConfig),
      e2eccConfig_(cliConfig ? cliConfig->e2eccConfig() : nullptr) {
   startUp([&] {
      if (e2eccConfig_) handleE2eccConfig();
      namedMapsFollow();
      handleInitialized();
   });
}

CliInputToQosConfigSyncSm::~CliInputToQosConfigSyncSm() {
   tearDown([&] { namedMapsDelAll(); });
}

void CliInputToQosConfigSyncSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "CliInputToQosConfigSyncSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::CliInputToQosConfigSyncSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   handlePfcGlobalEnabled();
   handlePfcTaggedUseTrust();
   handleRxPfcPrioritiesHonored();
   handleHwConfigVerificationEnabled();
   handleCosRewriteEnabled();
   handleDscpRewriteEnabled();
   handleExpRewriteEnabled();
   handleDscpRewritePerBridgedInterfaceEnabled();
   handleTosPreserveIpOverGueEnabled();
   handleTxQueueShapeRateAdaptive();
   handleGlobalEcnConfig();
   handleEcnDelayThreshold();
   handleEcnAllowNonEct();
   handleWredAllowEct();
   handleEcnAllowNonEctWithDropPrecedence();
   handleReservedControlPg();
   handlePfcWatchdogTimeout();
   handlePfcWatchdogAction();
   handlePfcWatchdogNonDisruptiveAction();
   handlePfcWatchdogRecoveryCfg();
   handlePfcWatchdogPollingInterval();
   handlePfcWatchdogNonDisruptivePriorities();
   handlePfcWatchdogForcedNonDisruptiveBehaviour();
   if (copying()) {
      // Priorities the input no longer has are reset, as a change would.
      cliConfig_->hwMonitoredPriForEach([&](Pelko::U8 p, bool) { handleHwMonitoredPri(p); });
      config_->hwMonitoredPriForEach([&](Pelko::U8 p, bool) {
         if (!cliConfig_->hwMonitoredPri(p)) handleHwMonitoredPri(p);
      });
   }
   handlePfcWatchdogOverrideAction();
   namedMapsReplay();
   handleE2eccConfig();
   handleGlobalConfigLoadInterval();
   initQosMaps();
   if (hwStatus_ && (hwStatus_->txQueueSchedulerProfileSupported() ||
                     hwStatus_->perTxQueueSchedulerProfileSupported()))
      initializeTxQueueToSchedulerProfile();
}

void CliInputToQosConfigSyncSm::handleGlobalConfigLoadInterval() {
   if (!config_ || !globalIntfConfig_) return;
   config_->loadIntervalIs(Qos::LoadInterval(loadIntervalFor(globalIntfConfig_->loadInterval())));
}

void CliInputToQosConfigSyncSm::initializeTxQueueToSchedulerProfile() {
   tracer().text(6, "CliInputToQosConfigSyncSm::initializeTxQueueToSchedulerProfile");
   if (!hwStatus_ || !hwStatus_->txQueueSchedulerProfileSupported()) return;
   for (std::size_t q = 0; q < Qos::TxQueueId::slots; ++q)
      handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId(q));
}

// Without the capability the output keeps whatever it held.
void CliInputToQosConfigSyncSm::handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId queue) {
   tracer().text(6, "CliInputToQosConfigSyncSm::handleGlobalTxQueueToSchedulerProfile ( txqId:{} )",
                 unsigned(queue.value()));
   if (!copying() || !hwStatus_ || !hwStatus_->txQueueSchedulerProfileSupported()) return;
   config_->globalTxQueueToSchedulerProfileIs(queue,
                                              cliConfig_->globalTxQueueToSchedulerProfile(queue));
}

// Followed with the others: at construction, or while switched on.
void CliInputToQosConfigSyncSm::e2eccConfigIs(
    Pelko::Ptr<Qos::QosE2eccConfig const> const& e2eccConfig) {
   if (!inputIs(e2eccConfig_, e2eccConfig)) return;
   if (!zombie()) handleE2eccConfig();
}

Pelko::Ptr<Qos::QosE2eccConfig const> CliInputToQosConfigSyncSm::e2eccConfigDel() {
   Pelko::Ptr<Qos::QosE2eccConfig const> followed = e2eccConfig_.get();
   inputIs(e2eccConfig_, Pelko::Ptr<Qos::QosE2eccConfig const>());
   return followed;
}

// Without an input sub-entity the flag is reset, so that the output says
// what a fresh start on this input would; without an output one nothing is
// made for a flag that is off anyway.
void CliInputToQosConfigSyncSm::handleE2eccConfig() {
   tracer().text(6, "CliInputToQosConfigSyncSm::handleE2eccConfig");
   if (!config_) return;
   if (e2eccConfig_)
      config_->e2eccConfigIs()->globalEnabledIs(e2eccConfig_->globalEnabled());
   else if (auto const out = config_->e2eccConfig())
      out->globalEnabledIs(false);
}

}  // namespace Qos::Agent
