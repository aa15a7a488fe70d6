#pragma once
// The arithmetic of rate resolution, free of any machine: each function
// takes the ceiling or bound it works against.
#include <cstddef>

#include "platform/Pelko/Types.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent::Rates {

// A percent of a ceiling (kbps), dividing first as the hardware tables
// expect. The value types refuse 0 and anything above `largest`, so the
// share is held to the nearest rate they take (with a trace naming
// `intfId`).
Pelko::U32 percentOf(Pelko::U32 kbpsMax, Pelko::U32 percent, Pelko::U32 largest,
                     Plexa::IntfId const& intfId);
// One member's share of a LAG's shared rate. A rate smaller than the member
// count would leave each member 0 kbps, which the rate type refuses: each
// member keeps the least rate instead (with a trace naming `lag`).
Pelko::U32 memberShare(Pelko::U32 rate, std::size_t members, Plexa::IntfId const& lag);

}  // namespace Qos::Agent::Rates
