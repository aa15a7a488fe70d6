// The default trust table and the port that counts for an interface.
#include <optional>
#include <string>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

struct TrustCase {
   char const* intf;
   // Empty means that there is no switch-port configuration for the interface at all, which is a
   // different case from any of the modes.
   std::optional<Bridging::SwitchportMode> mode;
   Qos::TrustMode expected;
};

class ConfigSmDefaultTrustTest : public Fixture, public testing::WithParamInterface<TrustCase> {};

TEST_P(ConfigSmDefaultTrustTest, FollowsTheSwitchPortMode) {
   build();
   auto const& c = GetParam();
   // Stays null for a row without a mode, and is passed on like that.
   Pelko::Ptr<Bridging::SwitchIntfConfig const> sw;
   if (c.mode) {
      auto made = bridging->switchIntfConfigIs(c.intf);
      made->switchportModeIs(*c.mode);
      sw = made;
   }
   // The interface configuration takes no part.
   auto const intfConfig = config->intfConfigIs(c.intf);
   // Set to a value that most rows do not expect, so a function that read the interface
   // configuration would fail them. The second call below, without a configuration, must give the
   // same answer.
   intfConfig->trustModeIs(Qos::TrustMode::untrusted_);
   EXPECT_EQ(sm->intfStatus().obtainDefaultTrust(intfConfig, sw, c.intf), c.expected);
   EXPECT_EQ(sm->intfStatus().obtainDefaultTrust(nullptr, sw, c.intf), c.expected);
}

using M = Bridging::SwitchportMode;
using T = Qos::TrustMode;
// Being a sub-interface outweighs the mode: routed gives trustModeUnset_ for Ethernet1.5 but
// trustDscp_ for Ethernet1. Both modes with a mirror source give untrusted_, mirrorDestination
// alone does not. Mode 7 shows that a value without a rule of its own ends at trustCos_, as does a
// port with no switch-port configuration.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConfigSmDefaultTrustTest,
    testing::Values(TrustCase{"Ethernet1.5", M::routed, T::trustModeUnset_},
                    TrustCase{"Port-Channel1.5", std::nullopt, T::trustModeUnset_},
                    TrustCase{"Ethernet1", std::nullopt, T::trustCos_},
                    TrustCase{"Ethernet1", M::access, T::trustCos_},
                    TrustCase{"Ethernet1", M::trunk, T::trustCos_},
                    TrustCase{"Ethernet1", M::dot1qTunnel, T::trustCos_},
                    TrustCase{"Ethernet1", M::mirrorSource, T::untrusted_},
                    TrustCase{"Ethernet1", M::mirrorDestination, T::trustCos_},
                    TrustCase{"Port-Channel2", M::mirrorSourceDestination, T::untrusted_},
                    TrustCase{"Ethernet1", M::routed, T::trustDscp_},
                    TrustCase{"Ethernet1", Bridging::SwitchportMode(7), T::trustCos_}));

struct PortCase {
   char const* intf;
   char const* port;  // null: no port counts for it
};

class ConfigSmEthPhyIntfIdTest : public Fixture, public testing::WithParamInterface<PortCase> {};

TEST_P(ConfigSmEthPhyIntfIdTest, IsThePortItselfOrTheParentPort) {
   build();
   auto const port = sm->children().ethPhyIntfIdFor(GetParam().intf);
   if (GetParam().port) {
      // Must end the test on failure, because the next line dereferences the result.
      ASSERT_TRUE(port);
      EXPECT_EQ(*port, Plexa::IntfId(GetParam().port));
   } else {
      EXPECT_FALSE(port);
   }
}

// Only the part after the dot is cut off: Ethernet1/2.7 gives Ethernet1/2, with the slash part
// kept. A LAG has no single port, so neither it nor its sub-interface gives one.
INSTANTIATE_TEST_SUITE_P(Interfaces, ConfigSmEthPhyIntfIdTest,
                         testing::Values(PortCase{"Ethernet1", "Ethernet1"},
                                         PortCase{"Ethernet1/2.7", "Ethernet1/2"},
                                         PortCase{"Port-Channel1", nullptr},
                                         PortCase{"Port-Channel1.7", nullptr},
                                         PortCase{"Fabric3", "Fabric3"}));

}  // namespace
}  // namespace ConfigSmTest
