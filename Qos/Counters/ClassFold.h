#pragma once
// One step of the fold-in: what one slice adds to one class counter. Only
// the fold-in's own units include it.
#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/FoldIn.h"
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

// The directory a slice entry stands in.
enum class SliceSide { slices, aclSlices };

// The slice step: skips a slice entity of another type, a slice that has
// not programmed the class (or programmed another version, unless
// versions are ignored), and one without baseline class; otherwise folds
// its aggregate or per-interface counts (of a slice that stands in both
// directories, the packets from the slice directory and the bytes from the
// ACL slices) and, but for map type 0, its policers.
void foldSlice(ClassFold& fold, SliceSide side, Pelko::String const& sliceName,
               Pelko::Ptr<Kiv::Entity> const& entity);

}  // namespace Qos::Agent
