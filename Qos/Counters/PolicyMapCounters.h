#pragma once
// What other subsystems ask of the counter poller, and the handle through
// which they reach it: the root binds the poller it holds, so a caller finds
// none while there is no poller and never one the root has let go.
#include "model/Qos/Enums.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class PolicyMapCounters {
public:
   // Zeroes a policy-map's counters and brings their baseline to the
   // hardware's current values.
   virtual void clearCounters(Qos::MapType type, Pelko::String const& pmapName) = 0;
   // Brings the baseline of a policy-map's counters to its current
   // hardware entries.
   virtual void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) = 0;

protected:
   ~PolicyMapCounters() = default;
};

// Handed down once; asked at every call.
class PolicyMapCountersHandle {
public:
   PolicyMapCountersHandle() = default;
   PolicyMapCountersHandle(PolicyMapCountersHandle const&) = delete;
   PolicyMapCountersHandle& operator=(PolicyMapCountersHandle const&) = delete;

   // Null while no poller is bound.
   PolicyMapCounters* get() const { return poller_; }
   void is(PolicyMapCounters* poller) { poller_ = poller; }

private:
   PolicyMapCounters* poller_ = nullptr;
};

}  // namespace Qos::Agent
