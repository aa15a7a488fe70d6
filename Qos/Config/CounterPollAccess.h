#pragma once
// How the policy-map and service-policy machines reach the root's counter
// poller: looked up afresh at every call, none while the root holds no
// poller.
#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "model/Qos/Enums.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

// What those machines call on the poller.
class PolicyMapCounters : public PolicyMapCounterClear {
public:
   virtual void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) = 0;

protected:
   ~PolicyMapCounters() = default;
};

class CounterPollAccess {
public:
   // Null while there is no counter poller.
   virtual PolicyMapCounters* counterPollSm() const = 0;

protected:
   ~CounterPollAccess() = default;
};

}  // namespace Qos::Agent
