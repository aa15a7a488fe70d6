#include "Kiv/System.h"

#include "Kiv/EventLoop.h"

namespace Kiv {

Pelko::Duration System::currentTime() {
   return EventLoop::instance().now();
}

}  // namespace Kiv
