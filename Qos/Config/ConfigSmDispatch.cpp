// What the configuration state machine follows and where each change goes:
// each input's changes go through the input's generated hooks to the
// collaborator that handles them. A zombie hands on only what the nested
// machines and the LAG index follow whatever the mark.
#include "Qos/Config/ConfigCollaborators.h"

namespace Qos::Agent {

// One route per followed input, chosen by the input's type.
struct ConfigRoutes {
   using P = ConfigSm::Collaborators;
   static void route(ConfigSm&, P&, Qos::Config const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Qos::Input::Config const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Qos::HwConfig const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Qos::HwStatus const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Lag::Input::Config const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Interface::EthLagIntfStatusDir const*, Pelko::FieldId,
                     void const*);
   static void route(ConfigSm&, P&, Interface::SubIntfStatusDir const*, Pelko::FieldId,
                     void const*);
   static void route(ConfigSm&, P&, Bridging::Config const*, Pelko::FieldId, void const*);
   static void route(ConfigSm&, P&, Interface::AllEthPhyIntfStatusDir const*, Pelko::FieldId,
                     void const*);
   static void route(ConfigSm&, P&, Qos::QosAclConfig const*, Pelko::FieldId, void const*);
};

template <class Input>
void ConfigSm::Route<Input>::deliver(ConfigSm& sm, Pelko::FieldId attr, void const* key) {
   ConfigRoutes::route(sm, *sm.parts_, static_cast<Input const*>(nullptr), attr, key);
}

template struct ConfigSm::Route<Qos::Config>;
template struct ConfigSm::Route<Qos::Input::Config>;
template struct ConfigSm::Route<Qos::HwConfig>;
template struct ConfigSm::Route<Qos::HwStatus>;
template struct ConfigSm::Route<Lag::Input::Config>;
template struct ConfigSm::Route<Interface::EthLagIntfStatusDir>;
template struct ConfigSm::Route<Interface::SubIntfStatusDir>;
template struct ConfigSm::Route<Bridging::Config>;
template struct ConfigSm::Route<Interface::AllEthPhyIntfStatusDir>;
template struct ConfigSm::Route<Qos::QosAclConfig>;

using P = ConfigRoutes::P;

// The named maps' nested machines follow their maps also while the
// machine is a zombie; the global mirrors take their rows first.
void ConfigRoutes::route(ConfigSm& sm, P& p, Qos::Config const*, Pelko::FieldId attr,
                         void const* key) {
   NamedMaps::ConfigHooks maps{p.namedMaps, sm.zombie()};
   Qos::Config::kivDispatch(maps, attr, key);
   // The service policies' index takes every entry in, also while a zombie.
   struct IndexHooks {
      ServicePolicies& servicePolicies;
      void onServicePolicyConfig(Qos::ServicePolicyKey const& key) {
         servicePolicies.servicePolicyConfigIndexed(key);
      }
   } index{p.servicePolicies};
   Qos::Config::kivDispatch(index, attr, key);
   if (sm.zombie()) return;
   // The changes that are neither a named map nor a mirrored setting.
   struct ConfigHooks : GlobalMirrors::ConfigHooks {
      ConfigSm& sm;
      P& p;
      void onPfcGlobalEnabled() { p.reresolution.handlePfcGlobalEnabled(); }
      void onIntfConfig(Plexa::IntfId const& intf) { p.children.handleIntfConfig(intf); }
      void onEcnIntfCounterConfig(Plexa::IntfId const& intf) {
         p.ecnCounters.handleEcnCounterIntfConfig(intf);
      }
      void onServicePolicyConfig(Qos::ServicePolicyKey const& key) {
         p.servicePolicies.handleServicePolicyConfig(key);
         p.policyMaps.handleServicePolicyConfig(key);
      }
      void onCosRewriteEnabled() { p.children.handleCosRewriteEnabled(); }
      void onEcnDelayThreshold() { sm.handleEcnDelayThreshold(); }
      // Another policing configuration is followed by machines of its own.
      void onPolicingConfig() { p.policing.initInterfacePolicingSms(); }
   } hooks{{p.globals}, sm, p};
   Qos::Config::kivDispatch(hooks, attr, key);
}

// The custom buffer profiles' nested machines follow whatever the mark.
void ConfigRoutes::route(ConfigSm& sm, P& p, Qos::Input::Config const*, Pelko::FieldId attr,
                         void const* key) {
   struct Hooks {
      ConfigSm& sm;
      BufferProfiles& profiles;
      void onCustomQosBufferProfile(Pelko::String const& name) {
         profiles.handleCustomQosBufferProfile(name, sm.zombie());
      }
      void onAppliedQosBufferProfile() {
         if (!sm.zombie()) profiles.handleAppliedQosBufferProfile();
      }
      void onAppliedQosBufferProfilePerLinecard(Pelko::U8 linecard) {
         if (!sm.zombie()) profiles.handleAppliedQosBufferProfilePerLinecard(linecard);
      }
   } hooks{sm, p.bufferProfiles};
   Qos::Input::Config::kivDispatch(hooks, attr, key);
}

void ConfigRoutes::route(ConfigSm& sm, P& p, Qos::HwConfig const*, Pelko::FieldId attr,
                         void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      GlobalMirrors& globals;
      void onClearHwStatusErrorRequestTime() { globals.handleClearHwStatusErrorRequestTime(); }
   } hooks{p.globals};
   Qos::HwConfig::kivDispatch(hooks, attr, key);
}

