/*
 * Takes the current time from the process's one event loop instance.
 */
#include "platform/Kiv/System.h"

#include "platform/Kiv/EventLoop.h"

namespace Kiv {

Pelko::Duration System::currentTime() {
   return EventLoop::instance().now();
}

}  // namespace Kiv
