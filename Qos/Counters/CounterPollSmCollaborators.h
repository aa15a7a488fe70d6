#pragma once
// The counter poller's private half: its collaborators, held in the order
// they refer to each other, and the fold of one map type that a poll, the
// start-up and a clear run. Only the poller's own units include this
// header, so a collaborator's header rebuilds them and that collaborator,
// not every user of the poller.
#include "Qos/Counters/CounterClears.h"
#include "Qos/Counters/CounterPollSm.h"
#include "Qos/Counters/FoldIntervals.h"
#include "Qos/Counters/IntfPolicerCounters.h"
#include "Qos/Counters/IntfPolicerReactors.h"
#include "Qos/Counters/PerIntfWalks.h"
#include "Qos/Counters/ShadowSlices.h"

namespace Qos::Agent {

// Whether the entities a fold or a clear writes and reads are there; a
// "not ready" trace for `op` when not.
bool countersReady(CounterPollInputs const& in, char const* op);

struct CounterPollSm::Collaborators final : ClearFold {
   explicit Collaborators(CounterPollInputs const& inputs) : in(inputs) {}
   Collaborators(Collaborators const&) = delete;
   Collaborators& operator=(Collaborators const&) = delete;

   enum class FoldKind { startUp, tick, clear };
   // At start-up map type 0 comes from the ACL slices only when
   // `dynamicCopp` (a dynamic control-plane class-map is configured).
   void foldMapType(Qos::MapType type, FoldKind kind, bool keepAbsentPolicers,
                    bool dynamicCopp = true, Pelko::String const* onlyPmap = nullptr);
   void foldBeforeClear(Qos::MapType type, Pelko::String const& pmapName) override;

   CounterPollInputs const& in;
   ShadowSlices shadowSlices{in};
   CounterClears clears{in, *this};
   IntfPolicerCounters intfPolicers{in};
   IntfPolicerReactors reactors{intfPolicers};
   FoldIntervals intervals;
   PerIntfWalks walks;
};

}  // namespace Qos::Agent
