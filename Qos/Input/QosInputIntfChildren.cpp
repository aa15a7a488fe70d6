/*
 * Follows the children of one interface entry and turns their changes into merges of that
 * interface. A changed attribute enters a child's onAttribute, climbs through owner() to the
 * interface reactor and from there to the per-input machine, which merges again. Children that
 * appear, are replaced or vanish go through the interface reactor's handle methods, and
 * childrenFollow brings the whole set in line when the entry itself is new. The zombie mark holds
 * back these merges, but not the matching of reactors to configuration.
 */
#include "Qos/Input/QosInputIntfChildren.h"

#include <utility>

#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

namespace {

constexpr char intfReactor[] = "InputConfigSm::NestedSm_IntfConfig";

using IntfReactor = InputConfigSm::NestedSm_IntfConfig;
using TxQueueReactor = IntfReactor::NestedSm_TxQueueConfig;

// A single child reactor follows cfg, or goes when cfg is null; true when
// what it follows changed. A new one takes the owner's notification state,
// and every one the owner's zombie mark.
template <class Child>
auto singleChildDel(Pelko::Ptr<Child>& child) -> decltype(child->followed()) {
   if (!child) return nullptr;
   // The slot is emptied before anything else, while gone keeps the reactor alive. The reactor is
   // then marked, cut off from its owner and switched off, so nothing it still receives on the way
   // out can start a merge.
   Pelko::Ptr<Child> const gone = std::exchange(child, nullptr);
   auto followed = gone->followed();
   gone->kivDoZombieReactors(true);
   gone->ownerIs(nullptr);
   gone->hasNotificationActiveIs(false);
   return followed;
}

// The pruning whose run a reactor of the interface reactor's opens.
IntfConfigPruning* pruningOf(IntfReactor const* intfReactor) {
   InputConfigSm* const sm = intfReactor ? intfReactor->owner() : nullptr;
   return sm ? sm->pruning() : nullptr;
}

// Going from nothing to A, from A to B and from B to null each return true; A to A and null to
// null return false, which lets a caller skip a needless merge. From A to B the same reactor is
// kept and pointed at B, so pointers to it stay valid.
template <class Child, class Owner, class Followed>
bool singleChildIs(Pelko::Ptr<Child>& child, Owner* owner, Pelko::Ptr<Followed const> const& cfg) {
   if (!cfg) return bool(singleChildDel(child));
   if (child) {
      if (child->followed() == cfg) return false;
      child->notifierIs(cfg);
   } else {
      child = Pelko::make<Child>(cfg, owner);
      child->hasNotificationActiveIs(owner->notificationActive());
   }
   child->kivDoZombieReactors(owner->zombie());
   return true;
}

}  // namespace

// Interface reactor: its children ----------------------------------------

IntfReactor::~NestedSm_IntfConfig() {
   // Notifications end before the clean-up starts. If the mark is not up yet, raising it runs the
   // machine's clean-up for the interface while owner and children still exist. Owners are cleared
   // before the children are released, because another reference could keep a child alive beyond
   // this object.
   Kiv::NotifieeConst::hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   if (pfcPortConfig_) pfcPortConfig_->ownerIs(nullptr);
   pfcPortConfig_.reset();
   txQueueConfig_.ownerClear();
   txQueueConfig_.delAll();
   schedulerGroupConfig_.ownerClear();
   schedulerGroupConfig_.delAll();
}

void IntfReactor::hasNotificationActiveIs(bool active) {
   Kiv::NotifieeConst::hasNotificationActiveIs(active);
   if (pfcPortConfig_) pfcPortConfig_->hasNotificationActiveIs(active);
   txQueueConfig_.notificationActiveIs(active);
   schedulerGroupConfig_.notificationActiveIs(active);
}

