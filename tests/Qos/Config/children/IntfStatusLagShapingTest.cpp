// A LAG's shared rate follows its member list: the LAG shaping child
// re-resolves the members when one joins or leaves.
#include <string>
#include <vector>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Checks how a LAG's shared rate is split among its members by the member list of the LAG's status
// object. The fixture configures four ports as members of Port-Channel1 but lists only three in
// the status, so configured and listed membership differ from the start. The tests then edit that
// list, or delete and recreate the status object, and call run() to have the change handled before
// they read the ports' rates and count the status's subscribers.
class IntfStatusLagShapingTest : public Fixture {
protected:
   IntfStatusLagShapingTest() {
      shaped("Port-Channel1", kbpsRate(40'000'000, true));
      for (char const* m : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"}) {
         portSpeedIs(m, Interface::EthSpeed::speed100Gbps);
         lagMemberIs(m, "Port-Channel1");
      }
      lag = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
      for (char const* m : {"Ethernet1", "Ethernet2", "Ethernet3"}) lag->memberIs(Plexa::IntfId(m));
   }
   Pelko::U32 rateOf(char const* intf) const {
      auto const st = status->intfStatus(Plexa::IntfId(intf));
      // A port without a status reads as 0, which no test here expects, so a missing status fails
      // the rate checks.
      return st ? st->shapeRate().rate.value() : 0;
   }
   Pelko::Ptr<Interface::EthLagIntfStatus> lag;
};

TEST_F(IntfStatusLagShapingTest, AMemberJoiningDividesTheRateAgain) {
   build();
   EXPECT_EQ(lag->publisher().subscribers(), 1u) << "the LAG's shaping child follows its status";
   // Three members are listed, so each gets 40,000,000 / 3 = 13,333,333, with the fraction
   // dropped.
   EXPECT_EQ(rateOf("Ethernet1"), 13'333'333u);
   EXPECT_EQ(rateOf("Ethernet4"), 40'000'000u);  // not listed yet: undivided

   lag->memberIs(Plexa::IntfId("Ethernet4"));
   run();
   for (char const* m : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"})
      EXPECT_EQ(rateOf(m), 10'000'000u) << m;

   lag->memberDel(Plexa::IntfId("Ethernet2"));
   run();
   // Ethernet1, Ethernet3 and Ethernet4 remain, so the divisor falls from 4 back to 3.
   EXPECT_EQ(rateOf("Ethernet1"), 13'333'333u);
}

TEST_F(IntfStatusLagShapingTest, FollowsTheLagStatusObject) {
   build();
   // A replaced status object gets a child of its own.
   lagStatusDir->intfStatusDel(Plexa::IntfId("Port-Channel1"));
   // The fixture's lag pointer still holds the deleted object, which lets the test check below
   // that its subscriber is gone.
   auto const replaced = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
   replaced->memberIs(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_EQ(replaced->publisher().subscribers(), 1u);
   EXPECT_EQ(lag->publisher().subscribers(), 0u);
   EXPECT_EQ(rateOf("Ethernet1"), 40'000'000u);
   // The old status object reaches nobody any more.
   lag->memberIs(Plexa::IntfId("Ethernet4"));
   run();
   // The replacement lists one member, so the divisor is 1; following the old list of four would
   // give 10,000,000.
   EXPECT_EQ(rateOf("Ethernet1"), 40'000'000u);

   // No status: the child goes and every member gets the rate undivided.
   lagStatusDir->intfStatusDel(Plexa::IntfId("Port-Channel1"));
   run();
   EXPECT_EQ(replaced->publisher().subscribers(), 0u);
   EXPECT_EQ(rateOf("Ethernet2"), 40'000'000u);
}

TEST_F(IntfStatusLagShapingTest, ALagStatusComingAndGoingReResolvesTheMembers) {
   lagStatusDir->intfStatusDel(Plexa::IntfId("Port-Channel1"));
   build();
   EXPECT_EQ(rateOf("Ethernet1"), 40'000'000u);
   EXPECT_EQ(lag->publisher().subscribers(), 0u) << "no child for a status that is gone";

   auto const added = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
   for (char const* m : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"})
      added->memberIs(Plexa::IntfId(m));
   run();
   for (char const* m : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"})
      EXPECT_EQ(rateOf(m), 10'000'000u) << m;

   lagStatusDir->intfStatusDel(Plexa::IntfId("Port-Channel1"));
   run();
   EXPECT_EQ(rateOf("Ethernet3"), 40'000'000u);
   EXPECT_EQ(added->publisher().subscribers(), 0u);
}

TEST_F(IntfStatusLagShapingTest, NothingReachesAGoneMachine) {
   build();
   sm.reset();
   EXPECT_EQ(lag->publisher().subscribers(), 0u);
   lag->memberIs(Plexa::IntfId("Ethernet4"));
   run();
   // Had the join been handled, Ethernet4 would have dropped to 10,000,000.
   EXPECT_EQ(rateOf("Ethernet4"), 40'000'000u);
}

}  // namespace
}  // namespace ConfigSmTest
