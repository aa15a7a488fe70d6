// Interface statuses written at start-up and on re-resolution: whose
// configuration applies, which statuses are written and which withdrawn.
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Qos/MapStatus/QosMapStatusSm.h"
#include "model/Pfc/PfcEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;
using T = Qos::TrustMode;

// Adds to the fixture the helpers that the suites below share. A test fills the inputs, calls
// build() to start the machine, changes inputs, calls run() where it wants pending work done, and
// reads the results back by interface name.
class IntfStatusRoutingTest : public Fixture {
protected:
   // Fills the LAG status directory, an input separate from the membership that lagMemberIs() and
   // lagConfig hold, so a test that needs both must set both. An empty list still creates the
   // LAG's entry, and a second call adds members without removing the earlier ones.
   void lagStatusIs(std::string const& lag, std::vector<char const*> const& members) {
      auto const st = lagStatusDir->intfStatusIs(Plexa::IntfId(lag));
      for (char const* m : members) st->memberIs(Plexa::IntfId(m));
   }
   // Null when the interface has no status, which is how the tests tell a withdrawn status from
   // one with unset values.
   Pelko::Ptr<Qos::IntfStatus> statusOf(std::string const& intf) const {
      return status->intfStatus(Plexa::IntfId(intf));
   }
   // Gives 0 for a missing status, while a status whose rate could not be resolved gives
   // ShapeRateVal::invalid. A match with a nonzero rate therefore also proves that the status
   // exists.
   Pelko::U32 rateOf(std::string const& intf) const {
      auto const st = statusOf(intf);
      return st ? st->shapeRate().rate.value() : 0;
   }
   // Everything the routing decides, in one comparable text per interface.
   std::map<std::string, std::string> snapshot() const {
      std::map<std::string, std::string> out;
      // Two snapshots compare equal when the same interfaces have a status and the fields printed
      // here agree. Default CoS, default DSCP and PFC are not part of the text, so tests that
      // depend on those check them directly.
      status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const& st) {
         out[intf.stringValue()] =
             fmt::format("{} {} {} {} {} {} {} {}", static_cast<int>(st->trustMode()),
                         st->shapeRate(), st->guaranteedBw(), st->schedulerGroupName(),
                         st->cosToTcProfileName().value(), st->expToTcProfileName().value(),
                         st->dscpToTcMapName().value(), st->unShapedSubinterface());
      });
      return out;
   }
};

TEST_F(IntfStatusRoutingTest, StartUpResolvesTheWorkedExamples) {
   portSpeedIs("Ethernet1", E::speed100Gbps);
   portSpeedIs("Ethernet2", E::speed100Gbps);
   portSpeedIs("Ethernet3", E::speed100Gbps);
   portSpeedIs("Ethernet4", E::speed100Gbps);
   // A percentage on a port is taken of the port speed: 25% of 100 Gbps is 25,000,000 kbps. On the
   // sub-interface it is taken of the parent's resolved rate, so 50% gives 12,500,000 and not
   // 50,000,000.
   shaped("Ethernet1", percentRate(25));
   shaped("Ethernet1.10", percentRate(50));
   // With no speed to take the percentage of, the status is still written but its rate is invalid.
   shaped("Ethernet9", percentRate(25));  // no port speed
   for (char const* m : {"Ethernet2", "Ethernet3", "Ethernet4"}) lagMemberIs(m, "Port-Channel1");
   lagStatusIs("Port-Channel1", {"Ethernet2", "Ethernet3", "Ethernet4"});
   // A shared LAG rate is split among the members: 40,000,000 / 3 is 13,333,333 with the remainder
   // dropped. Each member's part is then a plain rate, so the shared flag is not carried over.
   shaped("Port-Channel1", kbpsRate(40'000'000, true));
   build();
   EXPECT_EQ(rateOf("Ethernet1"), 25'000'000u);
   EXPECT_EQ(rateOf("Ethernet1.10"), 12'500'000u);
   EXPECT_EQ(rateOf("Ethernet9"), Qos::ShapeRateVal::invalid);
   for (char const* m : {"Ethernet2", "Ethernet3", "Ethernet4"}) {
      EXPECT_EQ(rateOf(m), 13'333'333u) << m;
      EXPECT_FALSE(statusOf(m)->shapeRate().shared) << m;
   }
   // The LAG's configuration shows up on its members; the LAG itself gets no status.
   EXPECT_FALSE(statusOf("Port-Channel1"));
   EXPECT_EQ(*intfToLagMap->portToLag(Plexa::IntfId("Ethernet2")), Plexa::IntfId("Port-Channel1"));
}

