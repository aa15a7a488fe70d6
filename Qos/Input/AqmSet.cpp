/*
 * Reduces a tx-queue configuration to presence flags; a dpConfig counts only if it exists and
 * holds at least one WRED entry.
 */
#include "Qos/Input/AqmSet.h"

namespace Qos::Agent {

AqmSet aqmOf(Qos::TxQueueConfig const& c) {
   auto const dp = c.dpConfig();
   return AqmSet{.ecn = bool(c.ecnConfig()),
                 .ecnDelay = bool(c.ecnDelayConfig()),
                 .wred = bool(c.wredConfig()),
                 .dpWred = dp && dp->dpWredConfigSize() != 0,
                 .nonEct = bool(c.nonEctConfig()),
                 .bufferBasedDecn = bool(c.bufferBasedDecnConfig())};
}

}  // namespace Qos::Agent
