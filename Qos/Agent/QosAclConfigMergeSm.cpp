#include "Qos/Agent/QosAclConfigMergeSm.h"

#include <nlohmann/json.hpp>

#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Kiv/ReflectionJson.h"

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
                    {"version", "paramChangeVersion"}),
      inputCliAclConfig_(inputCliAclConfig),
      qosAclConfig_(qosAclConfig) {
   start();
}

bool QosAclConfigMergeSm::isInput(Kiv::Entity const& entry) const {
   return dynamic_cast<Qos::Input::AclConfig const*>(&entry) != nullptr;
}

void QosAclConfigMergeSm::followInput(Kiv::Entity const& e) {
   auto const& input = static_cast<Qos::Input::AclConfig const&>(e);
   // Every attribute: the four flags are copied as they change.
   follow(input);
   input.cmapTypeForEach([&](auto const&, Pelko::Ptr<Qos::ClassMapTypeConfig const> const& type) {
      follow(*type, {Qos::ClassMapTypeConfig::Attr::cmap});
      type->cmapForEach([&](auto const&, Pelko::Ptr<Qos::ClassMapConfig const> const& cmap) {
         follow(*cmap, {Qos::ClassMapConfig::Attr::version});
      });
   });
   input.pmapTypeForEach([&](auto const&, Pelko::Ptr<Qos::PolicyMapTypeConfig const> const& type) {
      follow(*type, {Qos::PolicyMapTypeConfig::Attr::pmap});
      type->pmapForEach([&](auto const&, Pelko::Ptr<Qos::PolicyMapConfig const> const& pmap) {
         follow(*pmap, {Qos::PolicyMapConfig::Attr::version});
      });
   });
   input.namedPolicerForEach(
       [&](auto const&, Pelko::Ptr<Qos::NamedPolicerConfig const> const& policer) {
          follow(*policer, {Qos::NamedPolicerConfig::Attr::version,
                            Qos::NamedPolicerConfig::Attr::paramChangeVersion});
       });
}

nlohmann::json QosAclConfigMergeSm::emptyOutput() const {
   static nlohmann::json const empty = [] {
      auto config = Qos::QosAclConfig::QosAclConfigIs();
      for (auto type : mapTypes) {
         config->cmapTypeIs(type);
         config->pmapTypeIs(type);
      }
      return Kiv::entityValueJson(*config);
   }();
   return empty;
}

}  // namespace Qos::Agent
