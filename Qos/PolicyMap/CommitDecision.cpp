/*
 * Decides whether a policy-map commit publishes a version now or is held back. It keeps no state:
 * the caller has to store `after` and pass it in as `held` next time.
 */
#include "Qos/PolicyMap/CommitDecision.h"

#include <algorithm>

namespace Qos::Agent {

CommitDecision decideCommit(Pelko::U32 current, HeldVersion held, bool queueApplies,
                            std::optional<Pelko::U32> acked) {
   if (!queueApplies || (acked && *acked >= current)) {
      // With status version 5 unacknowledged, two commits hold 5, then 6; once 5 is acknowledged
      // the next commit publishes max(6, 5) + 1 = 7.
      Pelko::U32 const base = held.held ? std::max(held.pending, current) : current;
      return {.publish = true, .version = base + 1, .fromPending = held.held, .after = {}};
   }
   HeldVersion const after{.held = true, .pending = held.held ? held.pending + 1 : current};
   return {.publish = false, .version = 0, .fromPending = false, .after = after};
}

}  // namespace Qos::Agent
