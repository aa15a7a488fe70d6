#pragma once
// The reactor of one tx-queue configuration of an input interface entry,
// with one on its drop-precedence configuration. A change of either runs
// the interface's tx-queue merge; their coming and going is the interface
// reactor's to report.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class InputConfigSm::NestedSm_IntfConfig::NestedSm_TxQueueConfig
    : public NestedSm<NestedSm_IntfConfig, Qos::TxQueueConfig> {
public:
   NestedSm_TxQueueConfig(Pelko::Ptr<Qos::TxQueueConfig const> const& cfg,
                          NestedSm_IntfConfig* parent);
   ~NestedSm_TxQueueConfig() override;

   // Every attribute but the drop-precedence child runs the merge; the
   // child is followed whatever the mark.
   void onAttribute(Pelko::FieldId attr, void const* key) override;

   // Follows the drop-precedence configuration (null: none); true when the
   // followed one changed.
   class KivDpConfig;
   bool dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& cfg);
   Pelko::Ptr<Qos::DpConfig const> dpConfigDel();
   KivDpConfig* dpConfigSm() const { return dpConfig_.ptr(); }

   // The tx-queue merge of the parent's interface.
   void merge();

protected:
   void onNotifier() override;
   void onNotificationActive(bool active) override;
   void onZombie(bool zombie) override;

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

}  // namespace Qos::Agent
