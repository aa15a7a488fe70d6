#pragma once
// The ACL configuration aggregator: the ACL inputs merged into the
// agent-local Acl::Config.
#include "platform/Acl/AclEntities.h"
#include "platform/Kiv/ConfigMergeSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"

namespace Acl {

// Aggregates the ACL inputs ("acl/config/input", a directory of
// Acl::Input::Config, and the command line's "acl/config/cli") into the
// agent-local Acl::Config. An ACL's commit marker is its current
// configuration (`currCfg`), replaced as a whole by its writer.
class AclConfigAggregatorSm : public Kiv::ConfigMergeSm {
public:
   // Constructs the machine (which follows its inputs and makes the first
   // copy) and switches it on.
   static Pelko::Ptr<AclConfigAggregatorSm> AclConfigAggregatorSmIs(
       Pelko::Ptr<Kiv::Dir const> const& inputDir,
       Pelko::Ptr<Acl::Input::Config const> const& cliInput,
       Pelko::Ptr<Acl::Config> const& configOut);

   AclConfigAggregatorSm(Pelko::Ptr<Kiv::Dir const> const& inputDir,
                         Pelko::Ptr<Acl::Input::Config const> const& cliInput,
                         Pelko::Ptr<Acl::Config> const& configOut);

   Pelko::Ptr<Kiv::Dir const> const& inputDir() const { return inputDirEntity(); }
   Pelko::Ptr<Acl::Input::Config const> const& cliInput() const { return cliInput_; }
   Pelko::Ptr<Acl::Config> const& configOut() const { return configOut_; }

protected:
   bool isInput(Kiv::Entity const& entry) const override;

private:
   static Kiv::MergeShape shape();

   Pelko::Ptr<Acl::Input::Config const> cliInput_;
   Pelko::Ptr<Acl::Config> configOut_;
};

}  // namespace Acl
