// The reactor of one interface entry of an input: each attribute a
// selection follows reaches the per-input machine's forwarder of that
// selection with the entry's interface; the entry's tx queues, scheduler
// groups and PFC port configuration each have a reactor of their own.
#include "Qos/Input/HookSpelling.h"
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Input/PfcPortConfigReactor.h"
#include "Qos/Input/SchedulerGroupConfigReactor.h"
#include "Qos/Input/SingleReactor.h"
#include "Qos/Input/TxQueueConfigReactor.h"

namespace Qos::Agent {

namespace {

constexpr char intfReactor[] = "InputConfigSm::NestedSm_IntfConfig";

using IntfReactor = InputConfigSm::NestedSm_IntfConfig;
using TxQueueReactor = IntfReactor::NestedSm_TxQueueConfig;
using Selection = InputConfigSm::Selection;

#define QOS_INPUT_HOOK_SPELLING(attribute, Hook, routine, trace, level) \
   static_assert(spellsHookOf(#attribute, #Hook));
// Expands to one check for each followed attribute, so the build stops when the attribute and hook
// names of a row do not match.
QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_HOOK_SPELLING)
#undef QOS_INPUT_HOOK_SPELLING

// Whether the entry has a PFC port configuration decides whether its
// fabricPfcDlb counts, so the PFC child's coming and going chooses that
// value again. The children's collections are followed whatever the mark.
struct IntfConfigHooks {
   IntfReactor& r;

   void forward(Selection selection) {
      // A reactor marked zombie chooses nothing more; one whose owner has been cleared has nobody
      // to forward to.
      if (r.zombie()) return;
      if (InputConfigSm* const parent = r.owner()) parent->select(selection, r.intfId());
   }
#define QOS_INPUT_HOOK(attribute, Hook, routine, trace, level) \
   void on##Hook() {                                           \
      forward(Selection::attribute);                           \
   }
   QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_HOOK)
#undef QOS_INPUT_HOOK

   void onPfcPortConfig() {
      // This chooses the PFC port configuration only if the child changed, while the fabricPfcDlb
      // selection after it runs each time.
      r.handlePfcPortConfig();
      forward(Selection::fabricPfcDlb);
   }
   void onTxQueueConfig(Qos::TxQueue const& txQueue) {
      // The handler gets its own copy of the key, which stays valid while the merge runs and the
      // child is replaced or removed.
      r.handleTxQueueConfig(Qos::TxQueue(txQueue));
   }
   void onSchedulerGroupConfig(Pelko::String const& name) {
      r.handleSchedulerGroupConfig(Pelko::String(name));
   }
};

}  // namespace

IntfReactor::NestedSm_IntfConfig(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                 InputConfigSm* parent)
    : NestedSm(intfConfig, parent) {
   // Without a followed entry intfId() is only a default value, so there is no interface to choose
   // for.
   if (followed()) replay();
   childrenFollow();
}

// Notifications stop and the zombie mark is set before any child goes. Each child loses its owner
// before it is dropped, so one that somebody else still references cannot call back into a reactor
// being destroyed.
IntfReactor::~NestedSm_IntfConfig() {
   Kiv::NotifieeConst::hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   if (pfcPortConfig_) pfcPortConfig_->ownerIs(nullptr);
   pfcPortConfig_.reset();
   txQueueConfig_.ownerClear();
   txQueueConfig_.delAll();
   schedulerGroupConfig_.ownerClear();
   schedulerGroupConfig_.delAll();
}

Plexa::IntfId IntfReactor::intfId() const {
   auto const cfg = followed();
   return cfg ? cfg->intfId() : Plexa::IntfId();
}

IntfConfigPruning* IntfReactor::pruning() const {
   // Null without an owner; a Run on null does nothing, so callers need no test of their own.
   return owner() ? owner()->pruning() : nullptr;
}

void IntfReactor::replay() {
   // Chooses every attribute of the interface again, since a newly followed entry may differ from
   // the previous one in any of them.
   if (InputConfigSm* const parent = owner(); parent && !zombie()) parent->selectAll(intfId());
}

void IntfReactor::onNotifier() {
   if (!followed()) return;
   // Holds a reference while the selections run, in case they drop the last other one. With no
   // reference counted yet none is taken, because giving it back would bring the count to zero and
   // destroy the reactor.
   Pelko::AnchorPtr<NestedSm_IntfConfig> const anchor(references() ? this : nullptr);
   replay();
   childrenFollow();
}

void IntfReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   // One run covers all that the hook does. A PFC port configuration that changes leads to two
   // selections; if the first empties the output entry and the second writes into it, the entry
   // stays instead of being deleted and made again.
   IntfConfigPruning::Run const run(pruning());
   IntfConfigHooks hooks{*this};
   // key names the child for tx queues and scheduler groups; the hooks of the other attributes
   // take none.
   Qos::IntfConfig::kivDispatch(hooks, attr, key);
}

