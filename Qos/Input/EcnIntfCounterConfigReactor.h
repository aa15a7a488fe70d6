#pragma once
// The reactors of an input's ECN counter configuration: one per interface
// entry and, below it, one per queue entry. A queue entry's change, and a
// queue entry coming or going, runs the interface's ECN counter merge; the
// interface entry's coming runs it too and its going runs the input's
// clean-up of the interface.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class InputConfigSm::NestedSm_EcnIntfCounterConfig
    : public NestedSm<InputConfigSm, Qos::EcnIntfCounterConfig> {
public:
   // Merges its own interface and follows every queue entry.
   NestedSm_EcnIntfCounterConfig(Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& cfg,
                                 InputConfigSm* parent);
   ~NestedSm_EcnIntfCounterConfig() override;

   // The followed entry's interface; the empty interface without one.
   Plexa::IntfId intfId() const;

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   // The merge reads the input, which already holds the change; the queue
   // reactors then follow the collection, whatever the mark.
   void onEcnTxQueueCounterConfig(Qos::TxQueue const& txQueue);

   class NestedSm_EcnTxQueueCounterConfig;
   Pelko::Ptr<NestedSm_EcnTxQueueCounterConfig> ecnTxQueueCounterConfigIs(
       Pelko::Ptr<Qos::EcnTxQueueCounterConfig const> const& cfg);
   Pelko::Ptr<Qos::EcnTxQueueCounterConfig const> ecnTxQueueCounterConfigDel(
       Qos::TxQueue const& txQueue);
   void ecnTxQueueCounterConfigDelAll();
   std::size_t ecnTxQueueCounterConfigSize() const { return ecnTxQueueCounterConfig_.size(); }

   // The ECN counter merge of the interface.
   void merge();

protected:
   // Bound to another entry object of the interface: the queue reactors
   // follow its entries and the interface is merged again.
   void onNotifier() override;
   void onNotificationActive(bool active) override;
   // The interface clean-up runs in both directions of the switch.
   void onZombie(bool zombie) override;

private:
   void childrenFollow();

   NestedColl<Qos::TxQueue, NestedSm_EcnTxQueueCounterConfig> ecnTxQueueCounterConfig_;
};

class InputConfigSm::NestedSm_EcnIntfCounterConfig::NestedSm_EcnTxQueueCounterConfig
    : public NestedSm<NestedSm_EcnIntfCounterConfig, Qos::EcnTxQueueCounterConfig> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void kiv_handleEcnTxQueueCounterConfig_counterEnable();
   void onCounterEnable() { kiv_handleEcnTxQueueCounterConfig_counterEnable(); }
};

}  // namespace Qos::Agent
