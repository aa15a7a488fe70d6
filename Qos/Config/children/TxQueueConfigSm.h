#pragma once
// Follows the configuration of one tx-queue of an interface, with its
// drop-precedence thresholds, and has the interface's tx-queue status
// recomputed on every change. It writes nothing itself.
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class IntfConfigSm;

class TxQueueConfigSm : public ChildSm<TxQueueConfigSm, Qos::TxQueueConfig, ConfigOwner> {
public:
   // Constructs the machine (which replays its queue) and switches it on.
   static Pelko::Ptr<TxQueueConfigSm> TxQueueConfigSmIs(
       Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig, ConfigOwner* configSm,
       IntfConfigSm* parent) {
      return switchedOn(txQueueConfig, configSm, parent);
   }

   TxQueueConfigSm(Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig, ConfigOwner* configSm,
                   IntfConfigSm* parent);
   ~TxQueueConfigSm() override;

   Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig() const { return followed(); }
   // The queue followed; queue 16 of type 0 without a configuration.
   Qos::TxQueue txQueue() const;
   // The raw pointer to the interface machine; it clears it when it lets the
   // machine go.
   IntfConfigSm* parent() const { return parent_; }
   void parentIs(IntfConfigSm* parent) { parent_ = parent; }

   // The drop-precedence entity followed (null when the queue has none).
   // Re-binding asks for no recomputation: only later changes do.
   Pelko::Ptr<Qos::DpConfig const> dpConfig() const;
   void dpConfigIs(Pelko::Ptr<Qos::DpConfig const> const& dpConfig);
   Pelko::Ptr<Qos::DpConfig const> dpConfigDel();

   void handleInitialized();
   void onFollowed(Pelko::FieldId attr, void const* key);

   // Priority and bandwidth pass on only once the hardware is initialised;
   // the interface machine catches up when it is.
   void handlePriorityAndBandwidth();
   void handleShapeRate();
   void handleEcnConfig();
   void handleEcnDelayConfig();
   void handleWredConfig();
   void handleNonEctConfig();
   void handleWeightConfig();
   void handleDropThresholds(Qos::DropPrecedence dp);
   void handleDropThreshold();
   void handleGuaranteedBw();
   void handleEcnDelayThreshold();
   void handleLatencyThreshold();
   void handleBufferBasedDecnConfig();
   void handlePerPortTxQueueToSchedulerProfile();
   void handleDpWredConfig(Qos::DropPrecedence dp);

private:
   // What each change of the queue's configuration asks for.
   struct TxQueueConfigHooks {
      TxQueueConfigSm& sm;
      void onPriority() { sm.handlePriorityAndBandwidth(); }
      void onBandwidth() { sm.handlePriorityAndBandwidth(); }
      void onBandwidthWeight() { sm.handlePriorityAndBandwidth(); }
      void onShapeRate() { sm.handleShapeRate(); }
      void onEcnConfig() { sm.handleEcnConfig(); }
      void onEcnDelayConfig() { sm.handleEcnDelayConfig(); }
      void onWredConfig() { sm.handleWredConfig(); }
      void onNonEctConfig() { sm.handleNonEctConfig(); }
      void onWeightConfig() { sm.handleWeightConfig(); }
      void onDropThresholds(Qos::DropPrecedence dp) { sm.handleDropThresholds(dp); }
      void onDropThreshold() { sm.handleDropThreshold(); }
      void onGuaranteedBw() { sm.handleGuaranteedBw(); }
      void onDelayEcnEnabled() { sm.handleEcnDelayThreshold(); }
      void onEcnDelayThreshold() { sm.handleEcnDelayThreshold(); }
      void onLatencyThreshold() { sm.handleLatencyThreshold(); }
      void onBufferBasedDecnConfig() { sm.handleBufferBasedDecnConfig(); }
      void onSchedulerProfile() { sm.handlePerPortTxQueueToSchedulerProfile(); }
   };
   struct DpConfigHooks {
      TxQueueConfigSm& sm;
      void onDpWredConfig(Qos::DropPrecedence dp) { sm.handleDpWredConfig(dp); }
   };

   // The shape every handler has: trace, then the interface's queues again.
   void queueChanged(char const* handler);
   Plexa::IntfId intfId() const;

   SmInput<Qos::DpConfig const> dpConfig_;
   IntfConfigSm* parent_;

public:
   using Rows = InputRows<FollowedRow, InputRow<&TxQueueConfigSm::dpConfig_, DpConfigHooks>>;
};

// "TxQueueConfigSm( " the interface ", " the queue number " )::".
std::ostream& operator<<(std::ostream& os, TxQueueConfigSm const& sm);

}  // namespace Qos::Agent
