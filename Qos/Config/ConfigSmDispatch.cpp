// What the configuration state machine follows and where each change goes:
// the subscriptions of its inputs and their dispatch functions, each of
// which routes one input's changes to their handlers, keeps the machine
// alive for the call and ends the process on an exception that escapes.
#include "Qos/Config/ConfigCollaborators.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

struct ConfigRouting {
   using Collaborators = ConfigSm::Collaborators;
   using Route = void (*)(ConfigSm&, Collaborators&, Pelko::FieldId, void const*);

   template <Route route>
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                        void const* key, void const*) {
      runGuarded(static_cast<ConfigSm*>(subscriber->owner()),
                 [&](ConfigSm& sm) { route(sm, *sm.parts_, attr, key); });
   }

   static void onConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                        void const* key);
   static void onQosCliConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                              void const* key);
   static void onHwConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                          void const* key);
   static void onHwStatus(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                          void const* key);
   static void onEthPhyIntfStatusDir(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                     void const* key);
   static void onLagStatusDir(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                              void const* key);
   static void onLagInputConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                void const* key);
   static void onSubIntfStatusDir(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                  void const* key);
   static void onBridgingConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                void const* key);
   static void onQosAclConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                              void const* key);
};

void ConfigSm::inputsFollowedIs(bool on) {
   Collaborators& p = *parts_;
   using R = ConfigRouting;
   subscriptionIs(p.configSub, in_.config, &R::dispatch<&R::onConfig>, on);
   subscriptionIs(p.qosCliConfigSub, in_.qosCliConfig, &R::dispatch<&R::onQosCliConfig>, on);
   subscriptionIs(p.hwConfigSub, in_.hwConfig, &R::dispatch<&R::onHwConfig>, on);
   subscriptionIs(p.hwStatusSub, in_.hwStatus, &R::dispatch<&R::onHwStatus>, on);
   subscriptionIs(p.lagInputConfigSub, in_.lagInputConfig, &R::dispatch<&R::onLagInputConfig>, on);
   p.numbering.lagInputFollowedIs(on);
   subscriptionIs(p.lagStatusDirSub, in_.lagStatusDir, &R::dispatch<&R::onLagStatusDir>, on);
   subscriptionIs(p.subIntfStatusDirSub, in_.subIntfStatusDir, &R::dispatch<&R::onSubIntfStatusDir>,
                  on);
   subscriptionIs(p.bridgingConfigSub, in_.bridgingConfig, &R::dispatch<&R::onBridgingConfig>, on);
   subscriptionIs(p.ethPhyIntfStatusDirSub, in_.ethPhyIntfStatusDir,
                  &R::dispatch<&R::onEthPhyIntfStatusDir>, on);
   subscriptionIs(p.qosAclConfigSub, in_.qosAclConfig, &R::dispatch<&R::onQosAclConfig>, on);
}

// The named maps' nested machines follow their maps also while the
// machine is a zombie; the global mirrors take their rows first.
void ConfigRouting::onConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                             void const* key) {
   if (p.namedMaps.onConfig(attr, key, sm.zombie())) return;
   // The service policies' index takes every entry in, also while a zombie.
   if (attr == Qos::Config::Attr::servicePolicyConfig)
      p.servicePolicies.servicePolicyConfigIndexed(keyOf<Qos::ServicePolicyKey>(key));
   if (sm.zombie()) return;
   if (p.globals.onConfig(attr, key)) return;
   switch (attr) {
      case Qos::Config::Attr::pfcGlobalEnabled:
         p.reresolution.handlePfcGlobalEnabled();
         return;
      case Qos::Config::Attr::intfConfig:
         p.children.handleIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::ecnIntfCounterConfig:
         p.ecnCounters.handleEcnCounterIntfConfig(keyOf<Plexa::IntfId>(key));
         return;
      case Qos::Config::Attr::servicePolicyConfig:
         p.servicePolicies.handleServicePolicyConfig(keyOf<Qos::ServicePolicyKey>(key));
         p.policyMaps.handleServicePolicyConfig(keyOf<Qos::ServicePolicyKey>(key));
         return;
      case Qos::Config::Attr::cosRewriteEnabled:
         p.children.handleCosRewriteEnabled();
         return;

      case Qos::Config::Attr::ecnDelayThreshold:
         sm.handleEcnDelayThreshold();
         return;
      default:
         return;
   }
}

