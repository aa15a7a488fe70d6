// The global sync's frame: construction, the start-up replay, activation
// and tear-down, and the copies that follow the hardware status, the global
// interface configuration and the input's E2ECC sub-entity.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"

#include <exception>

#include "Qos/GlobalSync/GlobalSyncRules.h"
#include "Qos/Sm/SmCollections.h"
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
   auto sm = Pelko::make<CliInputToQosConfigSyncSm>(cliConfig, config, hwStatus, globalIntfConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig) {
   return CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(cliConfig, config, hwStatus,
                                                                 globalIntfConfig);
}

// Should the replay throw, the subscribers' destruction leaves the inputs
// again.
CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSm(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig)
    : cliConfig_(cliConfig),
      config_(config),
      hwStatus_(hwStatus),
      globalIntfConfig_(globalIntfConfig) {
   subscriptionsIs(true);
   e2eccConfigIs(cliConfig_ ? cliConfig_->e2eccConfig() : nullptr);
   namedMapsFollow();
   handleInitialized();
}

CliInputToQosConfigSyncSm::~CliInputToQosConfigSyncSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      subscriptionsIs(false);
      namedMapsDelAll();
      e2eccConfig_.reset();
      globalIntfConfig_.reset();
      hwStatus_.reset();
      config_.reset();
      cliConfig_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void CliInputToQosConfigSyncSm::subscriptionsIs(bool on) {
   subscriptionIs(cliConfigSub_, cliConfig_, &cliConfigDispatch, on);
   subscriptionIs(hwStatusSub_, hwStatus_, &hwStatusDispatch, on);
   subscriptionIs(globalIntfConfigSub_, globalIntfConfig_, &globalIntfConfigDispatch, on);
   subscriptionIs(e2eccConfigSub_, e2eccConfig_, &e2eccConfigDispatch, on);
}

void CliInputToQosConfigSyncSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   subscriptionsIs(active);
   namedMapsNotificationActiveIs(active);
   zombieFlagIs(wasZombie);
}

void CliInputToQosConfigSyncSm::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   namedMapsZombieIs(zombie);
   zombieFlagIs(zombie);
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

void CliInputToQosConfigSyncSm::e2eccConfigIs(
    Pelko::Ptr<Qos::QosE2eccConfig const> const& e2eccConfig) {
   if (e2eccConfig == e2eccConfig_) return;
   subscriptionIs(e2eccConfigSub_, e2eccConfig_, &e2eccConfigDispatch, false);
   e2eccConfig_ = e2eccConfig;
   // Subscribed with the others: at construction, or while switched on.
   if (notificationActive() || !initialized_)
      subscriptionIs(e2eccConfigSub_, e2eccConfig_, &e2eccConfigDispatch, true);
   if (!zombie()) handleE2eccConfig();
}

Pelko::Ptr<Qos::QosE2eccConfig const> CliInputToQosConfigSyncSm::e2eccConfigDel() {
   subscriptionIs(e2eccConfigSub_, e2eccConfig_, &e2eccConfigDispatch, false);
   return std::move(e2eccConfig_);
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
