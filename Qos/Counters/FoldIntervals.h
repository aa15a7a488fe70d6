#pragma once
// When the fold of each map type last ran, so that its rates average its
// growth over the time the fold really covers: a period after a poll, a
// few seconds at a clear, nothing at the tick that follows the start-up
// fold at once, and, at start-up, the time since the previous run's last
// poll.
#include <map>
#include <utility>

#include "model/Qos/Enums.h"
#include "platform/Pelko/Duration.h"

namespace Qos::Agent {

class FoldIntervals {
public:
   // Folds not seen yet count from `since`.
   void sinceIs(Pelko::Duration since) { since_ = since; }

   // The time since the previous fold of the map type, or since `since`
   // for the first. `now` is from here on the time of the previous fold.
   Pelko::Duration elapsed(Qos::MapType type, Pelko::Duration now) {
      auto const at = last_.try_emplace(type, since_).first;
      return now - std::exchange(at->second, now);
   }

private:
   Pelko::Duration since_ = 0;
   std::map<Qos::MapType, Pelko::Duration> last_;
};

}  // namespace Qos::Agent
