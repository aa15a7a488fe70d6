#pragma once
// The three directions of interface policers (input, output, cpu), each
// with its own collection in the policing configuration and status, in a
// slice's hardware status and in a shadow slice's baselines; the entities'
// direction-indexed members reach a direction's collection.
#include <array>

#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent::IntfPolicerDirections {

using Dir = InterfacePolicing::PolicerDir;

// In the order a poll and a start-up go through them.
inline constexpr std::array<Dir, 3> all{Dir::policerDirInput_, Dir::policerDirOutput_,
                                        Dir::policerDirCpu_};

using StatusColl = Kiv::HashedColl<Qos::IntfPairKey, Pelko::Ptr<Qos::IntfPolicerInfoStatus>>;
using BaselineColl = Kiv::HashedColl<Pelko::String, Pelko::Ptr<Qos::PolicerCounter>>;

}  // namespace Qos::Agent::IntfPolicerDirections
