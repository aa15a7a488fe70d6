// The follower of the policing status for the policy-maps' shared
// policers, on a fake owner: the profiles, the instances and the
// priority-group instances are followed, each write refollowing the one
// entry it changed; the interface policers beside them reach nothing. A
// follower that was switched off catches up with the first write it sees.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Qos/PolicyMap/PolicingStatusTree.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace {

using Qos::Agent::ConfigTreeFollower;
using Name = InterfacePolicing::PolicerName;

// Counts the reports and does nothing else, so a test sees how often the tree called and not which
// follower did.
struct Owner : Qos::Agent::ConfigTreeOwner {
   void subtreeChanged(ConfigTreeFollower&) override { ++reports; }
   int reports = 0;
};

class PolicingStatusTreeTest : public testing::Test {
protected:
   PolicingStatusTreeTest() {
      // Sixteen of each kind, such as "p3", "i3" and "g3", make a full refollow stand out: it
      // would visit dozens of entries where the table below allows at most 3.
      for (int i = 0; i < 16; ++i) {
         std::string const n = std::to_string(i);
         status->profileIs(Name("p" + n))->profileConfigIs()->cirIs(100);
         status->policerInstanceIs(Name("i" + n))->profileNameIs(Name("p" + n));
         status->priorityGroupInstanceIs(Name("g" + n));
      }
      Qos::Agent::followTree(followers, 0, Pelko::Ptr<Qos::PolicingStatus const>(status), &owner,
                             Qos::Agent::policingStatusShape(), false);
      // A follower made switched off catches up at its first write.
      status->intfPolicerCpuIs(Qos::IntfPairKey(Plexa::IntfId("Ethernet9"), Plexa::IntfId()));
      // The catch-up just above may have reported, so the count starts again from zero for the
      // test body.
      owner.reports = 0;
   }
   ~PolicingStatusTreeTest() override { followers.delAll(); }

   // 0 is the key the constructor gave followTree(); the result is dereferenced unchecked, so the
   // follower must still be in the collection.
   ConfigTreeFollower& top() { return *followers.find(0); }
   // The entries visited while `write` runs.
   static std::uint64_t visitedBy(std::function<void()> const& write) {
      return Pelko::workOf(ConfigTreeFollower::entriesVisited(), write);
   }

   Pelko::Ptr<Qos::PolicingStatus> status = Qos::PolicingStatus::PolicingStatusIs("policing");
   Owner owner;
   Qos::Agent::NestedColl<int, ConfigTreeFollower> followers;
};

TEST_F(PolicingStatusTreeTest, EachWriteRefollowsTheEntryItChangedAlone) {
   Qos::IntfPairKey const key(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   // Each row gives a write and what it may cost: the owner's reports, the entries visited, and
   // the change in the number of followers. The rows run in order on one status and build on each
   // other; the rate row, for example, needs the profile "new" from the row before it.
   struct Row {
      char const* write;
      std::function<void(Qos::PolicingStatus&)> make;
      int reports;
      std::uint64_t visited;
      int followerDelta;
   } const rows[] = {
       {"an input policer", [&](auto& s) { s.intfPolicerIs(key); }, 0, 0, 0},
       {"an output policer", [&](auto& s) { s.intfPolicerOutputIs(key); }, 0, 0, 0},
       {"a cpu policer", [&](auto& s) { s.intfPolicerCpuIs(key); }, 0, 0, 0},
       {"an input policer gone", [&](auto& s) { s.intfPolicerDel(key); }, 0, 0, 0},
       {"a packet-size adjustment profile",
        [](auto& s) {
           s.policerPktSizeAdjProfileIs(InterfacePolicing::PolicerPktSizeAdjProfileName("ipg"));
        },
        0, 0, 0},
       // The new profile's follower, then its configuration's.
       {"a profile", [](auto& s) { s.profileIs(Name("new"))->profileConfigIs(); }, 2, 3, 2},
       {"a profile's rate", [](auto& s) { s.profile(Name("new"))->profileConfig()->cirIs(5); }, 1,
        0, 0},
       {"a profile gone", [](auto& s) { s.profileDel(Name("new")); }, 1, 1, -2},
       {"an instance", [](auto& s) { s.policerInstanceIs(Name("new")); }, 1, 1, 1},
       {"an instance's profile",
        [](auto& s) { s.policerInstance(Name("new"))->profileNameIs(Name("p1")); }, 1, 0, 0},
       {"an instance gone", [](auto& s) { s.policerInstanceDel(Name("new")); }, 1, 1, -1},
       {"a priority-group instance", [](auto& s) { s.priorityGroupInstanceIs(Name("new")); }, 1, 1,
        1},
       {"a priority-group instance gone", [](auto& s) { s.priorityGroupInstanceDel(Name("new")); },
        1, 1, -1},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.write);
      owner.reports = 0;
      // Cast to int because the difference can be negative: removing the profile "new" takes its
      // follower and its configuration's follower along, which is -2.
      auto const followersBefore = static_cast<int>(top().followerCount());
      EXPECT_EQ(visitedBy([&] { r.make(*status); }), r.visited);
      EXPECT_EQ(owner.reports, r.reports);
      EXPECT_EQ(static_cast<int>(top().followerCount()) - followersBefore, r.followerDelta);
   }
}

TEST_F(PolicingStatusTreeTest, AFollowerSwitchedOffCatchesUpAtTheNextWrite) {
   auto const before = top().followerCount();
   // While off, the tree misses one profile added and one instance removed. "late" has no
   // configuration, so it is worth one follower, and the two changes cancel out: the count after
   // the catch-up equals the one before.
   followers.notificationActiveIs(false);
   status->profileIs(Name("late"));
   status->policerInstanceDel(Name("i3"));
   followers.notificationActiveIs(true);
   // Switching on alone reports nothing; the tree stays out of date until a notification arrives.
   EXPECT_EQ(owner.reports, 0);
   Qos::IntfPairKey const key(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   // An interface policer costs no report in the table above, so the single report here comes from
   // the catch-up, one for both missed changes together.
   status->intfPolicerIs(key);
   EXPECT_EQ(owner.reports, 1) << "what passed unseen is reported";
   EXPECT_EQ(top().followerCount(), before);
   // The removal is again a write that reaches nothing, and with no visits it shows the catch-up
   // is not repeated.
   EXPECT_EQ(visitedBy([&] { status->intfPolicerDel(key); }), 0u) << "caught up";
}

}  // namespace
