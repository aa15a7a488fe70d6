// The class-maps of a map type: one machine and one status per configured
// class-map as class-maps come and go, and at start-up what an earlier run
// left reconciled: type statuses made when missing, stale class-map
// statuses deleted after re-versioning the policy-maps that name them, and
// changed ones given one new version before their stamps are written.
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"

namespace ClassMapTest {
namespace {

class ClassMapTypeTest : public Fixture {
protected:
   // A policy-map of `type` whose status has `version` and whose
   // configuration (when `configured`) has class actions for `classes`.
   Pelko::Ptr<Qos::PolicyMapStatus> policyMap(std::string const& name, Qos::MapType type,
                                              Pelko::U32 version, bool configured,
                                              std::vector<std::string> const& classes) {
      auto s = status->pmapTypeIs(type)->pmapIs(name);
      s->versionIs(version);
      if (configured) {
         auto const c = qosAclConfig->pmapTypeIs(type)->pmapIs(name, type);
         for (auto const& cls : classes) c->classActionIs(cls);
      }
      return s;
   }
};

TEST_F(ClassMapTypeTest, AnEmptyStatusGetsItsTypeStatusesAndOneStatusPerClassMap) {
   cmap("c1")->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
   cmap("c1")->uniqueIdIs(7.5);
   cmap("cp", Qos::mapControlPlane_);
   TraceCapture trace(8);
   build();
   for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_})
      ASSERT_TRUE(status->cmapType(type)) << type;
   auto const first = [&](std::string const& prefix) {
      for (std::size_t i = 0; i < trace.lines.size(); ++i)
         if (trace.lines[i].text.starts_with(prefix)) return i;
      return trace.lines.size();
   };
   EXPECT_LT(first("ConfigSm::initCMapAndPMap"), first("ClassMapTypeConfigSm("))
       << "the start-up step's entry comes before its machines";
   ASSERT_TRUE(cmapStatus("c1"));
   EXPECT_EQ(cmapStatus("c1")->cpType(), Qos::ClassMapCpType::cpTypeStatic_);
   EXPECT_EQ(cmapStatus("c1")->uniqueId(), Qos::UniqueId(7.5)) << "stamped at start-up";
   EXPECT_TRUE(cmapStatus("cp", Qos::mapControlPlane_));
   EXPECT_EQ(status->cmapType(Qos::mapPdp_)->cmapSize(), 0u);
}

TEST_F(ClassMapTypeTest, ClassMapsComeAndGoWithTheirStatuses) {
   clause("c1", dscpEcn);
   buildAlone();
   auto const pm = policyMap("pm", Qos::mapQos_, 3, true, {"c2"});
   auto const c2 = cmap("c2");
   c2->matchIs(l2)->vlanValueIs()->vlanIs(10);
   run();
   auto const machine = cmapSm("c2");
   ASSERT_TRUE(machine);
   expectMirrored("c2", l2);
   // The same class-map again keeps its machine.
   EXPECT_EQ(typeSm()->cmapConfigSmIs(qosAclConfig, status, c2, aclConfig), machine);

   qosAclConfig->cmapType(Qos::mapQos_)->cmapDel("c2");
   run();
   EXPECT_FALSE(cmapSm("c2"));
   EXPECT_FALSE(cmapStatus("c2"));
   EXPECT_TRUE(cmapStatus("c1"));
   EXPECT_EQ(pm->version(), 3u) << "a removal at run time re-versions no policy-map";
   EXPECT_EQ(alone->log.take(), std::vector<std::string>{}) << "nor commits one";
   EXPECT_EQ(machine->cmapMatchSmSize(), 0u) << "its clauses' ACL tracking went before it";
}

TEST_F(ClassMapTypeTest, StaleStatusesGoAfterRaisingThePolicyMapsThatNameThem) {
   cmap("kept");
   staleStatus("gone-a");
   staleStatus("gone-b")->matchIs(l2);
   staleStatus("kept");
   auto const both = policyMap("pm-both", Qos::mapQos_, 4, true, {"gone-a", "gone-b"});
   auto const one = policyMap("pm-one", Qos::mapQos_, 1, true, {"gone-a", "kept"});
   auto const other = policyMap("pm-other", Qos::mapQos_, 6, true, {"kept"});
   auto const unconfigured = policyMap("pm-unconfigured", Qos::mapQos_, 2, false, {});
   auto const pdp = policyMap("pm-pdp", Qos::mapPdp_, 5, true, {"gone-a"});
   auto const machine = ClassMapTypeConfigSm::ClassMapTypeConfigSmIs(
       qosAclConfig, status, qosAclConfig->cmapType(Qos::mapQos_), aclConfig);
   run();
   EXPECT_FALSE(cmapStatus("gone-a"));
   EXPECT_FALSE(cmapStatus("gone-b"));
   EXPECT_TRUE(cmapStatus("kept"));
   EXPECT_EQ(both->version(), 6u) << "once per stale class-map it names";
   EXPECT_TRUE(both->cfgChange());
   EXPECT_EQ(one->version(), 2u);
   EXPECT_TRUE(one->cfgChange());
   EXPECT_EQ(other->version(), 6u);
   EXPECT_FALSE(other->cfgChange());
   EXPECT_EQ(unconfigured->version(), 2u);
   EXPECT_EQ(pdp->version(), 5u) << "another map type";
}

