#pragma once
// Follows the resolved QoS configuration of one interface: every change of a
// watched attribute asks the configuration state machine to recompute the
// interface's status. It owns one machine per tx-queue and per scheduler
// group of the interface, and follows the interface's PFC port configuration
// and the hardware's readiness. It writes nothing itself.
#include <cstddef>
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/ConfigSchedulerGroupConfigSm.h"
#include "Qos/Config/children/ConfigTxQueueConfigSm.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class IntfConfigSm : public ChildSm<IntfConfigSm, Qos::IntfConfig, ConfigOwner> {
public:
   // Follows the interface's PFC port configuration.
   class NestedSm_PfcPortConfig : public NestedSm<IntfConfigSm, Pfc::PortConfig> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };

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
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus() const { return hwStatus_; }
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
   static void hwStatusDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                                Pelko::FieldId attr, void const* key, void const* value);
   // The name map handlers' common shape: trace, then the status again.
   void statusChanged(char const* handler);
   bool isLagMember() const;

   Pelko::Ptr<Qos::HwStatus const> hwStatus_;
   Pelko::Subscriber hwStatusSub_{this, nullptr};
   KeyedChildren<Qos::TxQueue, TxQueueConfigSm> txQueueConfigSm_;
   Pelko::Ptr<NestedSm_PfcPortConfig> pfcPortConfig_;
   Plexa::IntfId ethPhyIntfId_;
   KeyedChildren<Pelko::String, SchedulerGroupConfigSm> schedulerGroupConfigSm_;
   bool initialized_ = false;
};

// "IntfConfigSm( " the interface " )::".
std::ostream& operator<<(std::ostream& os, IntfConfigSm const& sm);

QOS_EXPORT Pelko::Ptr<IntfConfigSm> intfConfigSmFactory(
    ConfigOwner* configSm, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus);

}  // namespace Qos::Agent
