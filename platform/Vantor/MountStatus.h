#pragma once
// The outcome of a mount group, handed to the mounter when the group is
// served.
#include "platform/Pelko/Types.h"

namespace Vantor {

enum MountStatus : Pelko::U8 {
   mountSuccess_ = 0,
   mountFailed_ = 1,    // the state database refused or could not serve a mount
   mountTimedOut_ = 2,  // the group was not served within its close timeout
};

// "success", "failed", "timedOut"; "unknown" for any other value.
char const* mountStatusText(MountStatus status);

}  // namespace Vantor