TEST_F(IntfStatusRoutingTest, LagMemberSubIntfAndPeerEthernetGetNoStatus) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   shaped("Ethernet1.5", kbpsRate(1000));
   // A PeerEthernet interface gets no status even when it is configured, neither at start-up nor
   // when its configuration changes later.
   shaped("PeerEthernet3", kbpsRate(1000));
   build();
   EXPECT_FALSE(statusOf("Ethernet1.5"));
   EXPECT_FALSE(statusOf("PeerEthernet3"));
   // Its parent's numbering still records it.
   auto const nums = subIntfNums->intfToSubIntfNumMap(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(nums);
   EXPECT_TRUE(nums->subIntfNum(5));
   // Taken after start-up so that the comparison below covers every interface, not just the peer
   // one: the change must leave no trace anywhere.
   auto const before = snapshot();
   config->intfConfig(Plexa::IntfId("PeerEthernet3"))->shapeRateIs(kbpsRate(2000));
   run();
   EXPECT_EQ(snapshot(), before);
   EXPECT_FALSE(intfToLagMap->portToLag(Plexa::IntfId("PeerEthernet3")));
}

// Each configured rate is different, so the rate found on a port tells whose configuration was
// applied: 5,000,000 is the port's own, 7,000,000 the LAG's, 1,000,000 and 3,000,000 the two
// sub-interfaces'.
TEST_F(IntfStatusRoutingTest, PortJoiningAndLeavingALag) {
   portSpeedIs("Ethernet1", E::speed100Gbps);
   shaped("Ethernet1", kbpsRate(5'000'000));
   shaped("Ethernet1.5", kbpsRate(1'000'000));
   shaped("Port-Channel1", kbpsRate(7'000'000));
   shaped("Port-Channel1.8", kbpsRate(3'000'000));
   lagMemberIs("Ethernet2", "Port-Channel1");
   build();
   EXPECT_EQ(rateOf("Ethernet1"), 5'000'000u);
   EXPECT_EQ(rateOf("Ethernet1.5"), 1'000'000u);
   // Port-Channel1.8 lands on the member under the member's name and the LAG's sub-interface
   // number, hence Ethernet2.8.
   EXPECT_EQ(rateOf("Ethernet2.8"), 3'000'000u);

   // Joining: the LAG's configuration applies, its own sub-interfaces go and
   // the LAG's sub-interfaces land on it.
   lagMemberIs("Ethernet1", "Port-Channel1");
   // The join must both withdraw Ethernet1.5 and create Ethernet1.8. The configuration of
   // Ethernet1.5 stays in place, which is what lets it come back after the port leaves.
   run();
   EXPECT_EQ(rateOf("Ethernet1"), 7'000'000u);
   EXPECT_FALSE(statusOf("Ethernet1.5"));
   EXPECT_EQ(rateOf("Ethernet1.8"), 3'000'000u);
   EXPECT_EQ(*intfToLagMap->portToLag(Plexa::IntfId("Ethernet1")), Plexa::IntfId("Port-Channel1"));

   // Leaving: its own configuration again, the member sub-interface goes
   // and its own sub-interface comes back.
   lagConfig->phyIntf(Plexa::IntfId("Ethernet1"))->lagDel();
   run();
   EXPECT_EQ(rateOf("Ethernet1"), 5'000'000u);
   EXPECT_FALSE(statusOf("Ethernet1.8"));
   EXPECT_EQ(rateOf("Ethernet1.5"), 1'000'000u);
   EXPECT_FALSE(intfToLagMap->portToLag(Plexa::IntfId("Ethernet1")));
}

