// A class-map follows the ACL its access-group clause names: the status
// carries the ACL's version, and takes a new version once for each change
// of the ACL, its removal or its replacement; binding to an ACL, naming
// another one and removing clauses move nothing.
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"

namespace ClassMapTest {
namespace {

class ClassMapAclTest : public Fixture {
protected:
   Pelko::U32 version() const { return cmapStatus("c1")->version(); }
   Pelko::U64 aclVersion() const { return cmapStatus("c1")->aclVersion(); }
};

TEST_F(ClassMapAclTest, AChangeOfTheNamedAclRaisesTheVersionOnceWithTheAclsVersion) {
   auto const a = acl("a", {1, 2, 3});
   clause("c1", ipAcl)->strValueIs("a");
   cmap("c1")->uniqueIdIs(4.25);
   build();
   EXPECT_EQ(aclVersion(), aclVersionOf({1, 2, 3}));
   Pelko::U32 const v = version();
   a->currCfgIs({1, 2, 4});
   run();
   EXPECT_EQ(version(), v + 1);
   EXPECT_EQ(aclVersion(), aclVersionOf({1, 2, 4}));
   EXPECT_EQ(cmapStatus("c1")->uniqueId(), Qos::UniqueId(4.25));
   // Every commit of the configuration raises it by one, whatever changed.
   commit("c1");
   commit("c1");
   run();
   EXPECT_EQ(version(), v + 3);
}

TEST_F(ClassMapAclTest, TheAclGoingRaisesTheVersionAndComingBackBindsWithoutMovingIt) {
   acl("a", {2, 0, 0});
   clause("c1", ipAcl)->strValueIs("a");
   buildAlone();
   Pelko::U32 const v = version();
   aclConfig->config(Acl::AclType::ip)->aclDel("a");
   run();
   EXPECT_EQ(version(), v + 1);
   EXPECT_EQ(aclVersion(), 0u);
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm());

   auto const again = aclConfig->config(Acl::AclType::ip)->aclIs("a");
   run();
   EXPECT_EQ(version(), v + 1);
   ASSERT_TRUE(cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm());
   again->currCfgIs({3, 0, 0});
   run();
   EXPECT_EQ(version(), v + 2);
   EXPECT_EQ(aclVersion(), aclVersionOf({3, 0, 0}));
}

TEST_F(ClassMapAclTest, NamingAMissingAclDropsTheTrackerWithoutAVersion) {
   acl("a", {1, 0, 0});
   auto const c = clause("c1", ipAcl);
   c->strValueIs("a");
   buildAlone();
   Pelko::U32 const v = version();
   TraceCapture trace(8);
   c->strValueIs("b");
   run();
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm());
   EXPECT_TRUE(trace.has(
       8, "ClassMapMatchSm( matchIpAccessGroup_, c1 )::updateQosAclConfigSm acl not present b"));
   EXPECT_EQ(version(), v);
   // The named ACL coming binds to it; its changes count from then on.
   auto const b = aclConfig->config(Acl::AclType::ip)->aclIs("b");
   run();
   EXPECT_TRUE(cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm());
   EXPECT_EQ(version(), v);
   b->currCfgIs({6, 0, 0});
   run();
   EXPECT_EQ(version(), v + 1);
   EXPECT_EQ(aclVersion(), aclVersionOf({6, 0, 0}));
}

// The ACL type of each access-group option; a MAC ACL is followed although
// its version is not the class-map's.
TEST_F(ClassMapAclTest, EachAccessGroupFollowsTheAclsOfItsType) {
   struct Case {
      Option option;
      Acl::AclType type;
      bool versioned;
   };
   for (Case const& k :
        {Case{ipAcl, Acl::AclType::ip, true}, Case{ipv6Acl, Acl::AclType::ipv6, true},
         Case{macAcl, Acl::AclType::mac, false}}) {
      SCOPED_TRACE(static_cast<int>(k.option));
      alone.reset();
      qosAclConfig->cmapType(Qos::mapQos_)->cmapDelAll();
      auto const a = acl("a", {1, 1, 1}, k.type);
      clause("c1", k.option)->strValueIs("a");
      buildAlone();
      EXPECT_EQ(cmapSm("c1")->cmapMatchSm(k.option)->aclTypeConfig(), aclConfig->config(k.type));
      Pelko::U32 const v = version();
      a->currCfgIs({1, 1, 2});
      run();
      EXPECT_EQ(version(), v + 1);
      EXPECT_EQ(aclVersion(), k.versioned ? aclVersionOf({1, 1, 2}) : 0u);
   }
}

