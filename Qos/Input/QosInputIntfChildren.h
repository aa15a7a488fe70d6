#pragma once
// The reactors of an input interface entry's children: one per tx-queue
// configuration (with one on its drop-precedence configuration), one per
// scheduler group, and one on the PFC port configuration. A change of the
// followed entity runs the interface's merge of that kind; their coming and
// going is the interface reactor's to report.
#include "Qos/Input/QosInputConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

// The attributes of a tx-queue configuration that have a hook of their own,
// X(attribute); the per-drop-precedence drop thresholds and the drop-
// precedence child are followed without one.
#define QOS_INPUT_TX_QUEUE_HOOKS(X) \
   X(priority)                      \
   X(bandwidth)                     \
   X(bandwidthWeight)               \
   X(shapeRate)                     \
   X(ecnConfig)                     \
   X(ecnDelayConfig)                \
   X(wredConfig)                    \
   X(nonEctConfig)                  \
   X(weightConfig)                  \
   X(dropThreshold)                 \
   X(guaranteedBw)                  \
   X(delayEcnEnabled)               \
   X(ecnDelayThreshold)             \
   X(latencyThreshold)              \
   X(bufferBasedDecnConfig)         \
   X(schedulerProfile)

class InputConfigSm::NestedSm_IntfConfig::NestedSm_TxQueueConfig
    : public NestedSm<NestedSm_IntfConfig, Qos::TxQueueConfig> {
public:
   NestedSm_TxQueueConfig(Pelko::Ptr<Qos::TxQueueConfig const> const& cfg,
                          NestedSm_IntfConfig* parent);
   ~NestedSm_TxQueueConfig() override;

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void kivDoZombieReactors(bool zombie) override;
   void hasNotificationActiveIs(bool active) override;

#define QOS_INPUT_TX_HOOK_DECLARE(attribute) void kiv_handleTxQueueConfig_##attribute();
   QOS_INPUT_TX_QUEUE_HOOKS(QOS_INPUT_TX_HOOK_DECLARE)
#undef QOS_INPUT_TX_HOOK_DECLARE

   // Follows the drop-precedence configuration (null: none); true when the
   // followed one changed.
   class KivDpConfig;
   bool dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& cfg);
   Pelko::Ptr<Qos::DpConfig const> dpConfigDel();
   KivDpConfig* dpConfigSm() const {
      return dpConfig_.ptr();
   }

   // The tx-queue merge of the parent's interface.
   void merge();

protected:
   void onNotifier() override;

private:
   Pelko::Ptr<KivDpConfig> dpConfig_;
};

class InputConfigSm::NestedSm_IntfConfig::NestedSm_TxQueueConfig::KivDpConfig
    : public NestedSm<NestedSm_TxQueueConfig, Qos::DpConfig> {
public:
   using NestedSm::NestedSm;
   // The per-drop-precedence WRED thresholds run the merge.
   void onAttribute(Pelko::FieldId attr, void const* key) override;
};

class InputConfigSm::NestedSm_IntfConfig::NestedSm_SchedulerGroupConfig
    : public NestedSm<NestedSm_IntfConfig, Qos::SchedulerGroupConfig> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void kiv_handleSchedulerGroupConfig_shapeRate();
   void kiv_handleSchedulerGroupConfig_guaranteedBw();
};

class InputConfigSm::NestedSm_IntfConfig::KivPfcPortConfig
    : public NestedSm<NestedSm_IntfConfig, Pfc::PortConfig> {
public:
   using NestedSm::NestedSm;
   // Each followed attribute reaches its hook of the interface reactor.
   void onAttribute(Pelko::FieldId attr, void const* key) override;
};

}  // namespace Qos::Agent
