#pragma once
// Queue thresholds in bytes, as plain arithmetic: each function takes the
// cap it saturates at. Products of rates and times exceed 64 bits at high
// rates and long times, so they are computed in 128 bits.
#include "platform/Pelko/Types.h"

namespace Qos::Agent::Thresholds {

// Bytes a latency (nanoseconds) holds at a drain rate (bits per second):
// at least 1, at most `cap`.
Pelko::U32 latencyToBytes(Pelko::U64 drainRateBits, Pelko::U32 latencyNs, Pelko::U32 cap);
// A percent of a byte count, at most `cap`.
Pelko::U32 percentToBytes(Pelko::U32 bytes, Pelko::U32 percent, Pelko::U32 cap);
// The temporal tail-drop threshold of one drop precedence: what the drain
// rate carries in `thresholdUs`, scaled by the drop precedence's percent
// and, when both are non-zero, by weight / total; at most 2^32 - 1.
Pelko::U32 tailDropBytes(Pelko::U64 drainRateBits, Pelko::U32 thresholdUs, Pelko::U32 percent,
                         Pelko::U16 weight, Pelko::U16 total);

}  // namespace Qos::Agent::Thresholds
