#pragma once
// The counter baseline's slices kept in step with the hardware: one shadow
// slice for every slice that one of the three hardware slice directories
// holds, filled with the policy-maps and classes of the status when it is
// made, and gone with the last directory that held its slice.
#include "Qos/Counters/CounterPollInputs.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class ShadowSlices {
public:
   explicit ShadowSlices(CounterPollInputs const& in) : in_(in) {}

   // A directory entry of that name came or went.
   void handleSlice(Pelko::String const& sliceName);
   // The shadow slice of that name gets every policy-map and class of the
   // status that it lacks, each new class at 0, and the built-in classes.
   void handleSliceStatus(Pelko::String const& sliceName);
   // Start-up: the slices of the two class-map directories get their shadow
   // slice (made when missing) and are filled; those of the interface-policing
   // directory only get theirs; a shadow slice whose slice no directory holds
   // any longer goes.
   void initSlices();

private:
   bool held(Pelko::String const& sliceName) const;

   CounterPollInputs const& in_;
};

}  // namespace Qos::Agent