TEST_F(ClassMapTypeTest, StaleStatusesGoAlsoWithoutPolicyMapsOfTheirType) {
   staleStatus("gone");
   build();
   EXPECT_FALSE(cmapStatus("gone"));
}

// A status whose ACL version or unique id differs from what the class-map
// has now takes exactly one new version; the start-up then stamps both.
TEST_F(ClassMapTypeTest, AChangedStatusTakesOneNewVersionAndFreshStamps) {
   struct Case {
      std::string name;
      Pelko::U64 aclVersion;
      double uniqueId;
      Pelko::U32 raised;
   };
   Pelko::U64 const current = aclVersionOf({2, 1, 0});
   std::vector<Case> const cases{{"same", current, 5.0, 0},
                                 {"acl", current + 1, 5.0, 1},
                                 {"uid", current, 4.0, 1},
                                 {"both", 0, 4.0, 1}};
   acl("a", {2, 1, 0});
   for (auto const& c : cases) {
      auto const configured = cmap(c.name);
      configured->matchIs(ipAcl)->strValueIs("a");
      configured->uniqueIdIs(5.0);
      auto const s = staleStatus(c.name);
      s->versionIs(10);
      s->aclVersionIs(c.aclVersion);
      s->uniqueIdIs(c.uniqueId);
   }
   build();
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      auto const s = cmapStatus(c.name);
      EXPECT_EQ(s->version(), 10 + c.raised);
      EXPECT_EQ(s->aclVersion(), current);
      EXPECT_EQ(s->uniqueId(), Qos::UniqueId(5.0));
   }
}

// A class-map found in one type's collection belongs to that type, whatever
// type it names itself; a status of its name that an earlier run left with
// another type is stale and replaced.
TEST_F(ClassMapTypeTest, AClassMapBelongsToTheTypeItIsFoundUnder) {
   auto const named = qosAclConfig->cmapTypeIs(Qos::mapQos_)->cmapIs("cm-mac", Qos::mapPdp_);
   named->matchIs(dscpEcn)->dscpEcnValueIs()->dscpIs(Qos::DscpVal(46));
   clause("cm-left", l2);
   status->cmapTypeIs(Qos::mapQos_)->cmapIs("cm-left", Qos::mapPdp_)->versionIs(9);
   build();
   ASSERT_TRUE(cmapStatus("cm-mac"));
   EXPECT_EQ(cmapStatus("cm-mac")->type(), Qos::mapQos_);
   expectMirrored("cm-mac", dscpEcn);
   EXPECT_FALSE(cmapStatus("cm-mac", Qos::mapPdp_));
   EXPECT_EQ(cmapStatus("cm-left")->type(), Qos::mapQos_);
   EXPECT_EQ(cmapStatus("cm-left")->version(), 0u);
   expectMirrored("cm-left", l2);
   named->versionIs(1);
   run();
   EXPECT_EQ(cmapStatus("cm-mac")->version(), 1u);
}

// A type configuration missing at start-up is followed once it appears,
// ending as a start on it does; one that goes leaves its machine, and one
// that replaces it gets a machine of its own.
TEST_F(ClassMapTypeTest, ATypeConfigurationThatAppearsLaterIsFollowed) {
   qosAclConfig->cmapTypeDel(Qos::mapPdp_);
   staleStatus("gone", Qos::mapPdp_);
   auto const pd = policyMap("pd", Qos::mapPdp_, 3, true, {"gone"});
   buildAlone();
   EXPECT_FALSE(typeSm(Qos::mapPdp_));
   EXPECT_TRUE(cmapStatus("gone", Qos::mapPdp_)) << "nothing follows its type yet";

   Pelko::U32 const before = pd->version();
   cmap("c", Qos::mapPdp_)->uniqueIdIs(4.0);
   commit("c", Qos::mapPdp_);
   run();
   ASSERT_TRUE(typeSm(Qos::mapPdp_));
   EXPECT_FALSE(cmapStatus("gone", Qos::mapPdp_));
   EXPECT_GT(pd->version(), before) << "its stale class-map went";
   EXPECT_FALSE(pd->cfgChange()) << "settled as at a start";
   EXPECT_EQ(alone->log.take(), std::vector<std::string>{"updateServicePolicyVersion 2 pd"})
       << "committed to its service policies";
   ASSERT_TRUE(cmapStatus("c", Qos::mapPdp_));
   EXPECT_EQ(cmapStatus("c", Qos::mapPdp_)->uniqueId(), Qos::UniqueId(4.0));

   auto const machine = typeSm(Qos::mapPdp_);
   qosAclConfig->cmapTypeDel(Qos::mapPdp_);
   run();
   EXPECT_EQ(typeSm(Qos::mapPdp_), machine);
   EXPECT_TRUE(cmapStatus("c", Qos::mapPdp_));
   qosAclConfig->cmapTypeIs(Qos::mapPdp_);
   run();
   EXPECT_NE(typeSm(Qos::mapPdp_), machine);
   EXPECT_FALSE(cmapStatus("c", Qos::mapPdp_)) << "the new configuration has no such class-map";
}

}  // namespace
}  // namespace ClassMapTest
