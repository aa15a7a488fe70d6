// The policy-map type machines under the configuration state machine: made
// at its start-up, the policy-map statuses settled after them, and the
// service policies of the resolved configuration deciding the version
// queue.
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::Direction;

class ConfigSmPolicyMapTest : public Fixture {
protected:
   ConfigSmPolicyMapTest() {
      for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_})
         qosAclConfig->pmapTypeIs(type);
      aclHwStatus->pmapVersionQueueSupportedIs(true);
   }
   Pelko::Ptr<Qos::PolicyMapConfig> pmapIs(Qos::MapType type, std::string const& name) {
      return qosAclConfig->pmapType(type)->pmapIs(name, type);
   }
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus(Qos::MapType type, std::string const& name) {
      auto typeStatus = status->pmapType(type);
      return typeStatus ? typeStatus->pmap(name) : nullptr;
   }
   void ack(std::string const& name, Pelko::U32 version) {
      auto slice = aclSliceDir->entryOf<Qos::AclSliceHwStatus>("slice0");
      if (!slice) {
         slice = Qos::AclSliceHwStatus::AclSliceHwStatusIs("slice0");
         aclSliceDir->entryIs("slice0", slice);
      }
      auto entry = slice->pmapTypeIs(Qos::mapQos_)
                       ->pmapIs(Qos::PolicyMapHwStatusKey{Direction::directionInput_, name});
      entry->versionIs(version);
      entry->validIs(true);
   }
   static Qos::ServicePolicyKey inputKey(std::string const& name) {
      return {Qos::mapQos_, Direction::directionInput_, name};
   }
};

TEST_F(ConfigSmPolicyMapTest, StartUpLeavesNoPolicyMapStatusInChange) {
   // An earlier run stopped in the middle of commits.
   for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) status->pmapTypeIs(type);
   auto changed = status->pmapType(Qos::mapQos_)->pmapIs("q");
   changed->versionIs(3);
   changed->cfgChangeIs(true);
   changed->uniqueIdIs(1.0);
   auto copp = status->pmapType(Qos::mapControlPlane_)->pmapIs("copp-system-policy");
   copp->versionIs(2);
   copp->cfgChangeIs(true);
   status->pmapType(Qos::mapPdp_)->pmapIs("gone")->cfgChangeIs(true);
   auto pmap = pmapIs(Qos::mapQos_, "q");
   pmap->sharedIs(true);
   pmap->uniqueIdIs(2.0);
   build();

   EXPECT_FALSE(changed->cfgChange());
   EXPECT_EQ(changed->version(), 4u) << "the changed identity raised the version once";
   EXPECT_TRUE(changed->shared());
   EXPECT_EQ(changed->uniqueId(), Qos::UniqueId(2.0));
   EXPECT_FALSE(pmapStatus(Qos::mapControlPlane_, "copp-system-policy"))
       << "a built-in without configuration goes as any other";
   EXPECT_FALSE(pmapStatus(Qos::mapPdp_, "gone"));
}

// A policy-map status of a map type the QoS ACL configuration lacks: no
// type machine removes it, and the start-up leaves it standing, out of
// change, rather than stopping the agent.
TEST_F(ConfigSmPolicyMapTest, AStatusOfATypeWithoutConfigurationStandsOutOfChange) {
   qosAclConfig->pmapTypeDel(Qos::mapPdp_);
   status->pmapTypeIs(Qos::mapPdp_)->pmapIs("orphan")->cfgChangeIs(true);
   build();
   auto const orphan = pmapStatus(Qos::mapPdp_, "orphan");
   ASSERT_TRUE(orphan);
   EXPECT_FALSE(orphan->cfgChange());
}

TEST_F(ConfigSmPolicyMapTest, TypeMachinesAndTheirStatusesStandAfterStartUp) {
   qosAclConfig->pmapTypeDel(Qos::mapPdp_);
   pmapIs(Qos::mapQos_, "q");
   build();
   // A type machine for each configured type: its policy-maps get their
   // statuses; the type without configuration has only its type status.
   EXPECT_TRUE(pmapStatus(Qos::mapQos_, "q"));
   pmapIs(Qos::mapControlPlane_, "cp");
   EXPECT_TRUE(pmapStatus(Qos::mapControlPlane_, "cp"));
   EXPECT_TRUE(status->pmapType(Qos::mapPdp_));
   EXPECT_EQ(status->pmapType(Qos::mapPdp_)->pmapSize(), 0u) << "no configuration of the type";

   sm->hasNotificationActiveIs(false);
   pmapIs(Qos::mapQos_, "off");
   EXPECT_FALSE(pmapStatus(Qos::mapQos_, "off")) << "switched off with the configuration machine";
   sm->hasNotificationActiveIs(true);
   pmapIs(Qos::mapQos_, "on");
   EXPECT_TRUE(pmapStatus(Qos::mapQos_, "on"));
}

TEST_F(ConfigSmPolicyMapTest, InputServicePolicyOfTheConfigurationQueuesVersions) {
   auto pmap = pmapIs(Qos::mapQos_, "q");
   build();
   pmap->versionIs(1);  // 1: the first commit is never held
   ack("q", 0);
   pmap->versionIs(2);
   EXPECT_EQ(pmapStatus(Qos::mapQos_, "q")->version(), 2u) << "no service policy yet";
   pmap->versionIs(3);

   config->servicePolicyConfigIs(inputKey("q"));
   pmap->versionIs(4);
   EXPECT_EQ(pmapStatus(Qos::mapQos_, "q")->version(), 3u) << "held";
   config->servicePolicyConfigIs({Qos::mapQos_, Direction::directionOutput_, "q"});
   config->servicePolicyConfigDel({Qos::mapQos_, Direction::directionOutput_, "q"});
   EXPECT_EQ(pmapStatus(Qos::mapQos_, "q")->version(), 3u)
       << "an output service policy queues nothing";
   config->servicePolicyConfigDel(inputKey("q"));
   EXPECT_EQ(pmapStatus(Qos::mapQos_, "q")->version(), 4u) << "released once nothing queues it";
}

}  // namespace
}  // namespace ConfigSmTest
