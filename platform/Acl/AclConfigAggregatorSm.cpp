/*
 * Sets up the merge of the ACL inputs, a directory and the command line's, into one configuration.
 * The base class does the merging; this class supplies the collections to walk, the commit marker
 * and the test for what counts as an input.
 */
#include "platform/Acl/AclConfigAggregatorSm.h"

namespace Acl {

Pelko::Ptr<AclConfigAggregatorSm> AclConfigAggregatorSm::AclConfigAggregatorSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputDir,
    Pelko::Ptr<Acl::Input::Config const> const& cliInput,
    Pelko::Ptr<Acl::Config> const& configOut) {
   auto sm = Pelko::make<AclConfigAggregatorSm>(inputDir, cliInput, configOut);
   // Switched on only after construction, so code that calls the constructor directly must do this
   // itself.
   sm->hasNotificationActiveIs(true);
   return sm;
}

AclConfigAggregatorSm::AclConfigAggregatorSm(Pelko::Ptr<Kiv::Dir const> const& inputDir,
                                             Pelko::Ptr<Acl::Input::Config const> const& cliInput,
                                             Pelko::Ptr<Acl::Config> const& configOut)
    : ConfigMergeSm(inputDir, cliInput, configOut, {}, shape()),
      cliInput_(cliInput),
      configOut_(configOut) {
   // Called here and not in the base constructor, where isInput would not yet resolve to this
   // class's override and the members above would be unset.
   start();
}

Kiv::MergeShape AclConfigAggregatorSm::shape() {
   return Kiv::MergeShape{{Kiv::mergeColl("config", &Acl::Input::Config::config),
                           Kiv::mergeColl("config", &Acl::Config::config),
                           Kiv::mergeColl("acl", &Acl::AclTypeConfig::acl)},
                          {Kiv::mergeEntry<Acl::AclConfig>({Acl::AclConfig::Attr::currCfg})}};
}

bool AclConfigAggregatorSm::isInput(Kiv::Entity const& entry) const {
   // The pointer form of dynamic_cast yields null for another entity type, so such a directory
   // entry is answered with false and not an exception.
   return dynamic_cast<Acl::Input::Config const*>(&entry) != nullptr;
}

}  // namespace Acl
