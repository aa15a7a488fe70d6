// A switched interface's status follows its bridging entry after start-up:
// the entry coming, its switch-port mode changing and the entry going.
#include <string>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using M = Bridging::SwitchportMode;
using T = Qos::TrustMode;
// Checks that an interface's default trust mode follows the switch-port mode of its bridging
// entry. Tests add, change or delete entries in bridging, call run() to have the change handled,
// and read the trust mode from the status. An entry's subscriber count shows whether a child
// follows it. Ethernet1 has a status even without an entry, while Ethernet2 has one only as long
// as its entry exists.
Plexa::IntfId const eth1("Ethernet1");
Plexa::IntfId const eth2("Ethernet2");

class SwitchIntfTest : public Fixture {
protected:
   // Ethernet1 is configured without a trust mode of its own, so its
   // switch-port mode decides; Ethernet2 has no configuration.
   SwitchIntfTest() { shaped("Ethernet1", kbpsRate(1'000)); }
   T trustOf(Plexa::IntfId const& intf) const {
      auto const st = status->intfStatus(intf);
      // A missing status reads as trustModeUnset_, which no test expects, so it cannot pass for a
      // computed mode.
      return st ? st->trustMode() : T::trustModeUnset_;
   }
};

TEST_F(SwitchIntfTest, ModeChangesRecomputeTheDefaultTrust) {
   build();
   EXPECT_EQ(trustOf(eth1), T::trustCos_);
   auto const entry = bridging->switchIntfConfigIs(eth1);
   run();
   EXPECT_EQ(entry->publisher().subscribers(), 1u) << "its child follows the entry";

   struct {
      M mode;
      T trust;
   } const steps[] = {{M::routed, T::trustDscp_},
                      {M::mirrorSource, T::untrusted_},
                      {M::trunk, T::trustCos_},
                      {M::mirrorSourceDestination, T::untrusted_},
                      {M::access, T::trustCos_}};
   // Neighbouring steps expect different trust modes, so a change that is missed shows up at its
   // own step.
   for (auto const& s : steps) {
      entry->switchportModeIs(s.mode);
      run();
      EXPECT_EQ(trustOf(eth1), s.trust) << static_cast<int>(s.mode);
   }

   // Gone: the status is recomputed without the entry before the child goes.
   entry->switchportModeIs(M::routed);
   // The last step left trustCos_, which is also the result without an entry. Passing through
   // routed, which gives trustDscp_, makes the recomputation on deletion visible.
   run();
   bridging->switchIntfConfigDel(eth1);
   run();
   EXPECT_EQ(trustOf(eth1), T::trustCos_);
   EXPECT_EQ(entry->publisher().subscribers(), 0u) << "the child went with it";
}

TEST_F(SwitchIntfTest, AnUnconfiguredSwitchPortGetsAndLosesItsDefaultStatus) {
   build();
   EXPECT_FALSE(status->intfStatus(eth2));
   bridging->switchIntfConfigIs(eth2)->switchportModeIs(M::mirrorSource);
   run();
   EXPECT_EQ(trustOf(eth2), T::untrusted_);
   bridging->switchIntfConfigDel(eth2);
   run();
   EXPECT_FALSE(status->intfStatus(eth2));
}

TEST_F(SwitchIntfTest, EntriesPresentAtStartUpGetTheirChildren) {
   bridging->switchIntfConfigIs(eth1)->switchportModeIs(M::routed);
   bridging->switchIntfConfigIs(eth2)->switchportModeIs(M::mirrorSource);
   build();
   // No run() is needed here: entries made before build() are picked up during start-up itself.
   EXPECT_EQ(bridging->switchIntfConfig(eth1)->publisher().subscribers(), 1u);
   EXPECT_EQ(bridging->switchIntfConfig(eth2)->publisher().subscribers(), 1u);
   EXPECT_EQ(trustOf(eth1), T::trustDscp_);
   EXPECT_EQ(trustOf(eth2), T::untrusted_);
}

TEST_F(SwitchIntfTest, SwitchedOffChildrenMissModeChanges) {
   bridging->switchIntfConfigIs(eth1)->switchportModeIs(M::routed);
   build();
   sm->hasNotificationActiveIs(false);
   bridging->switchIntfConfig(eth1)->switchportModeIs(M::mirrorSource);
   run();
   EXPECT_EQ(trustOf(eth1), T::trustDscp_);
   sm->hasNotificationActiveIs(true);
   // The entry already holds mirrorSource from the switched-off change; setting it again must
   // still bring the status from trustDscp_ to untrusted_.
   bridging->switchIntfConfig(eth1)->switchportModeIs(M::mirrorSource);
   run();
   EXPECT_EQ(trustOf(eth1), T::untrusted_);
}

TEST_F(SwitchIntfTest, NothingReachesAGoneMachine) {
   bridging->switchIntfConfigIs(eth1)->switchportModeIs(M::routed);
   build();
   sm.reset();
   EXPECT_EQ(bridging->switchIntfConfig(eth1)->publisher().subscribers(), 0u);
   bridging->switchIntfConfig(eth1)->switchportModeIs(M::mirrorSource);
   run();
   // The status outlives the machine and keeps the trust mode last computed for routed.
   EXPECT_EQ(trustOf(eth1), T::trustDscp_);
}

}  // namespace
}  // namespace ConfigSmTest