// A LAG's configuration reaches the ports the LAG input lists for it now:
// after a port moves to another LAG, after its entry goes, and after the
// input changed while the machine was switched off.
TEST_F(IntfStatusRoutingTest, LagConfigurationReachesTheCurrentMembers) {
   for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"}) portSpeedIs(p, E::speed100Gbps);
   lagMemberIs("Ethernet1", "Port-Channel1");
   lagMemberIs("Ethernet2", "Port-Channel1");
   lagMemberIs("Ethernet3", "Port-Channel2");
   auto const lag1 = config->intfConfigIs(Plexa::IntfId("Port-Channel1"));
   auto const lag2 = config->intfConfigIs(Plexa::IntfId("Port-Channel2"));
   build();
   // A missing status reads as unset trust, so the EXPECT_NE checks below hold both for a port
   // that lost its status and for one that has another trust.
   auto const trustOf = [&](char const* intf) {
      auto const st = statusOf(intf);
      return st ? st->trustMode() : T::trustModeUnset_;
   };

   // The move and the trust change follow each other with no run() between them, so the LAG's
   // change has to find Ethernet2 under its new LAG straight away.
   lagConfig->phyIntf(Plexa::IntfId("Ethernet2"))->lagIs(Plexa::IntfId("Port-Channel2"));
   lag2->trustModeIs(T::trustDscp_);
   EXPECT_EQ(trustOf("Ethernet2"), T::trustDscp_);
   EXPECT_EQ(trustOf("Ethernet3"), T::trustDscp_);
   // Ethernet1 stayed in Port-Channel1, so a change to Port-Channel2 must not touch it.
   EXPECT_NE(trustOf("Ethernet1"), T::trustDscp_);

   // This removes the port's whole entry, unlike lagDel(), which keeps the entry and clears its
   // LAG. Either way the port must no longer follow the LAG's configuration.
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet1"));
   lag1->trustModeIs(T::untrusted_);
   EXPECT_NE(trustOf("Ethernet1"), T::untrusted_);

   // The machine gets no notification of the move made while it is off. A member list kept from
   // before would still place Ethernet3 in Port-Channel2, and the next change of Port-Channel1
   // would miss it.
   sm->hasNotificationActiveIs(false);
   lagConfig->phyIntf(Plexa::IntfId("Ethernet3"))->lagIs(Plexa::IntfId("Port-Channel1"));
   sm->hasNotificationActiveIs(true);
   lag1->trustModeIs(T::trustCos_);
   EXPECT_EQ(trustOf("Ethernet3"), T::trustCos_);
   // Ethernet2 moved to Port-Channel2 earlier, so it keeps that LAG's trust.
   EXPECT_EQ(trustOf("Ethernet2"), T::trustDscp_);
}

TEST_F(IntfStatusRoutingTest, UnconfiguredLagMemberLosesItsStatus) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   build();
   // Neither the port nor its LAG is configured, so start-up writes nothing here. The status is
   // planted by hand to give the re-resolution something to withdraw.
   status->intfStatusIs(Plexa::IntfId("Ethernet1"));
   lagStatusIs("Port-Channel1", {});  // re-resolves the LAG's members
   EXPECT_FALSE(statusOf("Ethernet1"));
}

// The members' sub-interfaces of a LAG sub-interface resolve against the
// LAG's own shaping, and follow it when it changes or goes.
TEST_F(IntfStatusRoutingTest, ALagsShapingReachesItsMembersSubIntfs) {
   for (char const* p : {"Ethernet1", "Ethernet2"}) portSpeedIs(p, E::speed100Gbps);
   auto const lag = shaped("Port-Channel1", kbpsRate(40'000'000));
   shaped("Port-Channel1.5", percentRate(50));
   lagMemberIs("Ethernet1", "Port-Channel1");
   lagMemberIs("Ethernet2", "Port-Channel1");
   build();
   // 50% of the LAG's 40,000,000 is 20,000,000; taken of the member's port speed it would be
   // 50,000,000, so the number shows which base was used.
   EXPECT_EQ(rateOf("Ethernet1.5"), 20'000'000u);

   lag->shapeRateIs(kbpsRate(80'000'000));
   run();
   // This LAG rate is not shared, so each member gets all of it rather than half.
   EXPECT_EQ(rateOf("Ethernet1"), 80'000'000u);
   EXPECT_EQ(rateOf("Ethernet1.5"), 40'000'000u);
   EXPECT_EQ(rateOf("Ethernet2.5"), 40'000'000u);

   config->intfConfigDel(Plexa::IntfId("Port-Channel1"));
   run();
   EXPECT_FALSE(statusOf("Ethernet1"));
   // Port-Channel1.5 is still configured, so the members' sub-interfaces keep their status. With
   // the LAG's shaping gone, the base falls back to the port speed: 50% of 100,000,000 is
   // 50,000,000.
   EXPECT_EQ(rateOf("Ethernet2.5"), 50'000'000u);
}

// A LAG member is written from its LAG's configuration, except its PFC port
// settings, which stay its own.
struct MemberPfcCase {
   char const* name;
   bool lagConfigured;
   std::optional<bool> ownEnabled;  // none: the member has no PFC settings of its own
   // The priorities expected in the member's status. None covers both a missing status and a
   // status without PFC.
   std::optional<Pelko::U8> expected;
};

