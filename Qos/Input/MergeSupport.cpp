/*
 * Drops an interface's resolved entry once it holds only defaults or no input configures the
 * interface any longer.
 */
#include "Qos/Input/MergeSupport.h"

#include "Qos/Input/IntfConfigPruning.h"

namespace Qos::Agent {

void settleIntfConfig(InputSet const& inputs, Qos::Config& config, Plexa::IntfId const& intf) {
   auto const out = config.intfConfig(intf);
   if (out && (isDefaultIntfConfig(*out) || !inputs.anyConfigures(intf)))
      config.intfConfigDel(intf);
}

}  // namespace Qos::Agent
