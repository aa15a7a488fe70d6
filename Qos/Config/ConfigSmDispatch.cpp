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

// The named maps' nested machines follow their maps also while the
// machine is a zombie; the global mirrors take their rows first.
void ConfigSm::onConfig(Pelko::FieldId attr, void const* key) {
   if (namedMaps_.onConfig(attr, key, zombie())) return;
   if (zombie()) return;
   if (globals_.onConfig(attr, key)) return;
   switch (attr) {
      case Qos::Config::Attr::pfcGlobalEnabled:
         reresolution_.handlePfcGlobalEnabled();
         return;
      case Qos::Config::Attr::intfConfig:
         children_.handleIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::ecnIntfCounterConfig:
         ecnCounters_.handleEcnCounterIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::servicePolicyConfig:
         servicePolicies_.handleServicePolicyConfig(keyOf<Qos::ServicePolicyKey>(key));
         policyMaps_.handleServicePolicyConfig(keyOf<Qos::ServicePolicyKey>(key));
         return;
      case Qos::Config::Attr::cosRewriteEnabled:
         children_.handleCosRewriteEnabled();
         return;

      case Qos::Config::Attr::ecnDelayThreshold:
         handleEcnDelayThreshold();
         return;
      default:
         return;
   }
}

void ConfigSm::onQosCliConfig(Pelko::FieldId attr, void const* key) {
   using A = Qos::Input::Config::Attr;
   if (attr == A::customQosBufferProfile)
      bufferProfiles_.handleCustomQosBufferProfile(keyOf<Pelko::String>(key), zombie());
   else if (zombie())
      return;
   else if (attr == A::appliedQosBufferProfile)
      bufferProfiles_.handleAppliedQosBufferProfile();
   else if (attr == A::appliedQosBufferProfilePerLinecard)
      bufferProfiles_.handleAppliedQosBufferProfilePerLinecard(keyOf<Pelko::U8>(key));
}

void ConfigSm::onHwConfig(Pelko::FieldId attr, void const*) {
   if (zombie()) return;
   if (attr == Qos::HwConfig::Attr::clearHwStatusErrorRequestTime)
      globals_.handleClearHwStatusErrorRequestTime();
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
   children_.handleEthPhyIntfLagConfig(keyOf<Plexa::IntfId>(key));
}

void ConfigSm::onSubIntfStatusDir(Pelko::FieldId attr, void const* key) {
   if (zombie()) return;
   if (attr == subIntfStatusDirAttr)
      reresolution_.handleSubIntStatusDir();
   else if (attr == Interface::SubIntfStatusDir::Attr::intfStatus)
      reresolution_.handleSubIntfAllocationForDefaultShape(keyOf<Plexa::IntfId>(key));
}

void ConfigSm::onBridgingConfig(Pelko::FieldId attr, void const* key) {
   if (zombie() || attr != Bridging::Config::Attr::switchIntfConfig) return;
   children_.handleSwitchIntfConfig(keyOf<Plexa::IntfId>(key));
}

}  // namespace Qos::Agent
