// The root's counter poller.
#include "Qos/Agent/Root.h"

#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/CounterClears.h"
#include "Qos/Counters/CounterPollSm.h"

namespace Qos::Agent {

// With the CoPP counter-table holder the root holds by then (none when it
// was never made: the poller folds the slices alone).
Pelko::Ptr<CounterPollSm> const& Root::counterPollSmIs() {
   counterPollSm_.is(keepAny, [&] {
      return CounterPollSm::CounterPollSmIs(
          {.qosCounterConfig = in_.qosCounterConfig,
           .cliCounterConfig = in_.cliCounterConfig,
           .config = in_.config,
           .status = in_.status,
           .hwStatus = in_.hwStatus,
           .sliceHwStatusDir = in_.sliceHwStatusDir,
           .aclHwStatus = in_.aclHwStatus,
           .aclSliceHwStatusDir = in_.aclSliceHwStatusDir,
           .coppCounterTobrinTables = coppCounterTobrinTables_.get(),
           .shadow = in_.shadow,
           .qosAclConfig = in_.qosAclConfig,
           .intfPolicingHwStatusDir = in_.intfPolicingHwStatusDir});
   });
   // The policy-map machines' clears reach the poller's clears directly.
   auto const& poller = counterPollSm_.get();
   policyMapCounters_.is(poller ? &poller->clears() : nullptr);
   return counterPollSm_.get();
}

// Unbound first, so that nothing the removal sets off reaches the poller.
Pelko::Ptr<CounterPollSm> Root::counterPollSmDel() {
   policyMapCounters_.is(nullptr);
   return counterPollSm_.del();
}

}  // namespace Qos::Agent