void ConfigRoutes::route(ConfigSm& sm, P&, Qos::HwStatus const*, Pelko::FieldId attr,
                         void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      ConfigSm& sm;
      void onHwInitialized() { sm.handleHwStatusInitialized(); }
      void onEcnDelayCapability() { sm.handleEcnDelayThreshold(); }
   } hooks{sm};
   Qos::HwStatus::kivDispatch(hooks, attr, key);
}

// The LAG index hears of an entry before anything can ask it, whatever the
// mark.
void ConfigRoutes::route(ConfigSm& sm, P& p, Lag::Input::Config const*, Pelko::FieldId attr,
                         void const* key) {
   struct Hooks {
      ConfigSm& sm;
      P& p;
      void onPhyIntf(Plexa::IntfId const& port) {
         p.numbering.lagInputPortChanged(port);
         if (!sm.zombie()) p.children.handleEthPhyIntfLagConfig(port);
      }
   } hooks{sm, p};
   Lag::Input::Config::kivDispatch(hooks, attr, key);
}

void ConfigRoutes::route(ConfigSm& sm, P&, Interface::EthLagIntfStatusDir const*,
                         Pelko::FieldId attr, void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      ConfigSm& sm;
      void onIntfStatus(Plexa::IntfId const& lag) { sm.handleLagIntfStatus(lag); }
   } hooks{sm};
   Interface::EthLagIntfStatusDir::kivDispatch(hooks, attr, key);
}

// The directory's own re-run attribute is no attribute of its type, so it
// is told apart here.
void ConfigRoutes::route(ConfigSm& sm, P& p, Interface::SubIntfStatusDir const*,
                         Pelko::FieldId attr, void const* key) {
   if (sm.zombie()) return;
   if (attr == ConfigSm::subIntfStatusDirAttr) return p.reresolution.handleSubIntStatusDir();
   struct Hooks {
      Reresolution& reresolution;
      void onIntfStatus(Plexa::IntfId const& subIntf) {
         reresolution.handleSubIntfAllocationForDefaultShape(subIntf);
      }
   } hooks{p.reresolution};
   Interface::SubIntfStatusDir::kivDispatch(hooks, attr, key);
}

void ConfigRoutes::route(ConfigSm& sm, P& p, Bridging::Config const*, Pelko::FieldId attr,
                         void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      IntfChildren& children;
      void onSwitchIntfConfig(Plexa::IntfId const& intf) { children.handleSwitchIntfConfig(intf); }
   } hooks{p.children};
   Bridging::Config::kivDispatch(hooks, attr, key);
}

// Nested machines follow the port statuses whether or not the machine is a
// zombie.
void ConfigRoutes::route(ConfigSm& sm, P& p, Interface::AllEthPhyIntfStatusDir const*,
                         Pelko::FieldId attr, void const* key) {
   struct Hooks {
      ConfigSm& sm;
      P& p;
      void onIntfStatus(Plexa::IntfId const& intf) {
         if (auto const status = sm.in_.ethPhyIntfStatusDir->intfStatus(intf))
            p.portSpeeds.ethPhyIntfStatusIs(status, sm.zombie());
         else
            p.portSpeeds.ethPhyIntfStatusDel(intf);
      }
   } hooks{sm, p};
   Interface::AllEthPhyIntfStatusDir::kivDispatch(hooks, attr, key);
}

// Only the class-map types: everything else in it has machines of its own.
void ConfigRoutes::route(ConfigSm& sm, P& p, Qos::QosAclConfig const*, Pelko::FieldId attr,
                         void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      ClassMapTypes& classMaps;
      void onCmapType(Qos::MapType type) { classMaps.handleCmapTypeConfig(type); }
   } hooks{p.classMaps};
   Qos::QosAclConfig::kivDispatch(hooks, attr, key);
}

}  // namespace Qos::Agent
