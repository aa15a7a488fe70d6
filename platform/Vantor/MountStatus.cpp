/*
 * Turns a mount outcome into fixed text; the switch has no default, so values outside the enum
 * reach the final return.
 */
#include "platform/Vantor/MountStatus.h"

namespace Vantor {

char const* mountStatusText(MountStatus status) {
   switch (status) {
      case mountSuccess_:
         return "success";
      case mountFailed_:
         return "failed";
      case mountTimedOut_:
         return "timedOut";
   }
   return "unknown";
}

}  // namespace Vantor
