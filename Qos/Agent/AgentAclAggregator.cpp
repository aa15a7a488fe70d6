// The agent's ACL configuration aggregator: the one unit that needs its
// header.
#include "Qos/Agent/Agent.h"

#include "platform/Acl/AclConfigAggregatorSm.h"

namespace Qos::Agent {

// The result refers to the agent's own pointer rather than to a copy: a caller that needs the
// aggregator after the slot changes must take a Ptr itself.
Pelko::Ptr<Acl::AclConfigAggregatorSm> const& Agent::aclConfigAggregatorSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputDir,
    Pelko::Ptr<Acl::Input::Config const> const& cliInput,
    Pelko::Ptr<Acl::Config> const& configOut) {
   aclConfigAggregatorSm_.is(
       [&](Acl::AclConfigAggregatorSm const& sm) {
          // Pointers are compared, not contents: a second directory with equal entries is a
          // different argument and gives a new aggregator.
          return sm.inputDir() == inputDir && sm.cliInput() == cliInput &&
                 sm.configOut() == configOut;
       },
       [&] {
          return Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(inputDir, cliInput, configOut);
       });
   return aclConfigAggregatorSm_.get();
}

Pelko::Ptr<Acl::AclConfigAggregatorSm> Agent::aclConfigAggregatorSmDel() {
   return aclConfigAggregatorSm_.del();
}

}  // namespace Qos::Agent