// A reactor for every child of the followed entry, and none for a child it
// no longer has.
void IntfReactor::childrenFollow() {
   // Runs after replay(), which does the merging, so the result of pfcPortConfigIs is not needed.
   // Each collection is handled in two passes, first follow, then remove: with reactors for queues
   // 1 and 2 and an entry holding 2 and 3, queue 2 is pointed at its new configuration, 3 gets a
   // reactor and 1 loses its own. Without an entry only the PFC child is dropped.
   auto const cfg = followed();
   pfcPortConfigIs(cfg ? cfg->pfcPortConfig() : nullptr);
   if (!cfg) return;
   cfg->txQueueConfigForEach(
       [&](Qos::TxQueue const&, Pelko::Ptr<Qos::TxQueueConfig const> const& q) {
          txQueueConfigIs(q);
       });
   txQueueConfig_.forEach([&](Qos::TxQueue const& q, NestedSm_TxQueueConfig&) {
      if (!cfg->txQueueConfig(q)) txQueueConfigDel(q);
   });
   cfg->schedulerGroupConfigForEach(
       [&](std::string const&, Pelko::Ptr<Qos::SchedulerGroupConfig const> const& g) {
          schedulerGroupConfigIs(g);
       });
   schedulerGroupConfig_.forEach([&](std::string const& name, NestedSm_SchedulerGroupConfig&) {
      if (!cfg->schedulerGroupConfig(name)) schedulerGroupConfigDel(name);
   });
}

// The merge reads the inputs, which already hold the change; the reactor
// then follows the collection.
void IntfReactor::handleTxQueueConfig(Qos::TxQueue const& txQueue) {
   // The mark holds back only the merge; the collection is brought up to date either way.
   if (InputConfigSm* const parent = owner(); parent && !zombie())
      parent->doFindBestIntfTxQueueConfig(intfId());
   auto const cfg = followed();
   if (!cfg) return;
   if (auto const entry = cfg->txQueueConfig(txQueue)) {
      txQueueConfigIs(entry);
   } else {
      txQueueConfigDel(txQueue);
   }
}

void IntfReactor::handleSchedulerGroupConfig(std::string const& name) {
   // Same order as for tx queues: merge from the inputs first, then match the reactor for this
   // name, so a removed group is already out of the merge when its reactor goes.
   if (InputConfigSm* const parent = owner(); parent && !zombie())
      parent->doFindBestIntfSchedulerGroupConfig(intfId());
   auto const cfg = followed();
   if (!cfg) return;
   if (auto const entry = cfg->schedulerGroupConfig(name)) {
      schedulerGroupConfigIs(entry);
   } else {
      schedulerGroupConfigDel(name);
   }
}

// The child is followed whatever the mark; a new, replaced or removed one
// chooses the interface's PFC port configuration again.
void IntfReactor::handlePfcPortConfig() {
   auto const cfg = followed();
   if (!cfg) return;
   // Here the child is followed first, since the return value decides on the merge. A notification
   // that leads to the configuration already followed gives false and merges nothing.
   bool const changed = pfcPortConfigIs(cfg->pfcPortConfig());
   if (InputConfigSm* const parent = owner(); changed && parent && !zombie())
      parent->doFindBestPfcPortConfig(intfId());
}

