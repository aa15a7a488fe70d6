// Shares of ceilings and of LAG rates, held to what the rate types take.
#include "Qos/Config/RateMath.h"

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent::Rates {

Pelko::U32 percentOf(Pelko::U32 kbpsMax, Pelko::U32 percent, Pelko::U32 largest,
                     Plexa::IntfId const& intfId) {
   // Dividing first truncates: 1050 kbps at 50 percent gives 10 * 50 = 500, not 525, and a ceiling
   // below 100 gives 0.
   Pelko::U32 const kbps = (kbpsMax / 100) * percent;
   if (kbps >= 1 && kbps <= largest) return kbps;
   // Only values out of range get here, so kbps is either 0 or above largest.
   Pelko::U32 const held = kbps < 1 ? 1 : largest;
   TRACE_AT(configTracer(), 1,
            "ConfigSm:: intfId:{} {} percent of kbpsMax:{} gives {} kbps, held to {}", intfId,
            percent, kbpsMax, kbps, held);
   return held;
}

Pelko::U32 memberShare(Pelko::U32 rate, std::size_t members, Plexa::IntfId const& lag) {
   // 10 kbps over 4 members gives 2 each; 3 kbps over 4 gives 0 and falls through to the least
   // rate.
   Pelko::U32 const share = rate / static_cast<Pelko::U32>(members);
   if (share >= 1) return share;
   TRACE_AT(configTracer(), 1,
            "ConfigSm::lagMemberShapeRate {} kbps shared by {} members of {}, "
            "held to 1",
            rate, members, lag);
   return 1;
}

}  // namespace Qos::Agent::Rates
