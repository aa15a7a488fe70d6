#pragma once
// The version queue of a policy-map commit, as arithmetic: from the status
// version, the version held back so far, whether the queue applies and what
// the hardware reports, the version to publish or the new held version.
//
// A held version counts the commits held since the last published one: the
// first held commit records the status version, each further one adds one,
// and the release publishes one more than that. Every published version
// covers all the data written before it, so publishing clears what was held,
// whichever path the publishing commit took; while a version is held it is
// therefore never below the status version.
#include <optional>

#include "platform/Pelko/Types.h"

namespace Qos::Agent {

struct HeldVersion {
   bool held = false;
   Pelko::U32 pending = 0;
   friend bool operator==(HeldVersion const&, HeldVersion const&) = default;
};

struct CommitDecision {
   // Publish `version`, else hold.
   bool publish = false;
   Pelko::U32 version = 0;
   // The published version releases held commits.
   bool fromPending = false;
   HeldVersion after;
   friend bool operator==(CommitDecision const&, CommitDecision const&) = default;
};

// `acked` is the version of a valid hardware entry, none when the entry is
// missing or not valid. `queueApplies` already includes "current is not 0".
CommitDecision decideCommit(Pelko::U32 current, HeldVersion held, bool queueApplies,
                            std::optional<Pelko::U32> acked);

}  // namespace Qos::Agent