Pelko::Ptr<TxQueueReactor> IntfReactor::txQueueConfigIs(
    Pelko::Ptr<Qos::TxQueueConfig const> const& cfg) {
   nonNullArg(cfg, {"txQueueConfig", intfReactor});
   auto reactor = txQueueConfig_.is(cfg->txQueue(), cfg, zombie(),
                                    [&] { return Pelko::make<TxQueueReactor>(cfg, this); });
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::TxQueueConfig const> IntfReactor::txQueueConfigDel(Qos::TxQueue const& txQueue) {
   return txQueueConfig_.take(txQueue);
}

void IntfReactor::txQueueConfigDelAll() {
   txQueueConfig_.delAll();
}

TxQueueReactor* IntfReactor::txQueueConfigSm(Qos::TxQueue const& txQueue) const {
   return txQueueConfig_.find(txQueue);
}

Pelko::Ptr<IntfReactor::NestedSm_SchedulerGroupConfig> IntfReactor::schedulerGroupConfigIs(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& cfg) {
   nonNullArg(cfg, {"schedulerGroupConfig", intfReactor});
   auto reactor = schedulerGroupConfig_.is(cfg->groupName(), cfg, zombie(), [&] {
      return Pelko::make<NestedSm_SchedulerGroupConfig>(cfg, this);
   });
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::SchedulerGroupConfig const> IntfReactor::schedulerGroupConfigDel(
    std::string const& name) {
   return schedulerGroupConfig_.take(name);
}

void IntfReactor::schedulerGroupConfigDelAll() {
   schedulerGroupConfig_.delAll();
}

bool IntfReactor::pfcPortConfigIs(Pelko::Ptr<Pfc::PortConfig const> const& cfg) {
   return singleChildIs(pfcPortConfig_, this, cfg);
}

Pelko::Ptr<Pfc::PortConfig const> IntfReactor::pfcPortConfigDel() {
   return singleChildDel(pfcPortConfig_);
}

// The hooks differ only in name, as the merge is given the interface and not the attribute. They
// do not test the mark themselves, so the caller has to, as KivPfcPortConfig::onAttribute does.
#define QOS_INPUT_PFC_HOOK_DEFINE(attribute)                                                \
   void IntfReactor::kiv_handlePfcPortConfig_##attribute() {                                \
      if (InputConfigSm* const parent = owner()) parent->doFindBestPfcPortConfig(intfId()); \
   }
QOS_INPUT_PFC_PORT_HOOKS(QOS_INPUT_PFC_HOOK_DEFINE)
#undef QOS_INPUT_PFC_HOOK_DEFINE

void IntfReactor::KivPfcPortConfig::onAttribute(Pelko::FieldId attr, void const*) {
   IntfReactor* const parent = owner();
   if (zombie() || !parent) return;
   IntfConfigPruning::Run const run(pruningOf(parent));
   switch (attr) {
#define QOS_INPUT_PFC_HOOK_CASE(attribute)           \
   case Pfc::PortConfig::Attr::attribute:            \
      parent->kiv_handlePfcPortConfig_##attribute(); \
      break;
      QOS_INPUT_PFC_PORT_HOOKS(QOS_INPUT_PFC_HOOK_CASE)
#undef QOS_INPUT_PFC_HOOK_CASE
      default:
         break;
   }
}

// Tx-queue reactor ---------------------------------------------------------

// Made with its configuration in place: the interface reactor has run the
// merge that takes it in.
TxQueueReactor::NestedSm_TxQueueConfig(Pelko::Ptr<Qos::TxQueueConfig const> const& cfg,
                                       NestedSm_IntfConfig* parent)
    : NestedSm(cfg, parent) {
   if (cfg) dpConfigIs(cfg->dpConfig());
}

TxQueueReactor::~NestedSm_TxQueueConfig() {
   if (dpConfig_) dpConfig_->ownerIs(nullptr);
   dpConfig_.reset();
}

// Climbs two owners to reach the machine and does nothing when either is gone. The merge is asked
// for the whole interface, not just for this queue.
void TxQueueReactor::merge() {
   IntfReactor* const parent = owner();
   InputConfigSm* const sm = parent ? parent->owner() : nullptr;
   if (sm) sm->doFindBestIntfTxQueueConfig(parent->intfId());
}

void TxQueueReactor::onAttribute(Pelko::FieldId attr, void const*) {
   IntfConfigPruning::Run const run(pruningOf(owner()));
   using A = Qos::TxQueueConfig::Attr;
   switch (attr) {
#define QOS_INPUT_TX_HOOK_CASE(attribute)                   \
   case A::attribute:                                       \
      if (!zombie()) kiv_handleTxQueueConfig_##attribute(); \
      break;
      QOS_INPUT_TX_QUEUE_HOOKS(QOS_INPUT_TX_HOOK_CASE)
#undef QOS_INPUT_TX_HOOK_CASE
      case A::dropThresholds:
         if (!zombie()) merge();
         break;
      // Followed whatever the mark; a replaced child holds other thresholds.
      case A::dpConfig: {
         auto const cfg = followed();
         // dpConfigIs has to stand before the test of the mark: with the order swapped, a marked
         // reactor would go on following the child that was replaced.
         if (cfg && dpConfigIs(cfg->dpConfig()) && !zombie()) merge();
         break;
      }
      default:
         break;
   }
}

#define QOS_INPUT_TX_HOOK_DEFINE(attribute)                     \
   void TxQueueReactor::kiv_handleTxQueueConfig_##attribute() { \
      merge();                                                  \
   }
