#pragma once
// The interface-policer counters: one status counter per applied interface
// policer and direction, the sum over all slices of what each slice's
// hardware counter grew since the last clear, against a baseline per slice
// and pair; and their clears, one policer (a LAG-level entry standing for
// the LAG's policers) or a whole direction.
#include "Qos/Counters/CounterPollInputs.h"
#include "Qos/Counters/IntfPolicerInfoConfigReactor.h"
#include "Qos/Counters/IntfPolicerWalks.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"

namespace Pelko {
class WorkCount;
}
namespace Qos {
class PolicerCounter;
}

namespace Qos::Agent {

class IntfPolicerCounters final : public IntfPolicerClearOwner {
public:
   using PolicerDir = InterfacePolicing::PolicerDir;

   explicit IntfPolicerCounters(CounterPollInputs const& in) : in_(in) {}

   // One fold-in pass over every slice and direction.
   void updateIntfPolicingCounters();
   // The growth of each of the six counts over the baseline goes into the
   // status; the baseline then takes the hardware values.
   static void updateIntfPolicingCountersEntities(Qos::PolicerCounter& status,
                                                  Qos::PolicerCounter const& hw,
                                                  Qos::PolicerCounter& shadow);

   // The policers a poll found by hashing their key rather than as the
   // next entry of its walk in step with the hardware.
   static Pelko::WorkCount const& foundByKey();

   // The clear of every status entry of a direction.
   void clearDirection(PolicerDir dir);
   // The clear a configuration entry asks for: its own status entry, or, for
   // a LAG-level entry, every status entry of the LAG.
   void handleClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair,
                                               PolicerDir dir) override;
   // The clear of one status entry: its counts go to 0 and its baselines
   // to the hardware's values.
   void updateClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair, PolicerDir dir);

private:
   CounterPollInputs const& in_;
   IntfPolicerWalks walks_;
};

}  // namespace Qos::Agent
