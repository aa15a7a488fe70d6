#pragma once
// Follows the resolved QoS configuration of one interface: every change of a
// watched attribute asks the configuration state machine to recompute the
// interface's status. It owns one machine per tx-queue and per scheduler
// group of the interface, and follows the interface's PFC port configuration
// and the hardware's readiness. It writes nothing itself.
#include <cstddef>
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/SchedulerGroupConfigSm.h"
#include "Qos/Config/children/TxQueueConfigSm.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class IntfConfigSm : public ChildSm<IntfConfigSm, Qos::IntfConfig, ConfigOwner> {
public:
   // Constructs the machine (which replays its interface) and switches it on.
   static Pelko::Ptr<IntfConfigSm> IntfConfigSmIs(
       ConfigOwner* configSm, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
       Pelko::Ptr<Qos::HwStatus const> const& hwStatus) {
      return switchedOn(configSm, intfConfig, hwStatus);
   }

   IntfConfigSm(ConfigOwner* configSm, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                Pelko::Ptr<Qos::HwStatus const> const& hwStatus);
   ~IntfConfigSm() override;

   // The pointer up, passed on to the queue and group children.
   void configSmIs(ConfigOwner* configSm);
   Pelko::Ptr<Qos::IntfConfig const> const& intfConfig() const { return followed(); }
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus() const { return hwStatus_.get(); }
   // The interface configured; the empty id without a configuration.
   Plexa::IntfId intfId() const;
   // The Ethernet port whose link speed counts for the interface; kept for
   // the configuration state machine, which sets it after making the
   // machine (empty for a LAG).
   Plexa::IntfId ethPhyIntfId() const { return ethPhyIntfId_; }
   void ethPhyIntfIdIs(Plexa::IntfId const& intf) { ethPhyIntfId_ = intf; }
   bool initialized() const { return initialized_; }

   // The followed PFC port configuration (null when none). Any change of
   // the pointer runs handlePfcPortConfig, also while a zombie.
   Pelko::Ptr<Pfc::PortConfig const> pfcPortConfig() const;
   void pfcPortConfigIs(Pelko::Ptr<Pfc::PortConfig const> const& pfcPortConfig);
   Pelko::Ptr<Pfc::PortConfig const> pfcPortConfigDel();

   // Tx-queue children. A removed child is switched off and a zombie, and
   // keeps no pointer up; the caller may hold it on.
   Pelko::Ptr<TxQueueConfigSm> txQueueConfigSm(Qos::TxQueue txq) const {
      return txQueueConfigSm_.find(txq);
   }
   std::size_t txQueueConfigSmSize() const { return txQueueConfigSm_.size(); }
   Pelko::Ptr<TxQueueConfigSm> txQueueConfigSmIs(
       Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig, ConfigOwner* configSm);
   Pelko::Ptr<TxQueueConfigSm> txQueueConfigSmDel(Qos::TxQueue txq);
   void txQueueConfigSmDelAll();

   // Scheduler-group children, by group name.
   Pelko::Ptr<SchedulerGroupConfigSm> schedulerGroupConfigSm(Pelko::String const& name) const {
      return schedulerGroupConfigSm_.find(name);
   }
   std::size_t schedulerGroupConfigSmSize() const { return schedulerGroupConfigSm_.size(); }
   Pelko::Ptr<SchedulerGroupConfigSm> schedulerGroupConfigSmIs(
       Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig,
       ConfigOwner* configSm, Plexa::IntfId intfId);
   Pelko::Ptr<SchedulerGroupConfigSm> schedulerGroupConfigSmDel(Pelko::String const& name);
   void schedulerGroupConfigSmDelAll();

   void handleInitialized();
   // Before the configuration state machine removes the machine: the
   // rewrite switch and the interface's status without it.
   void doPrepareToDie();
   void onFollowed(Pelko::FieldId attr, void const* key);
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   void handleTrustMode();
   void handleDefaultCos();
   void handleDefaultDscp();
   void handleShapeRate();
   void handleDscpRewriteMapName();
   void handleCosToTcProfileName();
   void handleExpToTcProfileName();
   void handleTcDpToExpMapName();
   void handleDscpToTcMapName();
   void handleDscpToDscpRewriteMapName();
   void handleTcToCosMapName();
   void handleCpuTcToCosMapName();
   void handlePolicerPktSizeAdjProfileName();
   // A queue entry added or removed; also the configuration state
   // machine's repopulation of an existing queue. No queue machines for a
   // LAG member.
   void handleTxQueueConfig(Qos::TxQueue txq);
   void handleFabricPfcDlb();
   void handleGuaranteedBw();
   void handleSchedulerCompensation();
   void handleSchedulerGroupName();
   // A group entry added or removed; no group machines for a LAG member or
   // a sub-interface. Without an argument: every group of the interface.
   void handleSchedulerGroupConfig(Pelko::String const& name);
   void handleSchedulerGroupConfig();
   void handleDscpPreserveIpMplsEnabled();
   void handlePfcPortConfig();
   void handleHwInitialized();

