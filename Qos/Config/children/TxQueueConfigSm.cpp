// The tx-queue configuration machine: every change of one queue's
// configuration, or of its WRED thresholds, has the interface's tx-queue
// status recomputed.
#include "Qos/Config/children/TxQueueConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   return configTracer();
}

}  // namespace

TxQueueConfigSm::TxQueueConfigSm(Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig,
                                 ConfigOwner* configSm, IntfConfigSm* parent)
    : ChildSm(txQueueConfig, configSm),
      dpConfig_(txQueueConfig ? txQueueConfig->dpConfig() : nullptr),
      parent_(parent) {
   // The drop-precedence input and the parent are set in the initialiser list above, so the first
   // recomputation request can already name the interface through the parent.
   startUp([&] { handleInitialized(); });
}

// The tear-down is called here and not left to the base class, because dpConfig_ is destroyed
// before the base destructor runs.
TxQueueConfigSm::~TxQueueConfigSm() {
   tearDown();
}

Qos::TxQueue TxQueueConfigSm::txQueue() const {
   return txQueueConfig() ? txQueueConfig()->txQueue() : Qos::TxQueue{};
}

// The interface is known through the parent alone, not from the queue's configuration; once the
// parent is cleared this gives the empty id.
Plexa::IntfId TxQueueConfigSm::intfId() const {
   return parent_ ? parent_->intfId() : Plexa::IntfId();
}

Pelko::Ptr<Qos::DpConfig const> TxQueueConfigSm::dpConfig() const {
   return dpConfig_.get();
}

void TxQueueConfigSm::dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& dpConfig) {
   inputIs(dpConfig_, dpConfig);
}

// The old entity is held in a local pointer before the input is emptied, so the caller receives it
// and decides how long to keep it.
Pelko::Ptr<Qos::DpConfig const> TxQueueConfigSm::dpConfigDel() {
   Pelko::Ptr<Qos::DpConfig const> old = dpConfig_.get();
   inputIs(dpConfig_, Pelko::Ptr<Qos::DpConfig const>());
   return old;
}

// The parent's own handling of the new entry asks once more right after.
void TxQueueConfigSm::handleInitialized() {
   tracer().text(8, "TxQueueConfigSm( {}, {} )::handleInitialized", intfId(),
                 unsigned{txQueue().id.value()});
   if (configSm()) configSm()->handleLagForTxQueues(intfId());
}

// Dispatch ------------------------------------------------------------------

// Held across the call by the dispatch: the recomputation may remove this
// very machine.
void TxQueueConfigSm::onFollowed(Pelko::FieldId attr, void const* key) {
   using A = Qos::TxQueueConfig::Attr;
   // The followed entity is re-bound whatever the mark.
   if (attr == A::dpConfig) {
      // Rebinding comes before the zombie test, so a marked machine does not stay on the old
      // entity. It returns without asking for a recomputation.
      dpConfigIs(txQueueConfig() ? txQueueConfig()->dpConfig() : nullptr);
      return;
   }
   if (zombie()) return;
   TxQueueConfigHooks hooks{*this};
   // Picks the hook for the changed attribute. Several attributes can share a handler: priority,
   // bandwidth and bandwidth weight all end in handlePriorityAndBandwidth().
   Qos::TxQueueConfig::kivDispatch(hooks, attr, key);
}

// Handlers ------------------------------------------------------------------

void TxQueueConfigSm::queueChanged(char const* handler) {
   // The handler's name serves the traces only; the request made below is the same for each
   // caller.
   tracer().text(8, "TxQueueConfigSm( {}, {} )::{}", intfId(), unsigned{txQueue().id.value()},
                 handler);
   if (tracer().enabled(8))
      tracer().record(8, "{} {} {} {}", handler, intfId().shortName(), txQueue().type,
                      unsigned{txQueue().id.value()});
   // Only the interface is passed, so a change to queue 3 asks for the tx-queues of the whole
   // interface and not for queue 3 alone.
   if (configSm()) configSm()->handleLagForTxQueues(intfId());
}

// Held back until the hardware is initialised (an absent hardware status
// counts as not initialised); the interface machine catches up then.
void TxQueueConfigSm::handlePriorityAndBandwidth() {
   // Priority and bandwidth are read for the traces; the owner is not handed them.
   auto const priority = txQueueConfig()->priority();
   unsigned const bandwidth = txQueueConfig()->bandwidth().value();
   tracer().text(8, "TxQueueConfigSm( {}, {} )::handlePriorityAndBandwidth : {}, {}", intfId(),
                 unsigned{txQueue().id.value()}, priority, bandwidth);
   if (tracer().enabled(8))
      tracer().record(8, "handlePriorityAndBandwidth {} {} {} {} {}", intfId().shortName(),
                      txQueue().type, unsigned{txQueue().id.value()}, static_cast<int>(priority),
                      bandwidth);
   auto const hw = parent_ ? parent_->hwStatus() : nullptr;
   // The traces come before this test, so a change that is held back still shows in them. A
   // missing parent counts as missing hardware status.
   if (!hw || !hw->hwInitialized()) return;
   if (configSm()) configSm()->handleLagForTxQueues(intfId());
}

void TxQueueConfigSm::handleShapeRate() {
   queueChanged("handleShapeRate");
}
void TxQueueConfigSm::handleEcnConfig() {
   queueChanged("handleEcnConfig");
}
void TxQueueConfigSm::handleEcnDelayConfig() {
   queueChanged("handleEcnDelayConfig");
}
void TxQueueConfigSm::handleWredConfig() {
   queueChanged("handleWredConfig");
}
void TxQueueConfigSm::handleNonEctConfig() {
   queueChanged("handleNonEctConfig");
}
void TxQueueConfigSm::handleWeightConfig() {
   queueChanged("handleWeightConfig");
}
// The drop precedence is not used: a change at one precedence has the whole interface recomputed.
void TxQueueConfigSm::handleDropThresholds(Qos::DropPrecedence) {
   queueChanged("handleDropThresholds");
}
void TxQueueConfigSm::handleDropThreshold() {
   queueChanged("handleDropThreshold");
}
void TxQueueConfigSm::handleGuaranteedBw() {
   queueChanged("handleGuaranteedBw");
}
// Serves two attributes, the delay-ECN enable flag and the delay threshold, so the trace does not
// tell which one changed.
void TxQueueConfigSm::handleEcnDelayThreshold() {
   queueChanged("handleEcnDelayThreshold");
}
void TxQueueConfigSm::handleLatencyThreshold() {
   queueChanged("handleLatencyThreshold");
}
void TxQueueConfigSm::handleBufferBasedDecnConfig() {
   queueChanged("handleBufferBasedDecnConfig");
}
// Reached from the queue's scheduler-profile attribute, although the trace shows this longer name.
void TxQueueConfigSm::handlePerPortTxQueueToSchedulerProfile() {
   queueChanged("handlePerPortTxQueueToSchedulerProfile");
}
// Comes from the drop-precedence entity through DpConfigHooks, not from the queue's own dispatch
// in onFollowed().
void TxQueueConfigSm::handleDpWredConfig(Qos::DropPrecedence) {
   queueChanged("handleDpWredConfig");
}

std::ostream& operator<<(std::ostream& os, TxQueueConfigSm const& sm) {
   // The parent is asked directly because the machine's own intfId() is private; without a parent
   // the empty id is printed.
   return os << "TxQueueConfigSm( " << (sm.parent() ? sm.parent()->intfId() : Plexa::IntfId())
             << ", " << unsigned{sm.txQueue().id.value()} << " )::";
}

}  // namespace Qos::Agent
