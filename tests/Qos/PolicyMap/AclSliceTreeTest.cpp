// The machines that follow the ACL-slice hardware status down to the
// entries of one policy-map, and the lookup of a policy-map's entry.
#include "Qos/PolicyMap/AclSliceHwLookup.h"
#include "Qos/PolicyMap/AclSliceHwStatusSm.h"
#include "Qos/PolicyMap/PolicyMapAclSlices.h"
#include "platform/Trace/Trace.h"
#include "platform/Zephlog/Reader.h"
#include "platform/Zephlog/Zephlog.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"
#include "tests/support/QosTestSupport.h"

namespace PolicyMapTest {
namespace {

using Qos::Direction;
using Key = Qos::PolicyMapHwStatusKey;

// Works on one policy-map, "q" of type mapQos_, whose machine stands before each test body starts.
// Hardware entries written in a body therefore reach it as changes.
class AclSliceTreeTest : public Fixture {
protected:
   AclSliceTreeTest() {
      configIs(Qos::mapQos_, "q");
      build();
   }
   PolicyMapConfigSm& machine() { return *sm(Qos::mapQos_, "q"); }
   // Looked up afresh on each call and null when either the slice machine or its type machine is
   // missing, so a test can use it to see a machine come and go.
   Pelko::Ptr<Qos::Agent::AclSliceHwPmapTypeSm> typeMachine() {
      auto slice = machine().slices().aclSliceHwStatusSm("slice0");
      return slice ? slice->aclSliceHwPmapTypeSm(Qos::mapQos_) : nullptr;
   }
};

TEST_F(AclSliceTreeTest, FollowsOnlyTheQosEntriesOfItsPolicyMap) {
   auto slice = sliceIs();
   // The name matches but the map type does not, so this entry must not bring a type machine into
   // being.
   slice->pmapTypeIs(Qos::mapControlPlane_)->pmapIs(Key{Direction::directionInput_, "q"});
   slice->pmapTypeIs(Qos::mapPdp_);
   aclSliceDir->entryIs("other", Qos::PolicyMapHwStatus::PolicyMapHwStatusIs(Key{}));
   ASSERT_TRUE(machine().slices().aclSliceHwStatusSm("slice0"));
   EXPECT_FALSE(machine().slices().aclSliceHwStatusSm("other")) << "not a slice status";
   EXPECT_FALSE(typeMachine());

   auto qos = slice->pmapTypeIs(Qos::mapQos_);
   qos->pmapIs(Key{Direction::directionInput_, "q"});
   qos->pmapIs(Key{Direction::directionOutput_, "q"});
   // Three entries now stand under mapQos_. Both directions of "q" are followed and this name is
   // not, which gives the size of 2 below; deleting the output entry then leaves 1.
   qos->pmapIs(Key{Direction::directionInput_, "other-pmap"});
   ASSERT_TRUE(typeMachine());
   EXPECT_EQ(typeMachine()->aclSliceHwPmapSmSize(), 2u);
   EXPECT_TRUE(typeMachine()->aclSliceHwPmapSm(Key{Direction::directionOutput_, "q"}));

   qos->pmapDel(Key{Direction::directionOutput_, "q"});
   EXPECT_EQ(typeMachine()->aclSliceHwPmapSmSize(), 1u);

   machine().hasNotificationActiveIs(false);
   machine().hasNotificationActiveIs(true);
   EXPECT_EQ(typeMachine()->aclSliceHwPmapSmSize(), 1u) << "switching keeps the children";

   slice->pmapTypeDel(Qos::mapQos_);
   EXPECT_FALSE(typeMachine());
}

TEST_F(AclSliceTreeTest, TreeMadeAtConstructionFromWhatStands) {
   ack("q", 3);
   // The hardware entry comes before the configuration, so the machine for "late" gets no
   // notification of it and has to find it while being made.
   hwEntryIs("late");
   configIs(Qos::mapQos_, "late");
   auto const late = sm(Qos::mapQos_, "late");
   auto slice = late->slices().aclSliceHwStatusSm("slice0");
   ASSERT_TRUE(slice);
   auto type = slice->aclSliceHwPmapTypeSm(Qos::mapQos_);
   ASSERT_TRUE(type);
   EXPECT_EQ(type->aclSliceHwPmapSmSize(), 1u);
}

// Beside its entry line, each handler leaves a ring-buffer record of its
// signature.
TEST_F(AclSliceTreeTest, HandlersRecordTheirSignatures) {
   QosTest::TempDir dir;
   Zephlog::SizeSpec sizes;
   sizes.fill(64);
   // The log has to be running before the hardware write below, or the handlers would have nowhere
   // to leave their records.
   ASSERT_TRUE(
       Zephlog::initialize("PolicyMapTest.zl", sizes, dir.path().c_str(), 0, 24, 0, true, 512));
   Trace::facility("QosSm").maxLevelIs(8);
   // One statement sets off all three levels: the new map type, the new policy-map entry in it,
   // and the change of that entry's version.
   hwEntryIs("q")->versionIs(1);
   // A set, because a handler may run more than once and only the presence of its signature
   // counts.
   std::set<std::string> texts;
   // The path is asked of the running log, so this comes before shutdown().
   Zephlog::Reader const file(Zephlog::current()->path());
   for (auto const& r : file.records()) texts.insert(r.text);
   Zephlog::shutdown();
   for (char const* signature :
        {"void Qos::Agent::AclSliceHwStatusSm::handleAclSliceHwPmapType(Qos::MapType)",
         "void Qos::Agent::AclSliceHwPmapTypeSm::handleAclSliceHwPmap(Qos::PolicyMapHwStatusKey "
         "const&)",
         "void Qos::Agent::AclSliceHwPmapSm::handleHwSliceStatusVersion()"})
      EXPECT_TRUE(texts.count(signature)) << signature;
}

TEST_F(AclSliceTreeTest, LookupFindsTheExactKey) {
   auto const dir = Pelko::Ptr<Kiv::Dir const>(aclSliceDir);
   Key const key{Direction::directionInput_, "q"};
   EXPECT_FALSE(Qos::Agent::getAclSliceHwPmapStatus(dir, Qos::mapQos_, key)) << "empty directory";
   ack("q", 3);
   EXPECT_EQ(Qos::Agent::getAclSliceHwPmapStatus(dir, Qos::mapQos_, key)->version(), 3u);
   // From here each lookup differs from the successful one in a single part: the direction, then
   // the map type, then a null directory, which yields null rather than failing.
   EXPECT_FALSE(Qos::Agent::getAclSliceHwPmapStatus(dir, Qos::mapQos_,
                                                    Key{Direction::directionOutput_, "q"}));
   EXPECT_FALSE(Qos::Agent::getAclSliceHwPmapStatus(dir, Qos::mapPdp_, key));
   EXPECT_FALSE(Qos::Agent::getAclSliceHwPmapStatus(nullptr, Qos::mapQos_, key));
}

}  // namespace
}  // namespace PolicyMapTest