class IntfStatusMemberPfcTest : public IntfStatusRoutingTest,
                                public testing::WithParamInterface<MemberPfcCase> {};

TEST_P(IntfStatusMemberPfcTest, ALagMemberKeepsItsOwnPfcSettings) {
   auto const& c = GetParam();
   config->pfcGlobalEnabledIs(true);
   if (c.lagConfigured) {
      auto const lagPfc =
          shaped("Port-Channel1", kbpsRate(1'000))->pfcPortConfigIs("Port-Channel1");
      // The LAG's PFC settings are enabled with priorities unlike the member's 0x03, so if they
      // leaked into the member's status the comparison would fail.
      lagPfc->enabledIs(true);
      lagPfc->prioritiesIs(0x18);
   }
   // The member has a configuration of its own in every case, also where it has no PFC settings,
   // so the cases differ in PFC alone.
   auto const own = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   if (c.ownEnabled) {
      auto const pfc = own->pfcPortConfigIs("Ethernet1");
      pfc->enabledIs(*c.ownEnabled);
      pfc->prioritiesIs(0x03);
   }
   lagMemberIs("Ethernet1", "Port-Channel1");
   build();
   auto const pfcOf = [&]() -> std::optional<Pelko::U8> {
      auto const st = statusOf("Ethernet1");
      if (!st || !st->pfcPortStatus()) return std::nullopt;
      return st->pfcPortStatus()->priorities();
   };
   EXPECT_EQ(pfcOf(), c.expected);
   // The remaining steps change and then remove the member's PFC settings. They need an active set
   // to start from, and in NoneOfItsOwn pfcPortConfig() was never created.
   if (!c.expected) return;
   // The member's own change is followed while it is a member.
   own->pfcPortConfig()->prioritiesIs(0x06);
   run();
   EXPECT_EQ(pfcOf(), std::optional<Pelko::U8>(0x06));
   // Its own settings removed while its configuration stays: what a fresh
   // start writes, the LAG's status without PFC or, under an unconfigured
   // LAG, none.
   own->pfcPortConfigDel();
   run();
   auto const st = statusOf("Ethernet1");
   // Under an unconfigured LAG the PFC settings were the sole reason for the status, so it goes
   // with them. Under a configured LAG the status stays, without PFC.
   EXPECT_EQ(bool(st), c.lagConfigured);
   if (st) {
      EXPECT_FALSE(st->pfcPortStatus());
   }
}

INSTANTIATE_TEST_SUITE_P(Members, IntfStatusMemberPfcTest,
                         testing::Values(MemberPfcCase{"OwnSettings", true, true, 0x03},
                                         MemberPfcCase{"NoneOfItsOwn", true, std::nullopt,
                                                       std::nullopt},
                                         MemberPfcCase{"OwnDisabled", true, false, std::nullopt},
                                         MemberPfcCase{"UnconfiguredLag", false, true, 0x03}),
                         [](auto const& info) { return std::string(info.param.name); });

// One row of inputs and the trust and three names the status must then show. Trust and names are
// checked separately because a sub-interface can keep an unset trust while its names follow its
// parent's.
struct TrustCase {
   char const* name;
   char const* intf;
   T trust;
   // None leaves the interface without a switchport configuration.
   std::optional<Bridging::SwitchportMode> mode;
   // Whether the hardware supports trust-based classification. It decides between two rules: the
   // names follow the trust, or the interface's own names are ranked regardless of trust.
   bool byTrust;
   char const* cos;
   char const* exp;
   char const* dscp;
   T parentTrust;  // of Ethernet1, when configured with a trust other than unset
   T expectedTrust;
   char const* expectedCos;
   char const* expectedExp;
   char const* expectedDscp;
};

class IntfStatusTrustTest : public IntfStatusRoutingTest,
                            public testing::WithParamInterface<TrustCase> {};

TEST_P(IntfStatusTrustTest, WritesTrustAndClassificationNames) {
   auto const& c = GetParam();
   hwStatus->trustBasedClassificationSupportedIs(c.byTrust);
   // Ethernet1 is configured only when the row gives it a trust, so the other rows run without a
   // configured parent.
   if (c.parentTrust != T::trustModeUnset_)
      config->intfConfigIs(Plexa::IntfId("Ethernet1"))->trustModeIs(c.parentTrust);
   auto const cfg = config->intfConfigIs(Plexa::IntfId(c.intf));
   cfg->trustModeIs(c.trust);
   cfg->cosToTcProfileNameIs(Qos::CosToTcProfileName(c.cos));
   cfg->expToTcProfileNameIs(Qos::ExpToTcProfileName(c.exp));
   cfg->dscpToTcMapNameIs(Qos::DscpToTcMapName(c.dscp));
   if (c.mode) bridging->switchIntfConfigIs(c.intf)->switchportModeIs(*c.mode);
   build();
   auto const st = statusOf(c.intf);
   ASSERT_TRUE(st);
   EXPECT_EQ(st->trustMode(), c.expectedTrust);
   EXPECT_EQ(st->cosToTcProfileName().value(), c.expectedCos);
   EXPECT_EQ(st->expToTcProfileName().value(), c.expectedExp);
   EXPECT_EQ(st->dscpToTcMapName().value(), c.expectedDscp);
}

using M = Bridging::SwitchportMode;
// The names a status shows where the interface's own do not apply. Given as an input, they count
// as having no choice of its own: with the default map configured, the DSCP map does not win over
// a CoS profile.
constexpr char gp[] = "global-profile";
constexpr char dm[] = "default-map";
// With trust support, CoS trust keeps P and resets the others, and DSCP trust keeps the DSCP map
// or, if that is the default one, the EXP profile E. An unset trust becomes DSCP trust on a routed
// port. Without support just one own name survives, in the order DSCP map, CoS profile, EXP
// profile: P, E, M gives M; P, E and the default map gives P; the global profile with E gives E.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntfStatusTrustTest,
    testing::Values(TrustCase{"UnsetOnRoutedPort", "Ethernet2", T::trustModeUnset_, M::routed, true,
                              "P", "E", "D", T::trustModeUnset_, T::trustDscp_, gp, gp, "D"},
                    TrustCase{"CosTrust", "Ethernet2", T::trustCos_, std::nullopt, true, "P", "E",
                              "D", T::trustModeUnset_, T::trustCos_, "P", gp, dm},
                    TrustCase{"DscpTrustDefaultMap", "Ethernet2", T::trustDscp_, std::nullopt, true,
                              "P", "E", dm, T::trustModeUnset_, T::trustDscp_, gp, "E", dm},
                    TrustCase{"Untrusted", "Ethernet2", T::untrusted_, std::nullopt, true, "P", "E",
                              "D", T::trustModeUnset_, T::untrusted_, gp, gp, dm},
                    TrustCase{"SubIntfUsesParentTrust", "Ethernet1.4", T::trustModeUnset_,
                              std::nullopt, true, "P", "E", "D", T::trustCos_, T::trustModeUnset_,
                              "P", gp, dm},
                    TrustCase{"NoTrustDscpMapWins", "Ethernet2", T::trustCos_, std::nullopt, false,
                              "P", "E", "M", T::trustModeUnset_, T::trustCos_, gp, gp, "M"},
                    TrustCase{"NoTrustCosProfile", "Ethernet2", T::trustCos_, std::nullopt, false,
                              "P", "E", dm, T::trustModeUnset_, T::trustCos_, "P", gp, dm},
                    TrustCase{"NoTrustExpProfile", "Ethernet2", T::trustCos_, std::nullopt, false,
                              gp, "E", dm, T::trustModeUnset_, T::trustCos_, gp, "E", dm}),
    [](auto const& info) { return std::string(info.param.name); });

// Under trust 1 an interface with a DSCP map of its own classifies by it
// alone: the status, and the exp map status that follows it, show the global
// EXP profile, whichever profile the interface had before the map came.
TEST_F(IntfStatusRoutingTest, TrustDscpWithItsOwnMapShowsTheGlobalExpProfile) {
   hwStatus->trustBasedClassificationSupportedIs(true);
   auto const cfg = config->intfConfigIs(Plexa::IntfId("Ethernet2"));
   cfg->trustModeIs(T::trustDscp_);
   cfg->expToTcProfileNameIs(Qos::ExpToTcProfileName("E"));
   build();
   auto const expMaps = QosLib::QosMapAssociationConfig::QosMapAssociationConfigIs("expToTcMap");
   // This second machine reads the same status object that the first one writes, and fills expMaps
   // from it. It is held in a local so that it lives through the later changes; the two arguments
   // before expMaps are null because the test looks at EXP maps alone.
   auto const mapStatus = Qos::Agent::QosMapStatusSm::QosMapStatusSmIs(
       status, nullptr, nullptr, expMaps,
       Zun::SmControl(nullptr, nullptr, {}, 3, Zun::SmControl::synchronousMode));
   // A map that no interface uses may have no entry at all, so the entry is tested before it is
   // asked for the interface.
   auto const listed = [&](char const* map) {
      auto const entry = expMaps->qosMapToId(QosLib::QosMap(map, QosLib::QosMapType::expToTc));
      return entry && entry->id("Ethernet2");
   };
   // Establishes that E applied and was listed first; without this the checks after the map
   // arrives could pass on a profile that never took effect.
   ASSERT_EQ(statusOf("Ethernet2")->expToTcProfileName().value(), "E");
   ASSERT_TRUE(listed("E"));

   cfg->dscpToTcMapNameIs(Qos::DscpToTcMapName("D"));
   run();
   EXPECT_EQ(statusOf("Ethernet2")->expToTcProfileName().value(), gp);
   // Changing the name in the status is not enough: the association recorded under the old profile
   // has to be withdrawn too.
   EXPECT_FALSE(listed("E"));
   EXPECT_EQ(expMaps->qosMapToIdSize(), 0u) << "the global profile is listed under no map";

   // Configuring the default map by name equals having no map of its own, so E applies and is
   // listed again.
   cfg->dscpToTcMapNameIs(Qos::DscpToTcMapName(dm));
   run();
   EXPECT_EQ(statusOf("Ethernet2")->expToTcProfileName().value(), "E");
   EXPECT_TRUE(listed("E"));
}

TEST_F(IntfStatusRoutingTest, UnconfiguredSwitchPortGetsTheDefaultStatus) {
   // Ethernet3 has a switchport configuration but no QoS configuration, and that alone is enough
   // to get a status.
   bridging->switchIntfConfigIs("Ethernet3")->switchportModeIs(M::mirrorSource);
   build();
   ASSERT_TRUE(statusOf("Ethernet3"));
   // Attached after build(), so the writes of start-up are not counted.
   Publications written(*statusOf("Ethernet3"));
   // Sets the mode the port already has, so the status must end where it was.
   bridging->switchIntfConfig(Plexa::IntfId("Ethernet3"))->switchportModeIs(M::mirrorSource);
   run();
   auto const st = statusOf("Ethernet3");
   ASSERT_TRUE(st);
   EXPECT_EQ(st->trustMode(), T::untrusted_);
   // The value it holds already is not written again, and no other comes
   // on the way.
   EXPECT_EQ(written.count(Qos::IntfStatus::Attr::trustMode), 0u);
   EXPECT_EQ(st->defaultCos(), Qos::Cos(Qos::Cos::invalid));
   EXPECT_EQ(st->defaultDscp(), Qos::Dscp(Qos::Dscp::invalid));
   EXPECT_EQ(st->shapeRate(), Qos::ShapeRate::unset());
   EXPECT_EQ(st->dscpToTcMapName().value(), dm);
}

TEST_F(IntfStatusRoutingTest, ConfiguredSubIntfWithoutRateTakesItsParentsShaping) {
   config->subIntfTxQueueAllocationAlwaysIs(true);
   portSpeedIs("Ethernet1", E::speed10Gbps);
   // The sub-interface is configured but has no rate, and its parent has a speed but no QoS
   // configuration. The shaping it takes is then the port speed: 10 Gbps, or 10,000,000 kbps.
   auto const sub = config->intfConfigIs(Plexa::IntfId("Ethernet1.3"));
   build();
   ASSERT_TRUE(statusOf("Ethernet1.3"));
   EXPECT_EQ(rateOf("Ethernet1.3"), 10'000'000u);
   // The flag marks a rate taken from the parent. It must clear once the sub-interface has a rate
   // of its own, as the second half checks.
   EXPECT_TRUE(statusOf("Ethernet1.3")->unShapedSubinterface());
   sub->shapeRateIs(kbpsRate(2'000));
   run();
   EXPECT_EQ(rateOf("Ethernet1.3"), 2'000u);
   EXPECT_FALSE(statusOf("Ethernet1.3")->unShapedSubinterface());
}

// Every field of the parent's published shaping counts, not only its rate:
// a packet rate left unset is the parent's shaping all the same.
TEST_F(IntfStatusRoutingTest, AnUnshapedSubIntfTakesWhateverShapingItsParentPublished) {
   config->subIntfTxQueueAllocationAlwaysIs(true);
   portSpeedIs("Ethernet1", E::speed10Gbps);
   // The rate stays unset and just the unit differs from ShapeRate::unset(). Code that looked at
   // the rate alone would take the parent as unshaped and miss this value.
   Qos::ShapeRate pps = Qos::ShapeRate::unset();
   pps.unit = Qos::ShapeRateUnit::shapeRatePps_;
   shaped("Ethernet1", pps);
   config->intfConfigIs(Plexa::IntfId("Ethernet1.3"));
   // Created before build() because the line it looks for is traced during start-up.
   Trace::CaptureSink capture("QosSm/8");
   build();
   ASSERT_TRUE(statusOf("Ethernet1.3"));
   EXPECT_EQ(statusOf("Ethernet1.3")->shapeRate(), pps);
   EXPECT_TRUE(statusOf("Ethernet1.3")->unShapedSubinterface());
   auto const lines = capture.texts("QosSm");
   EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](std::string const& l) {
      return l.find(" IntfId : Ethernet1.3") != std::string::npos;
   }));
}

// Incremental changes end where a fresh start on the final inputs begins.
struct Sequence {
   char const* name;
   std::function<void(IntfStatusRoutingTest&)> initial;
   std::function<void(IntfStatusRoutingTest&, bool live)> change;
};

// The using declarations make the fixture's protected helpers public, so that the setup functions
// and the lambdas in the table can call them.
class IntfStatusIncrementalTest : public IntfStatusRoutingTest,
                                  public testing::WithParamInterface<Sequence> {
public:
   using IntfStatusRoutingTest::build;
   using IntfStatusRoutingTest::lagMemberIs;
   using IntfStatusRoutingTest::lagStatusIs;
   using IntfStatusRoutingTest::portSpeedIs;
   using IntfStatusRoutingTest::shaped;
   using IntfStatusRoutingTest::snapshot;
   // Gives the table's lambdas access to the protected LAG input, for removing membership, which
   // lagMemberIs() does not do.
   Pelko::Ptr<Lag::Input::Config>& lags() { return lagConfig; }
};

TEST_P(IntfStatusIncrementalTest, EndsAsAFreshStart) {
   auto const& s = GetParam();
   s.initial(*this);
   build();
   s.change(*this, true);
   run();
   auto const incremental = snapshot();
   // The machine goes first so that it does not react to the clearing below. Every output is then
   // emptied while the inputs stay, because a status, LAG mapping or sub-interface number left
   // behind could make the fresh start look like the incremental result.
   sm.reset();
   status->intfStatusDelAll();
   intfToLagMap->portToLagDelAll();
   lagNums->lagToLagSubIntfMapDelAll();
   subIntfNums->intfToSubIntfNumMapDelAll();
   build();
   EXPECT_EQ(snapshot(), incremental);
   // Two empty snapshots would also be equal, so this makes sure that the sequence produced
   // statuses to compare.
   EXPECT_FALSE(incremental.empty());
}

void threePorts(IntfStatusRoutingTest& t) {
   // The cast holds because EndsAsAFreshStart, the caller of these functions, always passes an
   // IntfStatusIncrementalTest.
   auto& f = static_cast<IntfStatusIncrementalTest&>(t);
   for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"}) f.portSpeedIs(p, E::speed10Gbps);
   // At 10 Gbps this gives 2,500,000 kbps on Ethernet1 and, at 50% of that, 1,250,000 on
   // Ethernet1.7. Ethernet3 has a speed but no configuration or LAG until a sequence puts it to
   // use.
   f.shaped("Ethernet1", percentRate(25));
   f.shaped("Ethernet1.7", percentRate(50));
   f.shaped("Port-Channel1", percentRate(40));
   f.shaped("Port-Channel1.9", kbpsRate(1000));
   f.lagMemberIs("Ethernet2", "Port-Channel1");
   f.lagStatusIs("Port-Channel1", {"Ethernet2"});
}

// Ethernet1 and Ethernet2 in Port-Channel1, whose sub-interfaces resolve
// against its shaping (Port-Channel1.5) and classify by its trust
// (Port-Channel1.6).
void lagWithSubIntfs(IntfStatusRoutingTest& t) {
   auto& f = static_cast<IntfStatusIncrementalTest&>(t);
   for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"}) f.portSpeedIs(p, E::speed100Gbps);
   t.hwStatus->trustBasedClassificationSupportedIs(true);
   f.shaped("Port-Channel1", kbpsRate(40'000'000))->trustModeIs(T::trustCos_);
   f.shaped("Port-Channel1.5", percentRate(50));
   // It has no trust of its own, so the LAG's decides between its two names: under CoS trust P
   // applies, and after LagTrustChanged D does.
   auto const sub6 = t.config->intfConfigIs(Plexa::IntfId("Port-Channel1.6"));
   sub6->cosToTcProfileNameIs(Qos::CosToTcProfileName("P"));
   sub6->dscpToTcMapNameIs(Qos::DscpToTcMapName("D"));
   f.lagMemberIs("Ethernet1", "Port-Channel1");
   f.lagMemberIs("Ethernet2", "Port-Channel1");
   f.lagStatusIs("Port-Channel1", {"Ethernet1", "Ethernet2"});
}

// The callers use the result unchecked, so this is for sequences that start from lagWithSubIntfs,
// which configures Port-Channel1.
Pelko::Ptr<Qos::IntfConfig> pc1Of(IntfStatusRoutingTest& t) {
   return t.config->intfConfig(Plexa::IntfId("Port-Channel1"));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, IntfStatusIncrementalTest,
    testing::Values(
        Sequence{"SpeedChanges", threePorts,
                 [](IntfStatusRoutingTest& t, bool) {
                    auto& f = static_cast<IntfStatusIncrementalTest&>(t);
                    // Ethernet1 changes speed twice before the single run(). Nothing may remain of
                    // the 100 Gbps step: the end is 25% of 25 Gbps, 6,250,000, and 3,125,000 on
                    // Ethernet1.7.
                    f.portSpeedIs("Ethernet1", E::speed100Gbps);
                    f.portSpeedIs("Ethernet2", E::speed40Gbps);
                    f.portSpeedIs("Ethernet1", E::speed25Gbps);
                 }},
        Sequence{"JoinThenSpeed", threePorts,
                 [](IntfStatusRoutingTest& t, bool) {
                    auto& f = static_cast<IntfStatusIncrementalTest&>(t);
                    // The speed changes after the join, when Ethernet1 is under the LAG's
                    // configuration, so its own 25% must not come back with the new speed.
                    f.lagMemberIs("Ethernet1", "Port-Channel1");
                    f.portSpeedIs("Ethernet1", E::speed100Gbps);
                 }},
        Sequence{"LeaveAndRejoin", threePorts,
                 [](IntfStatusRoutingTest& t, bool) {
                    auto& f = static_cast<IntfStatusIncrementalTest&>(t);
                    // The LAG status directory is left as it was and still lists Ethernet2, so the
                    // two LAG inputs disagree when the sequence ends.
                    f.lags()->phyIntf(Plexa::IntfId("Ethernet2"))->lagDel();
                    f.lagMemberIs("Ethernet3", "Port-Channel1");
                 }},
        Sequence{
            "LagShapeChanged", lagWithSubIntfs,
            [](IntfStatusRoutingTest& t, bool) { pc1Of(t)->shapeRateIs(kbpsRate(80'000'000)); }},
        Sequence{"LagShapedByPercent", lagWithSubIntfs,
                 [](IntfStatusRoutingTest& t, bool) { pc1Of(t)->shapeRateIs(percentRate(25)); }},
        Sequence{"LagTrustChanged", lagWithSubIntfs,
                 [](IntfStatusRoutingTest& t, bool) { pc1Of(t)->trustModeIs(T::trustDscp_); }},
        Sequence{"LagConfigDeleted", lagWithSubIntfs,
                 [](IntfStatusRoutingTest& t, bool) {
                    // The LAG's sub-interfaces stay configured, so they have to be resolved again
                    // without its shaping and trust instead of being withdrawn.
                    t.config->intfConfigDel(Plexa::IntfId("Port-Channel1"));
                 }},
        Sequence{"LagMembersComeAndGo", lagWithSubIntfs,
                 [](IntfStatusRoutingTest& t, bool) {
                    auto& f = static_cast<IntfStatusIncrementalTest&>(t);
                    // Makes the rate shared, so that each member's part depends on how many there
                    // are: 20,000,000 for two. Members coming and going then affect the ports that
                    // stay as well.
                    pc1Of(t)->shapeRateIs(kbpsRate(40'000'000, true));
                    t.lagStatusDir->intfStatus(Plexa::IntfId("Port-Channel1"))
                        ->memberDel(Plexa::IntfId("Ethernet2"));
                    f.lagMemberIs("Ethernet3", "Port-Channel1");
                    t.lagStatusDir->intfStatus(Plexa::IntfId("Port-Channel1"))
                        ->memberIs(Plexa::IntfId("Ethernet3"));
                    // The inputs end up different: the LAG status lists Ethernet1 and Ethernet3,
                    // the LAG input Ethernet2 and Ethernet3. The incremental path must settle this
                    // the same way as a fresh start does.
                    f.lags()->phyIntfDel(Plexa::IntfId("Ethernet1"));
                 }}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ConfigSmTest
