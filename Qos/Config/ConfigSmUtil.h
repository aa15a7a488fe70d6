#pragma once
// The conversion of a shape rate to bits per second, on the empty value type
// the system names for it.
#include "model/Qos/Rates.h"
#include "platform/Pelko/Types.h"

namespace Qos::Agent {

// Holds the conversion of a shape rate to bits per second; no state.
struct ConfigSmUtil {
   // Bits per second of a kbps rate; 800,000,000,000 for packet rates and
   // for rates above 838,000,000 kbps (the unset rate among them).
   static Pelko::U64 convertToBitrate(Qos::ShapeRate const& shapeRate);
   friend bool operator==(ConfigSmUtil, ConfigSmUtil) { return true; }
};

}  // namespace Qos::Agent
