// An interface's ECN counter requests follow its ECN counter configuration.
#include "Qos/Config/children/ConfigEcnIntfCounterConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Keeps an interface's ECN counter requests in step with its configuration entry by asking the
// configuration state machine to recompute the whole interface. Construction subscribes to the
// entry and recomputes once; after that, each queue change passes through the static dispatch to a
// handler that recomputes again. The owner must call doPrepareToDie before removal, as the
// destructor only detaches and recomputes nothing.
Pelko::Ptr<EcnIntfCounterConfigSm> EcnIntfCounterConfigSm::EcnIntfCounterConfigSmIs(
    ConfigSm* configSm, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig) {
   auto sm = Pelko::make<EcnIntfCounterConfigSm>(configSm, ecnIntfCounterConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

// Should handleInitialized throw, the subscription slot leaves the entry
// as the members go.
EcnIntfCounterConfigSm::EcnIntfCounterConfigSm(
    ConfigSm* configSm, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig)
    : configSm_(configSm), ecnCliIntfCounterConfig_(ecnIntfCounterConfig) {
   subscriptionIs(ecnCliIntfCounterConfigSub_, ecnCliIntfCounterConfig_,
                  &ecnCliIntfCounterConfigDispatch, true);
   // Queue entries already present are taken in by this first recomputation, without waiting for a
   // change.
   handleInitialized();
}

EcnIntfCounterConfigSm::~EcnIntfCounterConfigSm() {
   hasNotificationActiveIs(false);
   Pelko::Node::kivDoZombieReactors(true);
   // hasNotificationActiveIs returns early when the flag is already off, so the subscription is
   // ended here whatever the flag says.
   ecnCliIntfCounterConfigSub_.unsubscribe();
}

Plexa::IntfId EcnIntfCounterConfigSm::intfId() const {
   return ecnCliIntfCounterConfig_ ? ecnCliIntfCounterConfig_->intfId() : Plexa::IntfId();
}

void EcnIntfCounterConfigSm::hasNotificationActiveIs(bool active) {
   // Repeating the current state leaves the subscription alone.
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   subscriptionIs(ecnCliIntfCounterConfigSub_, ecnCliIntfCounterConfig_,
                  &ecnCliIntfCounterConfigDispatch, active);
}

void EcnIntfCounterConfigSm::kivDoZombieReactors(bool zombie) {
   zombieFlagIs(zombie);
}

void EcnIntfCounterConfigSm::ecnCliIntfCounterConfigDispatch(Pelko::Publisher const*,
                                                             Pelko::Subscriber* subscriber,
                                                             Pelko::FieldId attr, void const* key,
                                                             void const*) {
   auto* sm = static_cast<EcnIntfCounterConfigSm*>(subscriber->owner());
   // The key is read as a tx-queue only after the attribute has matched, and a zombie no longer
   // reacts.
   if (attr != Qos::EcnIntfCounterConfig::Attr::ecnTxQueueCounterConfig || sm->zombie()) return;
   runGuarded(sm, [&](EcnIntfCounterConfigSm& s) {
      s.handleEcnTxQueueCounterConfig(keyOf<Qos::TxQueue>(key));
   });
}

void EcnIntfCounterConfigSm::handleInitialized() {
   TRACE_AT(ConfigSm::tracer(), 6, "EcnIntfCounterConfigSm::handleInitialized");
   ConfigSm::tracer().record(6, "EcnIntfCounterConfigSm handleInitialized {}",
                             intfId().shortName());
   recompute();
}

void EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig(Qos::TxQueue txQueue) {
   TRACE_AT(ConfigSm::tracer(), 6,
            "EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig queue: {}", txQueue);
   ConfigSm::tracer().record(6, "EcnIntfCounterConfigSm handleEcnTxQueueCounterConfig {} {}",
                             intfId().shortName(), txQueue);
   recompute();
}

void EcnIntfCounterConfigSm::doPrepareToDie() {
   TRACE_AT(ConfigSm::tracer(), 6, "EcnIntfCounterConfigSm::doPrepareToDie");
   ConfigSm::tracer().record(6, "EcnIntfCounterConfigSm doPrepareToDie {}", intfId().shortName());
   // This needs the pointer up to be still set: if configSmIs(nullptr) came first, recompute would
   // do nothing and the requests would not be updated for the entry's removal.
   recompute();
}

void EcnIntfCounterConfigSm::recompute() {
   // Without an entry, intfId() is empty and the update is asked for the empty id.
   if (configSm_) configSm_->updateEcnCounterIntfStatus(intfId());
}

std::ostream& operator<<(std::ostream& os, EcnIntfCounterConfigSm const&) {
   return os << "EcnIntfCounterConfigSm::";
}

}  // namespace Qos::Agent
