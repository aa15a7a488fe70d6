/*
 * Sets up the generic merge of Kiv::ConfigMergeSm for QoS ACL configuration. This class supplies
 * what the base cannot know: which collections and entries to walk, which directory entries count
 * as inputs, and what the output holds when there is no input. The factory constructs the machine,
 * whose constructor starts the merge, and then switches notifications on.
 */
#include "Qos/Agent/QosAclConfigMergeSm.h"

#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

namespace {

constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};

}  // namespace

Pelko::Ptr<QosAclConfigMergeSm> QosAclConfigMergeSm::QosAclConfigMergeSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputAclConfigDir,
    Pelko::Ptr<Qos::Input::AclConfig const> const& inputCliAclConfig,
    Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig) {
   auto sm = Pelko::make<QosAclConfigMergeSm>(inputAclConfigDir, inputCliAclConfig, qosAclConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

QosAclConfigMergeSm::QosAclConfigMergeSm(
    Pelko::Ptr<Kiv::Dir const> const& inputAclConfigDir,
    Pelko::Ptr<Qos::Input::AclConfig const> const& inputCliAclConfig,
    Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig)
    : ConfigMergeSm(inputAclConfigDir, inputCliAclConfig, qosAclConfig,
                    {"version", "paramChangeVersion"}, shape()),
      inputCliAclConfig_(inputCliAclConfig),
      qosAclConfig_(qosAclConfig),
      emptyOutput_(withEveryMapType()) {
   // Started from this body and not from the base constructor: only now is emptyOutput_ set, and
   // only now do virtual calls reach the overrides of isInput and emptyOutput.
   start();
}

// An input follows every attribute: the four flags are copied as they
// change.
Kiv::MergeShape QosAclConfigMergeSm::shape() {
   using Input = Qos::Input::AclConfig;
   using Output = Qos::QosAclConfig;
   // Input and output need separate rows for the three top-level collections because each type has
   // its own accessors. Class-maps and policy-maps sit one level lower, under their map type;
   // named policers sit at the top.
   return Kiv::MergeShape{
       {Kiv::mergeColl("cmapType", &Input::cmapType), Kiv::mergeColl("pmapType", &Input::pmapType),
        Kiv::mergeColl("namedPolicer", &Input::namedPolicer),
        Kiv::mergeColl("cmapType", &Output::cmapType),
        Kiv::mergeColl("pmapType", &Output::pmapType),
        Kiv::mergeColl("namedPolicer", &Output::namedPolicer),
        Kiv::mergeColl("cmap", &Qos::ClassMapTypeConfig::cmap),
        Kiv::mergeColl("pmap", &Qos::PolicyMapTypeConfig::pmap)},
       {Kiv::mergeEntry<Qos::ClassMapConfig>({Qos::ClassMapConfig::Attr::version}),
        Kiv::mergeEntry<Qos::PolicyMapConfig>({Qos::PolicyMapConfig::Attr::version}),
        Kiv::mergeEntry<Qos::NamedPolicerConfig>(
            {Qos::NamedPolicerConfig::Attr::version,
             Qos::NamedPolicerConfig::Attr::paramChangeVersion})}};
}

bool QosAclConfigMergeSm::isInput(Kiv::Entity const& entry) const {
   // The directory may hold entities of other types; for those the cast gives null and the answer
   // is false.
   return dynamic_cast<Qos::Input::AclConfig const*>(&entry) != nullptr;
}

Pelko::Ptr<Kiv::Entity const> QosAclConfigMergeSm::emptyOutput() const {
   return emptyOutput_;
}

Pelko::Ptr<Qos::QosAclConfig const> QosAclConfigMergeSm::withEveryMapType() {
   auto config = Qos::QosAclConfig::QosAclConfigIs();
   // Three map types give six entries, three for class-maps and three for policy-maps; a type
   // added to the array appears in both.
   for (auto type : mapTypes) {
      config->cmapTypeIs(type);
      config->pmapTypeIs(type);
   }
   return config;
}

}  // namespace Qos::Agent
