/*
 * Hands out a forwarder that looks the poller up again in each call, so a pointer obtained from
 * counterPollSm stays usable after the poller is removed, while this object and the root live.
 */
#include "Qos/Agent/RootCounterPoll.h"

#include "Qos/Agent/Root.h"
#include "Qos/Counters/CounterPollSm.h"

namespace Qos::Agent {

PolicyMapCounters* RootCounterPoll::counterPollSm() const {
   return forwarder_.root().counterPollSm() ? &forwarder_ : nullptr;
}

void RootCounterPoll::Forwarder::clearCounters(Qos::MapType type, Pelko::String const& pmapName) {
   // Does nothing if the poller has gone since the caller obtained the forwarder.
   if (auto const& poller = root_.counterPollSm()) poller->clearCounters(type, pmapName);
}

void RootCounterPoll::Forwarder::updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) {
   if (auto const& poller = root_.counterPollSm()) poller->updateHwShadow(type, pmapName);
}

}  // namespace Qos::Agent
