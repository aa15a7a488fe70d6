// The dispatch functions of the configuration state machine: each routes
// the changes of one followed input to their handlers, keeps the machine
// alive for the call and ends the process on an exception that escapes.
#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

#define QOS_CONFIG_SM_DISPATCH(dispatch, route)                                    \
   void ConfigSm::dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber, \
                           Pelko::FieldId attr, void const* key, void const*) {    \
      runGuarded(static_cast<ConfigSm*>(subscriber->owner()),                      \
                 [&](ConfigSm& sm) { sm.route(attr, key); });                      \
   }

QOS_CONFIG_SM_DISPATCH(configDispatch, onConfig)
QOS_CONFIG_SM_DISPATCH(qosCliConfigDispatch, onQosCliConfig)
QOS_CONFIG_SM_DISPATCH(hwConfigDispatch, onHwConfig)
QOS_CONFIG_SM_DISPATCH(hwStatusDispatch, onHwStatus)
QOS_CONFIG_SM_DISPATCH(ethPhyIntfStatusDirDispatch, onEthPhyIntfStatusDir)
QOS_CONFIG_SM_DISPATCH(lagStatusDirDispatch, onLagStatusDir)
QOS_CONFIG_SM_DISPATCH(lagInputConfigDispatch, onLagInputConfig)
QOS_CONFIG_SM_DISPATCH(subIntfStatusDirDispatch, onSubIntfStatusDir)
QOS_CONFIG_SM_DISPATCH(bridgingConfigDispatch, onBridgingConfig)
#undef QOS_CONFIG_SM_DISPATCH

// The rows of the service-policy children, the tx-queue scheduler
// profiles, the priority-group map, the named maps (whose nested machines
// change also while a zombie) and the reserved control priority group come
// here with their handlers.
void ConfigSm::onConfig(Pelko::FieldId attr, void const* key) {
   if (onNamedMap(attr, key)) return;
   if (zombie()) return;
   switch (attr) {
#define QOS_CONFIG_SM_ROUTE_SLOT(handler, attribute, Index) \
   case Qos::Config::Attr::attribute:                       \
      handler(keyOf<Index>(key));                           \
      return;
      QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_ROUTE_SLOT)
#undef QOS_CONFIG_SM_ROUTE_SLOT
#define QOS_CONFIG_SM_ROUTE_GLOBAL(handler, attribute, ...) \
   case Qos::Config::Attr::attribute:                       \
      handler();                                            \
      return;
      QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_ROUTE_GLOBAL)
      QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_ROUTE_GLOBAL)
      QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_ROUTE_GLOBAL)
#undef QOS_CONFIG_SM_ROUTE_GLOBAL
      case Qos::Config::Attr::overrideAction:
         handlePfcWatchdogOverrideAction();
         return;
      case Qos::Config::Attr::hwMonitoredPri:
         handleHwMonitoredPri(keyOf<Pelko::U8>(key));
         return;
      case Qos::Config::Attr::tosPreserveIpv4OverGueEnabled:
      case Qos::Config::Attr::tosPreserveIpv6OverGueEnabled:
         handleTosPreserveIpOverGueEnabled();
         return;
      case Qos::Config::Attr::pfcGlobalEnabled:
         handlePfcGlobalEnabled();
         return;
      case Qos::Config::Attr::intfConfig:
         handleIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::ecnIntfCounterConfig:
         handleEcnCounterIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::cosRewriteEnabled:
         handleCosRewriteEnabled();
         return;
      case Qos::Config::Attr::deiToDpMap:
         handleDeiToDpMap(keyOf<Qos::Dei>(key));
         return;
      case Qos::Config::Attr::globalTxQueueToSchedulerProfile:
         handleGlobalTxQueueToSchedulerProfile(keyOf<Qos::TxQueueId>(key));
         return;
      case Qos::Config::Attr::tcToPriorityGroupMap:
         handleTcToPriorityGroupMap(keyOf<Qos::TrafficClass>(key));
         return;
      case Qos::Config::Attr::reservedControlPg:
         handleReservedControlPg();
         return;
      case Qos::Config::Attr::globalEcnConfig:
         handleGlobalEcnConfig();
         return;
      case Qos::Config::Attr::ecnDelayThreshold:
         handleEcnDelayThreshold();
         return;
      case Qos::Config::Attr::ecnAllowNonEct:
         handleEcnAllowNonEct();
         return;
      case Qos::Config::Attr::ecnAllowNonEctWithDropPrecedence:
         handleEcnAllowNonEctWithDropPrecedence();
         return;
      case Qos::Config::Attr::wredAllowEct:
         handleWredAllowEct();
         return;
      case Qos::Config::Attr::configVersionUpdateTime:
         handleConfigVersionUpdateTime();
         return;
      default:
         return;
   }
}

