#include "Qos/Pfc/IntfPfcStatusSm.h"

#include "Qos/Pfc/PfcWatchdogInterval.h"
#include "Qos/Sm/SmCollections.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

PfcWatchdogTimers timersOf(Pfc::PortTimerConfig const& c) {
   return {c.timeout, c.recoveryTime, c.forcedRecovery, c.pollingInterval};
}

// The operational interval is the entry's own; the rest is configuration.
bool sameConfiguredTimers(Pfc::PortTimerConfig a, Pfc::PortTimerConfig const& b) {
   a.operPollingInterval = b.operPollingInterval;
   return a.isEq(b);
}

}  // namespace

Trace::Facility& IntfPfcStatusSm::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Pelko::WorkCount& IntfPfcStatusSm::dispatchCount() {
   static Pelko::WorkCount count("Qos::Agent::IntfPfcStatusSm dispatches");
   return count;
}

Pelko::WorkCount const& IntfPfcStatusSm::dispatches() {
   return dispatchCount();
}

Pelko::Ptr<IntfPfcStatusSm> IntfPfcStatusSm::IntfPfcStatusSmIs(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return switchedOn(intfStatus, pfcConfig);
}

Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSmFactory(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return IntfPfcStatusSm::IntfPfcStatusSmIs(intfStatus, pfcConfig);
}

IntfPfcStatusSm::IntfPfcStatusSm(Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
                                 Pelko::Ptr<Pfc::Config> const& pfcConfig)
    : intfStatus_(nonNullArg(intfStatus, {"intfStatus", "Qos::Agent::IntfPfcStatusSm"})),
      pfcDcbConfig_(pfcConfig) {
   startUp([&] {
      pfcPortStatusIs(intfStatus_->pfcPortStatus());
      handleInitialized();
   });
}

IntfPfcStatusSm::~IntfPfcStatusSm() {
   tearDown();
}

void IntfPfcStatusSm::pfcDcbConfigOperPollingIntervalChanged() {
   dispatchCount().add();
   if (inputsFollowed() && !zombie()) updatePfcWatchdogActiveStatus();
}

// The entry last found stands for a lookup while the DCB configuration is
// still its parent: only the configuration's factory makes entries, each
// under its own name, and removal clears an entry's parent.
Pelko::Ptr<Pfc::PortConfig> IntfPfcStatusSm::entry() const {
   if (!pfcDcbConfig_) return nullptr;
   if (!entry_ || entry_->parent() != pfcDcbConfig_.ptr())
      entry_ = pfcDcbConfig_->portConfig(name());
   return entry_;
}

// One search of the DCB configuration: its factory hands over an entry
// already there, and only a new one is given the enable flag.
Pelko::Ptr<Pfc::PortConfig> IntfPfcStatusSm::entryIs() {
   if (!pfcDcbConfig_) return nullptr;
   if (entry_ && entry_->parent() == pfcDcbConfig_.ptr()) return entry_;
   std::size_t const entries = pfcDcbConfig_->portConfigSize();
   entry_ = pfcDcbConfig_->portConfigIs(name());
   if (pfcDcbConfig_->portConfigSize() != entries)
      entry_->enabledIs(pfcPortStatus_ && pfcPortStatus_->enabled());
   return entry_;
}

// The new status is followed while the machine follows its inputs.
void IntfPfcStatusSm::pfcPortStatusIs(Pelko::Ptr<Pfc::PortConfig const> const& status) {
   if (!inputIs(pfcPortStatus_, status)) return;
   if (pfcPortStatus_ && !zombie()) {
      handlePfcIntfStatus();
      handlePfcTimerIntfStatus();
   }
   handlePfcPortStatus();
}

void IntfPfcStatusSm::handlePfcPortStatus() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::handlePfcPortStatus", intfId());
   if (!pfcDcbConfig_) return;
   if (pfcPortStatus_) {
      entryIs();
   } else {
      pfcDcbConfig_->portConfigDel(name());
      entry_ = nullptr;
   }
}

void IntfPfcStatusSm::handlePfcIntfStatus() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::handlePfcIntfStatus", intfId());
   auto const port = entryIs();
   if (!port || !pfcPortStatus_) return;
   port->enabledIs(pfcPortStatus_->enabled());
   port->prioritiesIs(pfcPortStatus_->priorities());
   port->watchdogEnabledIs(pfcPortStatus_->watchdogEnabled());
   port->watchdogPortActionIs(pfcPortStatus_->watchdogPortAction());
   updatePfcWatchdogActiveStatus();
}

// A re-resolution of the interface that leaves its timers as they were
// writes nothing: no version raise, no repeated message.
void IntfPfcStatusSm::handlePfcTimerIntfStatus() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::handlePfcTimerIntfStatus", intfId());
   auto const port = entry();
   if (!port || !pfcPortStatus_) return;
   Pfc::PortTimerConfig timers = pfcPortStatus_->portTimerConfig();
   if (sameConfiguredTimers(timers, port->portTimerConfig())) return;
   Pelko::Duration const interval = handlePfcPortWatchdogConfig();
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::handlePfcTimerIntfStatus operPollingInterval = {}",
            intfId(), interval);
   timers.operPollingInterval = interval;
   port->portTimerConfigIs(timers);
   port->portWatchdogVersionInc(1);
   updatePfcWatchdogActiveStatus();
}

Pelko::Duration IntfPfcStatusSm::handlePfcPortWatchdogConfig() {
   tracer().text(6, "IntfPfcStatusSm( {} )::handlePfcPortWatchdogConfig", intfId());
   if (tracer().enabled(6))
      tracer().record(6, "IntfPfcStatusSm::handlePfcPortWatchdogConfig {}", intfId().shortName());
   if (!pfcPortStatus_) return 0;
   auto const port = entry();
   PfcWatchdogTimers const now = timersOf(pfcPortStatus_->portTimerConfig());
   PfcWatchdogTimers const before = port ? timersOf(port->portTimerConfig()) : PfcWatchdogTimers{};
   PfcWatchdogOutcome const outcome = pfcWatchdogOutcome(now, before, PfcConflictReporting::always);
   pfcWatchdogOutcomeLog(outcome, now, fmt::format(" on interface {}", name()));
   return outcome.interval;
}

void IntfPfcStatusSm::updatePfcWatchdogActiveStatus() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::updatePfcWatchdogActiveStatus", intfId());
   auto const port = entry();
   if (!port) return;
   Pelko::Duration const global = pfcDcbConfig_->watchdogOperPollingInterval();
   Pfc::PortTimerConfig const& timers = port->portTimerConfig();
   Pelko::Duration const own = timers.isEq(Pfc::PortTimerConfig{}) ? 0 : timers.operPollingInterval;
   port->watchdogActiveIs(port->enabled() && port->watchdogEnabled() && (global != 0 || own != 0));
}

// An entry left from before is rewritten from the status, or deleted when
// the status has no PFC port status.
void IntfPfcStatusSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::handleInitialized", intfId());
   PELKO_ASSERT(!initialized());
   handlePfcPortStatus();
   if (pfcPortStatus_) {
      handlePfcIntfStatus();
      handlePfcTimerIntfStatus();
   }
   initialized_ = true;
}

void IntfPfcStatusSm::doPrepareToDie() {
   TRACE_AT(tracer(), 8, "IntfPfcStatusSm( {} )::doPrepareToDie", intfId());
   if (pfcDcbConfig_) pfcDcbConfig_->portConfigDel(name());
}

}  // namespace Qos::Agent
