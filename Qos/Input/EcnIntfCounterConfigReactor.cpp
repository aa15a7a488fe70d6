/*
 * Follows one input's ECN counter entries with a two-level tree of reactors, in which each
 * interface reactor owns its queue reactors. A change of a queue's flag climbs to the interface
 * reactor, whose merge() passes just the interface id to the parent machine; the result is then
 * recomputed from the inputs, not from the reactors. When a collection changes, the entry is
 * looked up by key, and a reactor is set or dropped accordingly.
 */
#include "Qos/Input/EcnIntfCounterConfigReactor.h"

#include "Qos/Input/InputSelectorSm.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::InputConfigSm";
constexpr char ecnReactor[] = "InputConfigSm::NestedSm_EcnIntfCounterConfig";

using EcnReactor = InputConfigSm::NestedSm_EcnIntfCounterConfig;
using QueueReactor = EcnReactor::NestedSm_EcnTxQueueCounterConfig;

}  // namespace

// Only its own interface: the other interfaces' counters do not depend on
// this entry.
EcnReactor::NestedSm_EcnIntfCounterConfig(Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& cfg,
                                          InputConfigSm* parent)
    : NestedSm(cfg, parent) {
   if (!followed()) return;
   // The merge reads the configuration entities, so it needs no queue reactor to exist yet.
   merge();
   childrenFollow();
}

EcnReactor::~NestedSm_EcnIntfCounterConfig() {
   Kiv::NotifieeConst::hasNotificationActiveIs(false);
   zombieFlagIs(true);
   // Queue reactors without an owner can no longer call merge() while they are being deleted.
   ecnTxQueueCounterConfig_.ownerClear();
   ecnTxQueueCounterConfig_.delAll();
}

Plexa::IntfId EcnReactor::intfId() const {
   auto const cfg = followed();
   return cfg ? cfg->intfId() : Plexa::IntfId();
}

void EcnReactor::merge() {
   // The owner is null once the parent has cleared it during its own teardown.
   if (InputConfigSm* const parent = owner()) parent->doFindBestEcnIntfQueueCounterConfig(intfId());
}

// Brings the queue reactors in line with the followed entry: with queues 1 and 2 in the entry and
// reactors for 2 and 3, 1 and 2 are set and then 3 is dropped.
void EcnReactor::childrenFollow() {
   auto const cfg = followed();
   if (!cfg) return;
   cfg->ecnTxQueueCounterConfigForEach(
       [&](Qos::TxQueue const&, Pelko::Ptr<Qos::EcnTxQueueCounterConfig const> const& q) {
          ecnTxQueueCounterConfigIs(q);
       });
   ecnTxQueueCounterConfig_.forEach([&](Qos::TxQueue const& q, NestedSm_EcnTxQueueCounterConfig&) {
      if (!cfg->ecnTxQueueCounterConfig(q)) ecnTxQueueCounterConfigDel(q);
   });
}

void EcnReactor::onNotifier() {
   Pelko::AnchorPtr<EcnReactor> const anchor(references() ? this : nullptr);
   childrenFollow();
   if (followed() && !zombie()) merge();
}

void EcnReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   Qos::EcnIntfCounterConfig::kivDispatch(*this, attr, key);
}

void EcnReactor::onEcnTxQueueCounterConfig(Qos::TxQueue const& changed) {
   // Copied because the reference may point into something that the steps below remove.
   Qos::TxQueue const txQueue = changed;
   if (!zombie()) merge();
   auto const cfg = followed();
   if (!cfg) return;
   // The notification carries just the key, so this lookup tells an entry that came or was
   // replaced from one that went.
   if (auto const entry = cfg->ecnTxQueueCounterConfig(txQueue)) {
      ecnTxQueueCounterConfigIs(entry);
   } else {
      ecnTxQueueCounterConfigDel(txQueue);
   }
}

void EcnReactor::onZombie(bool zombie) {
   // Does more than merge(): the parent also prunes the interface and reruns its other selections.
   if (InputConfigSm* const parent = owner()) parent->doPrepareToDie(intfId());
   ecnTxQueueCounterConfig_.zombieIs(zombie);
}

// The queue reactors are switched under the zombie mark.
void EcnReactor::onNotificationActive(bool active) {
   bool const wasZombie = this->zombie();
   // Under the mark, onEcnTxQueueCounterConfig skips its merge, so a notification caused by the
   // switch triggers no recomputation.
   zombieFlagIs(true);
   ecnTxQueueCounterConfig_.notificationActiveIs(active);
   zombieFlagIs(wasZombie);
}

Pelko::Ptr<QueueReactor> EcnReactor::ecnTxQueueCounterConfigIs(
    Pelko::Ptr<Qos::EcnTxQueueCounterConfig const> const& cfg) {
   nonNullArg(cfg, {"ecnTxQueueCounterConfig", ecnReactor});
   auto reactor = ecnTxQueueCounterConfig_.is(cfg->txQueue(), cfg, zombie(),
                                              [&] { return Pelko::make<QueueReactor>(cfg, this); });
   // Gives the reactor this one's mark, whether it was just made or already there.
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::EcnTxQueueCounterConfig const> EcnReactor::ecnTxQueueCounterConfigDel(
    Qos::TxQueue const& txQueue) {
   return ecnTxQueueCounterConfig_.take(txQueue);
}

void EcnReactor::ecnTxQueueCounterConfigDelAll() {
   ecnTxQueueCounterConfig_.delAll();
}

void QueueReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   // The mark can stop the whole dispatch here, because a queue reactor has no children to keep in
   // line; the interface reactor dispatches regardless and tests the mark in its handler.
   if (!zombie()) Qos::EcnTxQueueCounterConfig::kivDispatch(*this, attr, key);
}

void QueueReactor::kiv_handleEcnTxQueueCounterConfig_counterEnable() {
   // The whole interface is merged, since other inputs count too: if this input disables queue 3
   // while another with a priority above 0 enables it, the counter stays on.
   if (EcnReactor* const parent = owner()) parent->merge();
}

// The per-input machine's collection ---------------------------------------

Pelko::Ptr<EcnReactor> InputConfigSm::ecnIntfCounterConfigIs(
    Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& cfg) {
   nonNullArg(cfg, {"ecnIntfCounterConfig", owner});
   // A reactor made here already merges its interface in its constructor.
   auto reactor = ecnIntfCounterConfig_.is(cfg->intfId(), cfg, zombie(),
                                           [&] { return Pelko::make<EcnReactor>(cfg, this); });
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::EcnIntfCounterConfig const> InputConfigSm::ecnIntfCounterConfigDel(
    Plexa::IntfId const& intf) {
   return ecnIntfCounterConfig_.take(intf);
}

void InputConfigSm::ecnIntfCounterConfigDelAll() {
   ecnIntfCounterConfig_.delAll();
}

// The raw pointer holds no reference, so use it only while the collection keeps the reactor.
EcnReactor* InputConfigSm::ecnIntfCounterConfigSm(Plexa::IntfId const& intf) const {
   return ecnIntfCounterConfig_.find(intf);
}

void InputConfigSm::handleEcnIntfCounterConfig(Plexa::IntfId const& intf) {
   if (!inputConfig_) return;
   // An entry still present is followed, and a missing one means its reactor has to go.
   if (auto const entry = inputConfig_->ecnIntfCounterConfig(intf)) {
      ecnIntfCounterConfigIs(entry);
   } else {
      ecnIntfCounterConfigDel(intf);
   }
}

}  // namespace Qos::Agent