// The ACLs of an access-group's type arriving after the class-map bind it,
// with a line of their own.
TEST_F(ClassMapAclTest, BindingAnAccessGroupToItsAclTypeIsTraced) {
   clause("c1", ipAcl)->strValueIs("a");
   buildAlone();
   ASSERT_FALSE(cmapSm("c1")->cmapMatchSm(ipAcl)->aclTypeConfig());
   TraceCapture trace(8);
   acl("a", {1, 2, 3});
   run();
   EXPECT_TRUE(trace.has(8, "ClassMapMatchSm( matchIpAccessGroup_, c1 )::aclTypeConfigIs"));
   EXPECT_TRUE(cmapSm("c1")->cmapMatchSm(ipAcl)->aclTypeConfig());
   EXPECT_TRUE(cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm());
}

TEST_F(ClassMapAclTest, OnlyTheFirstClauseCountsForTheAclVersion) {
   acl("a", {1, 0, 0});
   clause("c1", dscpEcn);
   clause("c1", ipAcl)->strValueIs("a");
   buildAlone();
   EXPECT_EQ(cmapSm("c1")->aclCurrVersion(), 0u);
   EXPECT_EQ(aclVersion(), 0u);
}

TEST_F(ClassMapAclTest, OtherClausesTrackNoAcl) {
   acl("a", {1, 0, 0});
   auto const c = clause("c1", dscpEcn);
   buildAlone();
   Pelko::U32 const v = version();
   TraceCapture trace(8);
   c->strValueIs("a");
   run();
   EXPECT_TRUE(trace.has(8, "ClassMapMatchSm( matchDscpEcn_, c1 )::handleStrValue"));
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(dscpEcn)->qosAclConfigSm());
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(dscpEcn)->aclTypeConfig());
   EXPECT_EQ(version(), v);
}

TEST_F(ClassMapAclTest, RemovingAClauseOrTheClassMapMovesNoVersion) {
   acl("a", {1, 0, 0});
   clause("c1", ipAcl)->strValueIs("a");
   clause("c1", dscpEcn);
   buildAlone();
   Pelko::U32 const v = version();
   WriteLog log(*cmapStatus("c1"));
   cmap("c1")->matchDel(ipAcl);
   run();
   EXPECT_EQ(version(), v);
   for (auto attr : log.attrs()) EXPECT_NE(attr, Qos::ClassMapStatus::Attr::version);
   qosAclConfig->cmapType(Qos::mapQos_)->cmapDel("c1");
   run();
   EXPECT_FALSE(cmapStatus("c1"));
   EXPECT_FALSE(cmapSm("c1"));
}

// An ACL replaced under its name by another writer, before this machine
// hears of its removal, is a change of the ACL.
TEST_F(ClassMapAclTest, AnAclReplacedUnderItsNameIsFollowedAnewAndReversions) {
   acl("a", {1, 0, 0});
   clause("c1", ipAcl)->strValueIs("a");
   auto const types = aclConfig->config(Acl::AclType::ip);
   bool replacing = false;
   EarlierWriter replacer(*types, Acl::AclTypeConfig::Attr::acl, [&](void const*) {
      if (replacing && !types->acl("a")) types->aclIs("a")->currCfgIs({9, 0, 0});
   });
   buildAlone();
   Pelko::U32 const v = version();
   replacing = true;
   types->aclDel("a");
   replacing = false;
   run();
   auto const tracker = cmapSm("c1")->cmapMatchSm(ipAcl)->qosAclConfigSm();
   ASSERT_TRUE(tracker);
   EXPECT_EQ(tracker->aclConfig(), types->acl("a"));
   EXPECT_EQ(aclVersion(), aclVersionOf({9, 0, 0}));
   EXPECT_GT(version(), v);
   Pelko::U32 const after = version();
   types->acl("a")->currCfgIs({9, 0, 1});
   run();
   EXPECT_EQ(version(), after + 1);
}

// The ACLs of a type come later than the class-map that names one of them,
// or go with their type's entry: the clause follows the type's entry.
TEST_F(ClassMapAclTest, AnAclTypeThatComesOrGoesLaterIsFollowed) {
   clause("c1", ipv6Acl)->strValueIs("v6");
   buildAlone();
   Pelko::U32 const v = version();
   ASSERT_FALSE(aclConfig->config(Acl::AclType::ipv6));
   auto const types = aclConfig->configIs(Acl::AclType::ipv6);
   run();
   EXPECT_EQ(cmapSm("c1")->cmapMatchSm(ipv6Acl)->aclTypeConfig(), types);
   types->aclIs("v6");
   run();
   ASSERT_TRUE(cmapSm("c1")->cmapMatchSm(ipv6Acl)->qosAclConfigSm());
   EXPECT_EQ(version(), v);
   types->acl("v6")->currCfgIs({5, 0, 0});
   run();
   EXPECT_EQ(version(), v + 1);
   EXPECT_EQ(aclVersion(), aclVersionOf({5, 0, 0}));

   aclConfig->configDel(Acl::AclType::ipv6);
   run();
   EXPECT_EQ(version(), v + 2);
   EXPECT_EQ(aclVersion(), 0u);
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(ipv6Acl)->qosAclConfigSm());
}

}  // namespace
}  // namespace ClassMapTest