private:
   // What each change of the interface's configuration asks for.
   struct IntfConfigHooks {
      IntfConfigSm& sm;
      void onTrustMode() { sm.handleTrustMode(); }
      void onDefaultCos() { sm.handleDefaultCos(); }
      void onDefaultDscp() { sm.handleDefaultDscp(); }
      void onShapeRate() { sm.handleShapeRate(); }
      void onDscpRewriteMapName() { sm.handleDscpRewriteMapName(); }
      void onCosToTcProfileName() { sm.handleCosToTcProfileName(); }
      void onExpToTcProfileName() { sm.handleExpToTcProfileName(); }
      void onTcDpToExpMapName() { sm.handleTcDpToExpMapName(); }
      void onDscpToTcMapName() { sm.handleDscpToTcMapName(); }
      void onDscpToDscpRewriteMapName() { sm.handleDscpToDscpRewriteMapName(); }
      void onTcToCosMapName() { sm.handleTcToCosMapName(); }
      void onCpuTcToCosMapName() { sm.handleCpuTcToCosMapName(); }
      void onPolicerPktSizeAdjProfileName() { sm.handlePolicerPktSizeAdjProfileName(); }
      void onTxQueueConfig(Qos::TxQueue txq) { sm.handleTxQueueConfig(txq); }
      void onFabricPfcDlb() { sm.handleFabricPfcDlb(); }
      void onGuaranteedBw() { sm.handleGuaranteedBw(); }
      void onSchedulerCompensation() { sm.handleSchedulerCompensation(); }
      void onSchedulerGroupName() { sm.handleSchedulerGroupName(); }
      void onSchedulerGroupConfig(Pelko::String const& name) {
         sm.handleSchedulerGroupConfig(name);
      }
      void onDscpPreserveIpMplsEncapMode() { sm.handleDscpPreserveIpMplsEnabled(); }
   };
   struct HwStatusHooks {
      IntfConfigSm& sm;
      void onHwInitialized() { sm.handleHwInitialized(); }
   };
   // The PFC settings the interface's status shows.
   struct PfcPortConfigHooks {
      IntfConfigSm& sm;
      void onEnabled() { sm.handlePfcPortConfig(); }
      void onPriorities() { sm.handlePfcPortConfig(); }
      void onWatchdogEnabled() { sm.handlePfcPortConfig(); }
      void onWatchdogPortAction() { sm.handlePfcPortConfig(); }
      void onPortTimerConfig() { sm.handlePfcPortConfig(); }
   };

   // The name map handlers' common shape: trace, then the status again.
   void statusChanged(char const* handler);
   bool isLagMember() const;

   SmInput<Qos::HwStatus const> hwStatus_;
   KeyedChildren<Qos::TxQueue, TxQueueConfigSm> txQueueConfigSm_;
   SmInput<Pfc::PortConfig const> pfcPortConfig_;
   Plexa::IntfId ethPhyIntfId_;
   KeyedChildren<Pelko::String, SchedulerGroupConfigSm> schedulerGroupConfigSm_;
   bool initialized_ = false;

public:
   using Rows = InputRows<FollowedRow, InputRow<&IntfConfigSm::hwStatus_, HwStatusHooks>,
                          InputRow<&IntfConfigSm::pfcPortConfig_, PfcPortConfigHooks>>;
};

// "IntfConfigSm( " the interface " )::".
std::ostream& operator<<(std::ostream& os, IntfConfigSm const& sm);

QOS_EXPORT Pelko::Ptr<IntfConfigSm> intfConfigSmFactory(
    ConfigOwner* configSm, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus);

}  // namespace Qos::Agent
