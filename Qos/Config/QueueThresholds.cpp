// Queue thresholds in bytes, computed wide and saturated at their caps.
#include "Qos/Config/QueueThresholds.h"

#include <algorithm>
#include <limits>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent::Thresholds {

namespace {

using Wide = unsigned __int128;

constexpr Pelko::U32 u32Max = std::numeric_limits<Pelko::U32>::max();

// Compares at full width before narrowing, so the cast loses no bits: what remains is at most cap,
// which fits in 32 bits.
Pelko::U32 capped(Wide v, Pelko::U32 cap) {
   return v > cap ? cap : static_cast<Pelko::U32>(v);
}

// For trace output only; the computation goes on with the wide value.
Pelko::U64 traced(Wide v) {
   return static_cast<Pelko::U64>(std::min<Wide>(v, std::numeric_limits<Pelko::U64>::max()));
}

}  // namespace

Pelko::U32 latencyToBytes(Pelko::U64 drainRateBits, Pelko::U32 latencyNs, Pelko::U32 cap) {
   // The shift gives whole bytes per second. At 10 Gb/s and 1000 ns: 1,250,000,000 * 1000 / 10^9 =
   // 1250 bytes.
   Wide bytes = Wide(drainRateBits >> 3) * latencyNs / 1'000'000'000;
   // A zero latency or a very low rate truncates to 0 and is raised before the cap applies.
   if (bytes == 0) bytes = 1;
   return capped(bytes, cap);
}

Pelko::U32 percentToBytes(Pelko::U32 bytes, Pelko::U32 percent, Pelko::U32 cap) {
   return capped(Wide(bytes) * percent / 100, cap);
}

Pelko::U32 tailDropBytes(Pelko::U64 drainRateBits, Pelko::U32 thresholdUs, Pelko::U32 percent,
                         Pelko::U16 weight, Pelko::U16 total) {
   // 10 Gb/s for 100 us is 125,000 bytes; 50 percent of that is 62,500.
   Wide v = Wide(drainRateBits >> 3) * thresholdUs / 1'000'000 * percent / 100;
   TRACE_AT(configTracer(), 8, " dpByteThreshold after considering perDpDropThresholdPercent : {}",
            traced(v));
   // Weight 1 of total 4 turns 62,500 into 15,625. The test also keeps a zero total out of the
   // division.
   if (weight && total) {
      v = v * weight / total;
      TRACE_AT(configTracer(), 8, " dpByteThreshold after considering bwWeight (or) bwPercent : {}",
               traced(v));
   }
   auto const out = capped(v, u32Max);
   TRACE_AT(configTracer(), 8, " dpByteThreshold after capping: {}", out);
   return out;
}

}  // namespace Qos::Agent::Thresholds
