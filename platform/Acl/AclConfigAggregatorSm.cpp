#include "platform/Acl/AclConfigAggregatorSm.h"

namespace Acl {

Pelko::Ptr<AclConfigAggregatorSm> AclConfigAggregatorSm::AclConfigAggregatorSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputDir,
    Pelko::Ptr<Acl::Input::Config const> const& cliInput,
    Pelko::Ptr<Acl::Config> const& configOut) {
   auto sm = Pelko::make<AclConfigAggregatorSm>(inputDir, cliInput, configOut);
   sm->hasNotificationActiveIs(true);
   return sm;
}

AclConfigAggregatorSm::AclConfigAggregatorSm(Pelko::Ptr<Kiv::Dir const> const& inputDir,
                                             Pelko::Ptr<Acl::Input::Config const> const& cliInput,
                                             Pelko::Ptr<Acl::Config> const& configOut)
    : ConfigMergeSm(inputDir, cliInput, configOut, {}), cliInput_(cliInput), configOut_(configOut) {
   start();
}

bool AclConfigAggregatorSm::isInput(Kiv::Entity const& entry) const {
   return dynamic_cast<Acl::Input::Config const*>(&entry) != nullptr;
}

void AclConfigAggregatorSm::followInput(Kiv::Entity const& e) {
   auto const& input = static_cast<Acl::Input::Config const&>(e);
   follow(input, {Acl::Input::Config::Attr::config});
   input.configForEach([&](auto const&, Pelko::Ptr<Acl::AclTypeConfig const> const& type) {
      follow(*type, {Acl::AclTypeConfig::Attr::acl});
      type->aclForEach([&](auto const&, Pelko::Ptr<Acl::AclConfig const> const& acl) {
         follow(*acl, {Acl::AclConfig::Attr::currCfg});
      });
   });
}

}  // namespace Acl