void ConfigSm::onQosCliConfig(Pelko::FieldId attr, void const* key) {
   if (attr == Qos::Input::Config::Attr::appliedQosBufferProfile) {
      if (!zombie()) handleAppliedQosBufferProfile();
      return;
   }
   if (attr == Qos::Input::Config::Attr::appliedQosBufferProfilePerLinecard) {
      if (!zombie()) handleAppliedQosBufferProfilePerLinecard(keyOf<Pelko::U8>(key));
      return;
   }
   if (attr != Qos::Input::Config::Attr::customQosBufferProfile) return;
   // Nested machines follow the profiles whether or not the machine is a
   // zombie.
   if (!in_.qosCliConfig) return;
   auto const& name = keyOf<Pelko::String>(key);
   if (auto const profile = in_.qosCliConfig->customQosBufferProfile(name))
      customQosBufferProfileIs(profile);
   else
      customQosBufferProfileDel(name);
}

void ConfigSm::onHwConfig(Pelko::FieldId attr, void const*) {
   if (zombie()) return;
   if (attr == Qos::HwConfig::Attr::clearHwStatusErrorRequestTime)
      handleClearHwStatusErrorRequestTime();
}

void ConfigSm::onHwStatus(Pelko::FieldId attr, void const*) {
   if (zombie()) return;
   if (attr == Qos::HwStatus::Attr::hwInitialized)
      handleHwStatusInitialized();
   else if (attr == Qos::HwStatus::Attr::ecnDelayCapability)
      handleEcnDelayThreshold();
}

void ConfigSm::onEthPhyIntfStatusDir(Pelko::FieldId attr, void const* key) {
   if (attr != Interface::AllEthPhyIntfStatusDir::Attr::intfStatus || !in_.ethPhyIntfStatusDir)
      return;
   // Nested machines follow the port statuses whether or not the machine is
   // a zombie.
   auto const& intf = keyOf<Plexa::IntfId>(key);
   if (auto const status = in_.ethPhyIntfStatusDir->intfStatus(intf))
      ethPhyIntfStatusIs(status);
   else
      ethPhyIntfStatusDel(intf);
}

void ConfigSm::onLagStatusDir(Pelko::FieldId attr, void const* key) {
   if (zombie() || attr != Interface::EthLagIntfStatusDir::Attr::intfStatus) return;
   handleLagIntfStatus(keyOf<Plexa::IntfId>(key));
}

void ConfigSm::onLagInputConfig(Pelko::FieldId attr, void const* key) {
   if (zombie() || attr != Lag::Input::Config::Attr::phyIntf) return;
   handleEthPhyIntfLagConfig(keyOf<Plexa::IntfId>(key));
}

void ConfigSm::onSubIntfStatusDir(Pelko::FieldId attr, void const* key) {
   if (zombie()) return;
   if (attr == subIntfStatusDirAttr)
      handleSubIntStatusDir();
   else if (attr == Interface::SubIntfStatusDir::Attr::intfStatus)
      handleSubIntfAllocationForDefaultShape(keyOf<Plexa::IntfId>(key));
}

void ConfigSm::onBridgingConfig(Pelko::FieldId attr, void const* key) {
   if (zombie() || attr != Bridging::Config::Attr::switchIntfConfig) return;
   handleSwitchIntfConfig(keyOf<Plexa::IntfId>(key));
}

}  // namespace Qos::Agent
