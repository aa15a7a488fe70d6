// The arithmetic of the version queue, as a table.
#include <gtest/gtest.h>

#include <optional>

#include "Qos/PolicyMap/CommitDecision.h"

namespace {

using Qos::Agent::CommitDecision;
using Qos::Agent::decideCommit;
using Qos::Agent::HeldVersion;

// Runs decideCommit over a table of current version, held version, queue use and hardware
// acknowledgement, and compares the whole decision, including the held version it leaves behind.
struct Case {
   char const* what;
   Pelko::U32 current;
   HeldVersion held;
   bool queued;
   std::optional<Pelko::U32> acked;
   CommitDecision expected;
};

constexpr HeldVersion none{};
constexpr HeldVersion holding(Pelko::U32 p) {
   return {.held = true, .pending = p};
}
constexpr CommitDecision publish(Pelko::U32 v, bool fromPending = false) {
   return {.publish = true, .version = v, .fromPending = fromPending, .after = none};
}
// The version is 0 because nothing is published, and the comparison covers that field too.
constexpr CommitDecision hold(Pelko::U32 p) {
   return {.publish = false, .version = 0, .fromPending = false, .after = holding(p)};
}

TEST(VersionQueueTest, DecidesPublishOrHold) {
   // The first held commit records the current version, 5, and a further one makes it 6, so 6
   // stands for two held commits: the release publishes 7, one step for each. With 8 current and 5
   // held, the larger one counts and 9 is published.
   Case const cases[] = {
       {"off the queue", 5, none, false, std::nullopt, publish(6)},
       {"hardware has the current version", 5, none, true, 5u, publish(6)},
       {"hardware ahead", 5, none, true, 9u, publish(6)},
       {"hardware behind: first held commit records the current", 5, none, true, 4u, hold(5)},
       {"no valid entry", 5, none, true, std::nullopt, hold(5)},
       {"a further held commit counts", 5, holding(5), true, 4u, hold(6)},
       {"release counts every held commit", 5, holding(6), true, 5u, publish(7, true)},
       {"off the queue also releases what is held", 5, holding(6), false, std::nullopt,
        publish(7, true)},
       {"a held version never publishes below the current", 8, holding(5), false, std::nullopt,
        publish(9, true)},
   };
   for (Case const& c : cases)
      EXPECT_EQ(decideCommit(c.current, c.held, c.queued, c.acked), c.expected) << c.what;
}

}  // namespace