QOS_INPUT_TX_QUEUE_HOOKS(QOS_INPUT_TX_HOOK_DEFINE)
#undef QOS_INPUT_TX_HOOK_DEFINE

void TxQueueReactor::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   // Unlike the interface reactor's version this runs no clean-up merge. It passes the mark down,
   // so the drop-precedence child falls silent with its parent.
   NestedSm::kivDoZombieReactors(zombie);
   if (dpConfig_) dpConfig_->kivDoZombieReactors(zombie);
}

void TxQueueReactor::hasNotificationActiveIs(bool active) {
   Kiv::NotifieeConst::hasNotificationActiveIs(active);
   if (dpConfig_) dpConfig_->hasNotificationActiveIs(active);
}

void TxQueueReactor::onNotifier() {
   // A replaced tx-queue configuration brings its own drop-precedence child, or none. No merge is
   // started here, since reporting the replacement is left to the interface reactor.
   auto const cfg = followed();
   dpConfigIs(cfg ? cfg->dpConfig() : nullptr);
}

bool TxQueueReactor::dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& cfg) {
   return singleChildIs(dpConfig_, this, cfg);
}

Pelko::Ptr<Qos::DpConfig const> TxQueueReactor::dpConfigDel() {
   return singleChildDel(dpConfig_);
}

void TxQueueReactor::KivDpConfig::onAttribute(Pelko::FieldId attr, void const*) {
   // Other attributes are ignored. The pruning is found one level further up than in the tx-queue
   // reactor, through the parent's own owner.
   if (attr != Qos::DpConfig::Attr::dpWredConfig || zombie()) return;
   if (TxQueueReactor* const parent = owner()) {
      IntfConfigPruning::Run const run(pruningOf(parent->owner()));
      parent->merge();
   }
}

// Scheduler-group reactor --------------------------------------------------

void IntfReactor::NestedSm_SchedulerGroupConfig::onAttribute(Pelko::FieldId attr, void const*) {
   if (zombie()) return;
   IntfConfigPruning::Run const run(pruningOf(owner()));
   if (attr == Qos::SchedulerGroupConfig::Attr::shapeRate) {
      kiv_handleSchedulerGroupConfig_shapeRate();
   } else if (attr == Qos::SchedulerGroupConfig::Attr::guaranteedBw) {
      kiv_handleSchedulerGroupConfig_guaranteedBw();
   }
}

void IntfReactor::NestedSm_SchedulerGroupConfig::kiv_handleSchedulerGroupConfig_shapeRate() {
   IntfReactor* const parent = owner();
   InputConfigSm* const sm = parent ? parent->owner() : nullptr;
   if (sm) sm->doFindBestIntfSchedulerGroupConfig(parent->intfId());
}

void IntfReactor::NestedSm_SchedulerGroupConfig::kiv_handleSchedulerGroupConfig_guaranteedBw() {
   // The merge writes both values of a group, so one body serves both hooks.
   kiv_handleSchedulerGroupConfig_shapeRate();
}

}  // namespace Qos::Agent
