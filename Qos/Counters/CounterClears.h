#pragma once
// The counter clears: a policy-map's status counters set to 0 with their
// baselines moved to the hardware's current values, so that the next poll
// counts only later traffic; the shadow of a policy-map aligned with its
// status after a commit; and the reset when the per-interface counting
// mode changes.
#include "Qos/Counters/CounterPollInputs.h"
#include "Qos/Counters/PolicyMapCounters.h"
#include "model/Qos/Enums.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

// What a clear asks of the poller before it moves a policy-map's
// baselines: the growth since the last poll folded in, so that the running
// totals, which no clear resets, keep it.
class ClearFold {
public:
   virtual void foldBeforeClear(Qos::MapType type, Pelko::String const& pmapName) = 0;

protected:
   ~ClearFold() = default;
};

class CounterClears final : public PolicyMapCounters {
public:
   CounterClears(CounterPollInputs const& in, ClearFold& fold) : in_(in), fold_(fold) {}

   // After a commit: every shadow slice that has the map type holds the
   // policy-map's classes exactly, and its policer baselines restart at 0.
   void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) override;
   // The policy-map's status counts go to 0 (which ones, by map type: the
   // class counts always, the policer and per-interface counts for QoS
   // policy-maps) and the baselines of every slice that has programmed it
   // take the hardware's values; rates stay, and the running counters keep
   // what grew since the last poll.
   void clearCounters(Qos::MapType type, Pelko::String const& pmapName) override;
   // The per-interface counting mode changed: the QoS classes that a slice
   // holds at the status's version lose the counts of the mode left.
   void resetPolicyQosCounters();

private:
   void sliceBaselines(Qos::PolicyMapStatus const& pmap, Pelko::String const& pmapName);
   void aclSliceBaselines(Qos::MapType type, Qos::PolicyMapStatus const& pmap,
                          Pelko::String const& pmapName);

   CounterPollInputs const& in_;
   ClearFold& fold_;
};

}  // namespace Qos::Agent
