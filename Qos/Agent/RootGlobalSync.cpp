// The root's command-line sync of the global configuration.
#include "Qos/Agent/Root.h"

#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"

namespace Qos::Agent {

Pelko::Ptr<CliInputToQosConfigSyncSm> const& Root::cliInputToQosConfigSyncSmIs() {
   // Kept without comparing: all four inputs come from in_, which is set only in the root's
   // constructor, so a second call could not supply different ones.
   cliInputToQosConfigSyncSm_.is(keepAny, [&] {
      return CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(
          in_.cliConfig, in_.config, in_.hwStatus, in_.globalIntfConfig);
   });
   return cliInputToQosConfigSyncSm_.get();
}

Pelko::Ptr<CliInputToQosConfigSyncSm> Root::cliInputToQosConfigSyncSmDel() {
   return cliInputToQosConfigSyncSm_.del();
}

}  // namespace Qos::Agent