void ConfigRouting::onQosCliConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                   void const* key) {
   using A = Qos::Input::Config::Attr;
   if (attr == A::customQosBufferProfile)
      p.bufferProfiles.handleCustomQosBufferProfile(keyOf<Pelko::String>(key), sm.zombie());
   else if (sm.zombie())
      return;
   else if (attr == A::appliedQosBufferProfile)
      p.bufferProfiles.handleAppliedQosBufferProfile();
   else if (attr == A::appliedQosBufferProfilePerLinecard)
      p.bufferProfiles.handleAppliedQosBufferProfilePerLinecard(keyOf<Pelko::U8>(key));
}

void ConfigRouting::onHwConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                               void const*) {
   if (sm.zombie()) return;
   if (attr == Qos::HwConfig::Attr::clearHwStatusErrorRequestTime)
      p.globals.handleClearHwStatusErrorRequestTime();
}

void ConfigRouting::onHwStatus(ConfigSm& sm, ConfigSm::Collaborators&, Pelko::FieldId attr,
                               void const*) {
   if (sm.zombie()) return;
   if (attr == Qos::HwStatus::Attr::hwInitialized)
      sm.handleHwStatusInitialized();
   else if (attr == Qos::HwStatus::Attr::ecnDelayCapability)
      sm.handleEcnDelayThreshold();
}

void ConfigRouting::onEthPhyIntfStatusDir(ConfigSm& sm, ConfigSm::Collaborators& p,
                                          Pelko::FieldId attr, void const* key) {
   if (attr != Interface::AllEthPhyIntfStatusDir::Attr::intfStatus || !sm.in_.ethPhyIntfStatusDir)
      return;
   // Nested machines follow the port statuses whether or not the machine is
   // a zombie.
   auto const& intf = keyOf<Plexa::IntfId>(key);
   if (auto const status = sm.in_.ethPhyIntfStatusDir->intfStatus(intf))
      p.portSpeeds.ethPhyIntfStatusIs(status, sm.zombie());
   else
      p.portSpeeds.ethPhyIntfStatusDel(intf);
}

void ConfigRouting::onLagStatusDir(ConfigSm& sm, ConfigSm::Collaborators&, Pelko::FieldId attr,
                                   void const* key) {
   if (sm.zombie() || attr != Interface::EthLagIntfStatusDir::Attr::intfStatus) return;
   sm.handleLagIntfStatus(keyOf<Plexa::IntfId>(key));
}

// The LAG index hears of an entry before anything can ask it, whatever the
// mark.
void ConfigRouting::onLagInputConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                     void const* key) {
   if (attr != Lag::Input::Config::Attr::phyIntf) return;
   p.numbering.lagInputPortChanged(keyOf<Plexa::IntfId>(key));
   if (sm.zombie()) return;
   p.children.handleEthPhyIntfLagConfig(keyOf<Plexa::IntfId>(key));
}

void ConfigRouting::onSubIntfStatusDir(ConfigSm& sm, ConfigSm::Collaborators& p,
                                       Pelko::FieldId attr, void const* key) {
   if (sm.zombie()) return;
   if (attr == ConfigSm::subIntfStatusDirAttr)
      p.reresolution.handleSubIntStatusDir();
   else if (attr == Interface::SubIntfStatusDir::Attr::intfStatus)
      p.reresolution.handleSubIntfAllocationForDefaultShape(keyOf<Plexa::IntfId>(key));
}

void ConfigRouting::onBridgingConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                     void const* key) {
   if (sm.zombie() || attr != Bridging::Config::Attr::switchIntfConfig) return;
   p.children.handleSwitchIntfConfig(keyOf<Plexa::IntfId>(key));
}

// Only the class-map types: everything else in it has machines of its own.
void ConfigRouting::onQosAclConfig(ConfigSm& sm, ConfigSm::Collaborators& p, Pelko::FieldId attr,
                                   void const* key) {
   if (sm.zombie() || attr != Qos::QosAclConfig::Attr::cmapType) return;
   p.classMaps.handleCmapTypeConfig(keyOf<Qos::MapType>(key));
}

}  // namespace Qos::Agent
