#pragma once
// One step of the fold-in: what one slice adds to one class counter. Only
// the fold-in's own units include it.
#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CounterFoldIn.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

// The class being folded in one call: its status counter, its running
// counter and the sums gathered for it.
struct ClassFold {
   FoldIn const& in;
   Qos::PolicyMapStatus const& pmap;
   Pelko::String const& pmapName;
   Qos::PolicyMapHwStatusKey const& hwKey;
   Qos::CounterKey const& key;
   Qos::Counter& status;
   Qos::CmapRunningCounter& running;
   ClassSums sums{};
};

// The slice step: skips a slice entity of another type, a slice that has
// not programmed the class (or programmed another version, unless
// versions are ignored), one that a counted directory holds the class in,
// and one without baseline class; otherwise folds its aggregate or
// per-interface counts and, but for map type 0, its policers.
void foldSlice(ClassFold& fold, Pelko::String const& sliceName,
               Pelko::Ptr<Kiv::Entity> const& entity);

}  // namespace Qos::Agent
