// The root's input selector.
#include "Qos/Agent/Root.h"

#include "Qos/Input/InputSelectorSm.h"

namespace Qos::Agent {

Pelko::Ptr<InputSelectorSm> const& Root::inputSelectorSmIs() {
   inputSelectorSm_.is(keepAny, [&] {
      // The scheduler goes in as the raw pointer the root was given, the same one ConfigSm
      // receives, so nothing here extends its life.
      return InputSelectorSm::InputSelectorSmIs(in_.inputDir, in_.config, in_.cliConfig,
                                                in_.hwConfig, in_.qosCounterConfig, in_.hwStatus,
                                                in_.servicePolicyScheduler);
   });
   return inputSelectorSm_.get();
}

Pelko::Ptr<InputSelectorSm> Root::inputSelectorSmDel() {
   return inputSelectorSm_.del();
}

}  // namespace Qos::Agent
