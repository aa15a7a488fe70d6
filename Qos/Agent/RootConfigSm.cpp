// The root's configuration state machine.
#include "Qos/Agent/Root.h"

#include "Qos/Config/ConfigSm.h"

namespace Qos::Agent {

// The interface maps and the sub-interface status directory are set on the root after
// construction, so their setters must run before this call; a machine made earlier gets them as
// null. Calling again with the same root does not pass on later values, because the kept machine
// is not touched.
Pelko::Ptr<ConfigSm> const& Root::configSmIs(Root* root) {
   // Compares the root by address. A different pointer replaces the machine, although the other
   // inputs still come from this object and not from the one passed in.
   configSm_.is(
       [&](ConfigSm const& sm) { return sm.inputs().root == root; },
       [&] {
          // Passes the address of the policyMapCounters_ handle, not the poller, so a poller made
          // or removed later is seen without rebuilding this machine. The handle is declared after
          // configSm_ and is destroyed before it, which is why the root's destructor tears the
          // machine down in its body.
          return ConfigSm::ConfigSmIs({.config = in_.config,
                                       .qosCliConfig = in_.cliConfig,
                                       .qosAclConfig = in_.qosAclConfig,
                                       .hwConfig = in_.hwConfig,
                                       .qosTmMapping = in_.qosTmMapping,
                                       .status = in_.status,
                                       .hwStatus = in_.hwStatus,
                                       .root = root,
                                       .sliceHwStatusDir = in_.sliceHwStatusDir,
                                       .aclSliceHwStatusDir = in_.aclSliceHwStatusDir,
                                       .lagInputConfig = in_.lagInputConfig,
                                       .lagStatusDir = in_.lagStatusDir,
                                       .intfToLagMap = intfToLagMap_,
                                       .bridgingConfig = in_.bridgingConfig,
                                       .aclConfig = in_.aclConfig,
                                       .taskScheduler = in_.servicePolicyScheduler,
                                       .lagPortToLagSubIntfNumMap = lagPortToLagSubIntfNumMap_,
                                       .intfToSubIntfNumMap = intfToSubIntfNumMap_,
                                       .ethPhyIntfStatusDir = in_.ethPhyIntfStatusDir,
                                       .qosCounterConfig = in_.qosCounterConfig,
                                       .subIntfStatusDir = subIntfStatusDir_,
                                       .aclHwStatus = in_.aclHwStatus,
                                       .policyMapCounters = &policyMapCounters_,
                                       .shadow = in_.shadow});
       });
   return configSm_.get();
}

Pelko::Ptr<ConfigSm> Root::configSmDel() {
   return configSm_.del();
}

}  // namespace Qos::Agent
