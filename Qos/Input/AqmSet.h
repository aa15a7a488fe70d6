#pragma once
// Which active queue management configurations a tx-queue configuration
// carries.
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

// The active queue management configurations of a tx-queue: those it
// carries, or those of them the hardware lets into the resolved
// configuration (AqmCapabilities.h).
struct AqmSet {
   bool ecn = false;
   bool ecnDelay = false;
   bool wred = false;
   // At least one per-drop-precedence WRED threshold.
   bool dpWred = false;
   bool nonEct = false;
   bool bufferBasedDecn = false;

   bool any() const { return ecn || ecnDelay || wred || dpWred || nonEct || bufferBasedDecn; }
   friend bool operator==(AqmSet const&, AqmSet const&) = default;
};

AqmSet aqmOf(Qos::TxQueueConfig const& config);

}  // namespace Qos::Agent