void IntfReactor::onNotificationActive(bool active) {
   if (pfcPortConfig_) pfcPortConfig_->hasNotificationActiveIs(active);
   txQueueConfig_.notificationActiveIs(active);
   schedulerGroupConfig_.notificationActiveIs(active);
}

void IntfReactor::onZombie(bool zombie) {
   if (InputConfigSm* const parent = owner()) parent->doPrepareToDie(intfId());
   // The local pointer keeps the child alive through the call, even if pfcPortConfig_ is reset
   // meanwhile.
   if (Pelko::Ptr<KivPfcPortConfig> const pfc = pfcPortConfig_) pfc->kivDoZombieReactors(zombie);
   txQueueConfig_.zombieIs(zombie);
   schedulerGroupConfig_.zombieIs(zombie);
}

// Children ------------------------------------------------------------------

// A reactor for every child of the followed entry, and none for a child it
// no longer has.
void IntfReactor::childrenFollow() {
   auto const cfg = followed();
   pfcPortConfigIs(cfg ? cfg->pfcPortConfig() : nullptr);
   if (!cfg) return;
   // Two passes bring the reactors in line with the entry. With reactors for queues 1 and 2 and an
   // entry holding 2 and 3, the first pass visits 2 and makes 3, and the second drops 1. The
   // scheduler groups below go the same way.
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
   // The zombie mark holds back only the merge; the reactors below still follow the collection.
   if (InputConfigSm* const parent = owner(); parent && !zombie())
      parent->doFindBestIntfTxQueueConfig(intfId());
   auto const cfg = followed();
   if (!cfg) return;
   // The notification does not say whether the queue came or went, so the entry is asked: present
   // means new or replaced, absent means removed.
   if (auto const entry = cfg->txQueueConfig(txQueue)) {
      txQueueConfigIs(entry);
   } else {
      txQueueConfigDel(txQueue);
   }
}

void IntfReactor::handleSchedulerGroupConfig(std::string const& name) {
   if (InputConfigSm* const parent = owner(); parent && !zombie())
      parent->doFindBestIntfSchedulerGroupConfig(intfId());
   auto const cfg = followed();
   if (!cfg) return;
   // As for tx queues, presence in the entry decides between following and removing.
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
   // Done in a statement of its own, so that the child is updated even when the conditions below
   // rule out a new choice.
   bool const changed = pfcPortConfigIs(cfg->pfcPortConfig());
   if (InputConfigSm* const parent = owner(); changed && parent && !zombie())
      parent->doFindBestPfcPortConfig(intfId());
}

void IntfReactor::handlePfcPortConfigChange() {
   // Leaves the child as it is and only chooses again; a new, replaced or removed configuration
   // goes through handlePfcPortConfig instead.
   if (InputConfigSm* const parent = owner()) parent->doFindBestPfcPortConfig(intfId());
}

Pelko::Ptr<TxQueueReactor> IntfReactor::txQueueConfigIs(
    Pelko::Ptr<Qos::TxQueueConfig const> const& cfg) {
   // The configuration supplies the key, so a null one is refused before it is read.
   nonNullArg(cfg, {"txQueueConfig", intfReactor});
   auto reactor = txQueueConfig_.is(cfg->txQueue(), cfg, zombie(),
                                    [&] { return Pelko::make<TxQueueReactor>(cfg, this); });
   // Gives the reactor this one's present mark, so a child added to a zombie is a zombie too.
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::TxQueueConfig const> IntfReactor::txQueueConfigDel(Qos::TxQueue const& txQueue) {
   // Hands back the configuration that was followed, not the reactor.
   return txQueueConfig_.take(txQueue);
}

void IntfReactor::txQueueConfigDelAll() {
   txQueueConfig_.delAll();
}

TxQueueReactor* IntfReactor::txQueueConfigSm(Qos::TxQueue const& txQueue) const {
   // A borrowed pointer: the collection owns the reactor, so it must not be kept past the queue's
   // removal or replacement.
   return txQueueConfig_.find(txQueue);
}

Pelko::Ptr<IntfReactor::NestedSm_SchedulerGroupConfig> IntfReactor::schedulerGroupConfigIs(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& cfg) {
   nonNullArg(cfg, {"schedulerGroupConfig", intfReactor});
   // The reactor is filed under groupName(), while childrenFollow and handleSchedulerGroupConfig
   // look it up by the entry's collection key; the two must be equal, or a reactor would be
   // dropped or missed.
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
   // A null configuration leaves no child. The result tells handlePfcPortConfig whether it has to
   // choose again.
   return singleReactorIs(pfcPortConfig_, this, cfg);
}

Pelko::Ptr<Pfc::PortConfig const> IntfReactor::pfcPortConfigDel() {
   return singleReactorDel(pfcPortConfig_);
}

}  // namespace Qos::Agent
