#pragma once
// The counting rules every fold shares.
#include "platform/Pelko/Types.h"

namespace Qos::Agent {

// What a hardware count has grown over its baseline; nothing when it stands
// at or below it (the hardware restarted its counter).
constexpr Pelko::U64 growth(Pelko::U64 hw, Pelko::U64 baseline) {
   return hw > baseline ? hw - baseline : 0;
}

// A count plus its growth, held at 2^64 - 1 rather than wrapping: a total
// that would pass the limit (a slice's all-ones "invalid" value, say) stays
// there, never falling back to a small number.
constexpr Pelko::U64 sumOf(Pelko::U64 count, Pelko::U64 growth) {
   return growth > ~Pelko::U64(0) - count ? ~Pelko::U64(0) : count + growth;
}

// The conforming (green) count of a policer, in minus drop. The two are
// read out of step now and then, the drop count a little ahead; that reads
// as no green traffic rather than as a count near 2^64.
constexpr Pelko::U64 greenOf(Pelko::U64 in, Pelko::U64 drop) {
   return in > drop ? in - drop : 0;
}

}  // namespace Qos::Agent
