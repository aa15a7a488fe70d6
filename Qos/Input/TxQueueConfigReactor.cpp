/*
 * Turns changes of one tx-queue configuration, and of the drop-precedence configuration below it,
 * into runs of the interface's tx-queue merge. A notification enters through onAttribute(), is
 * dispatched to a hook, and merge() then climbs the owner links to the InputConfigSm with the
 * interface's id. The child reactor in dpConfig_ shares this reactor's notification state and
 * zombie mark, and its events end in the same merge().
 */
#include "Qos/Input/TxQueueConfigReactor.h"

#include "Qos/Input/HookSpelling.h"
#include "Qos/Input/SingleReactor.h"

namespace Qos::Agent {

namespace {

using IntfReactor = InputConfigSm::NestedSm_IntfConfig;
using TxQueueReactor = IntfReactor::NestedSm_TxQueueConfig;

// The attributes of a tx-queue configuration that run the merge,
// X(attribute, Hook); the drop-precedence child is followed apart.
#define QOS_INPUT_TX_QUEUE_MERGED(X)               \
   X(priority, Priority)                           \
   X(bandwidth, Bandwidth)                         \
   X(bandwidthWeight, BandwidthWeight)             \
   X(shapeRate, ShapeRate)                         \
   X(ecnConfig, EcnConfig)                         \
   X(ecnDelayConfig, EcnDelayConfig)               \
   X(wredConfig, WredConfig)                       \
   X(nonEctConfig, NonEctConfig)                   \
   X(weightConfig, WeightConfig)                   \
   X(dropThreshold, DropThreshold)                 \
   X(guaranteedBw, GuaranteedBw)                   \
   X(delayEcnEnabled, DelayEcnEnabled)             \
   X(ecnDelayThreshold, EcnDelayThreshold)         \
   X(latencyThreshold, LatencyThreshold)           \
   X(bufferBasedDecnConfig, BufferBasedDecnConfig) \
   X(schedulerProfile, SchedulerProfile)

// A row of the list whose two names fail spellsHookOf stops the build here.
#define QOS_INPUT_TX_SPELLING(attribute, Hook) static_assert(spellsHookOf(#attribute, #Hook));
QOS_INPUT_TX_QUEUE_MERGED(QOS_INPUT_TX_SPELLING)
#undef QOS_INPUT_TX_SPELLING

struct TxQueueHooks {
   TxQueueReactor& r;

   void merge() {
      // The mark is checked here because the reactor's own merge() does not look at it.
      if (!r.zombie()) r.merge();
   }
#define QOS_INPUT_TX_HOOK(attribute, Hook) \
   void on##Hook() {                       \
      merge();                             \
   }
   QOS_INPUT_TX_QUEUE_MERGED(QOS_INPUT_TX_HOOK)
#undef QOS_INPUT_TX_HOOK
   void onDropThresholds(Qos::DropPrecedence const&) {
      merge();
   }
   // Followed whatever the mark; a replaced child holds other thresholds.
   void onDpConfig() {
      // The child is moved first, even for a zombie; only the merge is then held back by the mark.
      // A second notification for the same child finds it already followed, gets false and merges
      // nothing.
      auto const cfg = r.followed();
      if (cfg && r.dpConfigIs(cfg->dpConfig())) merge();
   }
};

}  // namespace

// Made with its configuration in place: the interface reactor has run the
// merge that takes it in.
TxQueueReactor::NestedSm_TxQueueConfig(Pelko::Ptr<Qos::TxQueueConfig const> const& cfg,
                                       NestedSm_IntfConfig* parent)
    : NestedSm(cfg, parent) {
   if (cfg) dpConfigIs(cfg->dpConfig());
}

TxQueueReactor::~NestedSm_TxQueueConfig() {
   // The child is counted and may outlive this reactor, so its link back is cut first; its hook
   // then finds no owner and does nothing.
   if (dpConfig_) dpConfig_->ownerIs(nullptr);
   dpConfig_.reset();
}

void TxQueueReactor::merge() {
   IntfReactor* const parent = owner();
   // Either link may be null once a reactor is detached; the change then starts no merge.
   InputConfigSm* const sm = parent ? parent->owner() : nullptr;
   if (sm) sm->doFindBestIntfTxQueueConfig(parent->intfId());
}

void TxQueueReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   // Named so that it lasts until the dispatch returns and spans any merge a hook starts; without
   // an owner it gets null.
   IntfConfigPruning::Run const run(owner() ? owner()->pruning() : nullptr);
   TxQueueHooks hooks{*this};
   Qos::TxQueueConfig::kivDispatch(hooks, attr, key);
}

void TxQueueReactor::onNotificationActive(bool active) {
   if (dpConfig_) dpConfig_->hasNotificationActiveIs(active);
}

void TxQueueReactor::onZombie(bool zombie) {
   if (dpConfig_) dpConfig_->kivDoZombieReactors(zombie);
}

void TxQueueReactor::onNotifier() {
   // The child of the previous configuration must not stay followed. The result is dropped, so no
   // merge starts here.
   auto const cfg = followed();
   dpConfigIs(cfg ? cfg->dpConfig() : nullptr);
}

bool TxQueueReactor::dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& cfg) {
   return singleReactorIs(dpConfig_, this, cfg);
}

Pelko::Ptr<Qos::DpConfig const> TxQueueReactor::dpConfigDel() {
   return singleReactorDel(dpConfig_);
}

void TxQueueReactor::KivDpConfig::onAttribute(Pelko::FieldId attr, void const* key) {
   struct Hooks {
      TxQueueReactor::KivDpConfig& r;
      void onDpWredConfig(Qos::DropPrecedence const&) {
         // This is the child's own mark, copied from the parent when following starts and kept
         // level by the parent's onZombie().
         if (r.zombie()) return;
         if (TxQueueReactor* const parent = r.owner()) {
            IntfConfigPruning::Run const run(parent->owner() ? parent->owner()->pruning()
                                                             : nullptr);
            parent->merge();
         }
      }
   } hooks{*this};
   Qos::DpConfig::kivDispatch(hooks, attr, key);
}

}  // namespace Qos::Agent
