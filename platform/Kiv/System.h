#pragma once
// Process-wide services of the platform.
#include "platform/Pelko/Duration.h"

namespace Kiv {

class System {
public:
   // The event loop's clock in seconds: virtual in tests, real in the host.
   static Pelko::Duration currentTime();
};

}  // namespace Kiv
