// The ACL aggregator and the QoS ACL merge machine copy their inputs into
// their agent-local outputs.
#include <gtest/gtest.h>

#include <vector>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
#include "platform/Acl/AclEntities.h"

namespace {

using Qos::Agent::QosAclConfigMergeSm;

// Records the attribute ids an entity publishes.
struct Recorder : Pelko::Subscriber {
   explicit Recorder(Kiv::Entity const& e) : Pelko::Subscriber(nullptr, &Recorder::dispatch) {
      e.publisher().subscriberAdd(this, false);
   }
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const*, void const*) {
      static_cast<Recorder*>(s)->ids.push_back(attr);
   }
   std::vector<Pelko::FieldId> ids;
};

Acl::AclVersion version(Pelko::U32 epoch) {
   return Acl::AclVersion{epoch, 0, 0};
}

void aclIs(Acl::Input::Config& input, Acl::AclType type, char const* name, Pelko::U32 epoch) {
   input.configIs(type)->aclIs(name)->currCfgIs(version(epoch));
}

Pelko::U32 epochOf(Acl::Config const& out, Acl::AclType type, char const* name) {
   auto t = out.config(type);
   auto acl = t ? t->acl(name) : nullptr;
   return acl && acl->currCfg() ? acl->currCfg()->version().epoch : 0;
}

struct AclAggregatorTest : testing::Test {
   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("input");
   Pelko::Ptr<Acl::Input::Config> first = Acl::Input::Config::ConfigIs("first");
   Pelko::Ptr<Acl::Input::Config> second = Acl::Input::Config::ConfigIs("second");
   Pelko::Ptr<Acl::Input::Config> cli = Acl::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Acl::Config> out = Acl::Config::ConfigIs("aclConfig");

   AclAggregatorTest() {
      aclIs(*first, Acl::AclType::ip, "shared", 1);
      aclIs(*first, Acl::AclType::ip, "onlyFirst", 2);
      aclIs(*second, Acl::AclType::ip, "shared", 3);
      aclIs(*cli, Acl::AclType::ipv6, "v6", 4);
      dir->entryIs("first", first);
      dir->entryIs("second", second);
   }
   Pelko::Ptr<Acl::AclConfigAggregatorSm> make() {
      return Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(dir, cli, out);
   }
};

TEST_F(AclAggregatorTest, MergesTheDirectoryInOrderAndTheCommandLineLast) {
   auto sm = make();
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 3u) << "the later entry wins";
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "onlyFirst"), 2u);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ipv6, "v6"), 4u);

   aclIs(*cli, Acl::AclType::ip, "shared", 9);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 9u) << "the command line wins";
}

TEST_F(AclAggregatorTest, FollowsEntriesAclsAndTheirCurrentConfiguration) {
   auto sm = make();
   auto const shared = out->config(Acl::AclType::ip)->acl("shared");
   Recorder onShared(*shared);

   second->configIs(Acl::AclType::ip)->aclIs("shared")->currCfgIs(version(5));
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 5u);
   EXPECT_EQ(onShared.ids, std::vector<Pelko::FieldId>{Acl::AclConfig::Attr::currCfg})
       << "a replaced configuration is one change in the output";
   EXPECT_EQ(out->config(Acl::AclType::ip)->acl("shared"), shared) << "updated in place";

   aclIs(*first, Acl::AclType::mac, "added", 6);
   EXPECT_EQ(epochOf(*out, Acl::AclType::mac, "added"), 6u);

   first->configIs(Acl::AclType::ip)->aclDel("onlyFirst");
   EXPECT_FALSE(out->config(Acl::AclType::ip)->acl("onlyFirst"));

   dir->entryDel("second");
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 1u) << "the first entry's ACL shows again";

   dir->entryIs("notAnInput", Qos::Config::ConfigIs("x"));
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "shared"), 1u);
}

TEST_F(AclAggregatorTest, SwitchedOffItCopiesNothingAndCatchesUpWhenOn) {
   auto sm = make();
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(sm->followed(), 0u);
   aclIs(*first, Acl::AclType::ip, "late", 7);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "late"), 0u);
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(epochOf(*out, Acl::AclType::ip, "late"), 7u);
}

TEST_F(AclAggregatorTest, NullInputsGiveAnEmptyOutput) {
   auto sm = Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(nullptr, nullptr, out);
   EXPECT_EQ(out->configSize(), 0u);
   auto none = Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(dir, cli, nullptr);
   EXPECT_TRUE(none->notificationActive());
}

// QoS ACL inputs.
Pelko::Ptr<Qos::ClassMapConfig> cmapIs(Qos::Input::AclConfig& input, Qos::MapType type,
                                       char const* name) {
   return input.cmapTypeIs(type)->cmapIs(name, type);
}

struct QosMergeTest : testing::Test {
   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("zelSdkConfig");
   Pelko::Ptr<Qos::Input::AclConfig> sdk = Qos::Input::AclConfig::AclConfigIs("sdk");
   Pelko::Ptr<Qos::Input::AclConfig> cli = Qos::Input::AclConfig::AclConfigIs("cli");
   Pelko::Ptr<Qos::QosAclConfig> out = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");

   QosMergeTest() { dir->entryIs("sdk", sdk); }
   Pelko::Ptr<QosAclConfigMergeSm> make() {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(dir, cli, out);
   }
   Pelko::Ptr<Qos::ClassMapConfig const> outCmap(Qos::MapType type, char const* name) const {
      auto t = Pelko::Ptr<Qos::QosAclConfig const>(out)->cmapType(type);
      return t ? t->cmap(name) : nullptr;
   }
};

TEST_F(QosMergeTest, OutputAlwaysHoldsTheThreeMapTypes) {
   auto sm = QosAclConfigMergeSm::QosAclConfigMergeSmIs(nullptr, nullptr, out);
   for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
      EXPECT_TRUE(out->cmapType(type)) << static_cast<int>(type);
      EXPECT_TRUE(out->pmapType(type)) << static_cast<int>(type);
   }
   auto full = make();
   cmapIs(*cli, Qos::mapQos_, "c")->versionIs(1);
   cli->cmapTypeDel(Qos::mapQos_);
   EXPECT_TRUE(out->cmapType(Qos::mapQos_));
   EXPECT_FALSE(outCmap(Qos::mapQos_, "c"));
}

TEST_F(QosMergeTest, CopiesClassMapsPolicyMapsPoliciersAndFlagsWithTheCommandLineWinning) {
   auto sdkCmap = cmapIs(*sdk, Qos::mapQos_, "c1");
   sdkCmap->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   sdkCmap->versionIs(2);
   cmapIs(*sdk, Qos::mapQos_, "onlySdk")->versionIs(1);
   auto cliCmap = cmapIs(*cli, Qos::mapQos_, "c1");
   cliCmap->versionIs(7);
   auto match = cliCmap->matchIs(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   match->strValueIs("acl1");
   match->cosValueIs("1-3");
   sdk->pmapTypeIs(Qos::mapControlPlane_)->pmapIs("p", Qos::mapControlPlane_)->versionIs(3);
   auto policer = cli->namedPolicerIs("np");
   policer->cirIs(1000);
   policer->versionInc();
   cli->perIntfCounterIs(true);
   sdk->sviPolicyQosSharingIs(true);

   auto sm = make();
   auto c1 = outCmap(Qos::mapQos_, "c1");
   ASSERT_TRUE(c1);
   EXPECT_EQ(c1->version(), 7u) << "the command line's entry replaces the directory's";
   EXPECT_EQ(c1->matchCondition(), Qos::ClassMapMatchCondition::matchConditionAny_);
   auto outMatch = c1->match(Qos::ClassMapMatchOption::matchIpAccessGroup_);
   ASSERT_TRUE(outMatch);
   EXPECT_EQ(outMatch->strValue(), "acl1");
   ASSERT_TRUE(outMatch->cosValue());
   EXPECT_EQ(outMatch->cosValue()->text(), "1-3");
   EXPECT_TRUE(outCmap(Qos::mapQos_, "onlySdk"));
   auto const pmapType = Pelko::Ptr<Qos::QosAclConfig const>(out)->pmapType(Qos::mapControlPlane_);
   ASSERT_TRUE(pmapType->pmap("p"));
   EXPECT_EQ(pmapType->pmap("p")->version(), 3u);
   auto const outPolicer = Pelko::Ptr<Qos::QosAclConfig const>(out)->namedPolicer("np");
   ASSERT_TRUE(outPolicer);
   EXPECT_EQ(outPolicer->cir(), 1000u);
   EXPECT_EQ(outPolicer->version(), 1u);
   EXPECT_TRUE(out->perIntfCounter());
   EXPECT_FALSE(out->sviPolicyQosSharing()) << "the flags are the command line's";
}

TEST_F(QosMergeTest, AnEntryIsCopiedAtItsMarkerWithTheDataWrittenFirst) {
   auto cmap = cmapIs(*cli, Qos::mapQos_, "c");
   cmap->versionIs(1);
   auto sm = make();
   auto const outEntry = outCmap(Qos::mapQos_, "c");
   Recorder onEntry(*outEntry);

   cmap->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   cmap->isDisabledIs(true);
   EXPECT_TRUE(onEntry.ids.empty()) << "data without its marker is not copied yet";
   cmap->versionIs(2);
   EXPECT_EQ(onEntry.ids, (std::vector<Pelko::FieldId>{Qos::ClassMapConfig::Attr::isDisabled,
                                                       Qos::ClassMapConfig::Attr::matchCondition,
                                                       Qos::ClassMapConfig::Attr::version}));
   EXPECT_EQ(outEntry->version(), 2u);
   EXPECT_TRUE(outEntry->isDisabled());

   // "pir" is written before "paramChangeVersion" although it sorts after.
   auto policer = sdk->namedPolicerIs("np");
   policer->versionInc();
   auto const outPolicer = Pelko::Ptr<Qos::QosAclConfig const>(out)->namedPolicer("np");
   ASSERT_TRUE(outPolicer);
   Recorder onPolicer(*outPolicer);
   policer->pirIs(5);
   policer->paramChangeVersionInc();
   EXPECT_EQ(onPolicer.ids,
             (std::vector<Pelko::FieldId>{Qos::NamedPolicerConfig::Attr::pir,
                                          Qos::NamedPolicerConfig::Attr::paramChangeVersion}));
   EXPECT_EQ(outPolicer->pir(), 5u);
}

TEST_F(QosMergeTest, UnchangedInputsRepublishNothing) {
   cmapIs(*cli, Qos::mapQos_, "c")->versionIs(1);
   cli->perIntfCounterIs(true);
   auto sm = make();
   Recorder onOut(*out);
   Recorder onType(*out->cmapType(Qos::mapQos_));
   Recorder onEntry(*outCmap(Qos::mapQos_, "c"));
   cli->perIntfCounterIs(true);
   sm->handleInputChange();
   EXPECT_TRUE(onOut.ids.empty());
   EXPECT_TRUE(onType.ids.empty());
   EXPECT_TRUE(onEntry.ids.empty());

   cli->enablePolicerDropCounterIs(true);
   EXPECT_EQ(onOut.ids,
             std::vector<Pelko::FieldId>{Qos::QosAclConfig::Attr::enablePolicerDropCounter});
}

TEST_F(QosMergeTest, RemovedEntriesAndShrunkenSetsReachTheOutput) {
   auto cmap = cmapIs(*sdk, Qos::mapQos_, "c");
   auto inner = cmap->matchIs(Qos::ClassMapMatchOption::matchL2Params_)->innerVlanValueIs();
   inner->innerVlanCollIs(Qos::VlanRange{10, 20});
   inner->innerVlanCollIs(Qos::VlanRange{30, 30});
   cmap->versionIs(1);
   auto sm = make();
   auto outInner = [&] {
      return outCmap(Qos::mapQos_, "c")
          ->match(Qos::ClassMapMatchOption::matchL2Params_)
          ->innerVlanValue();
   };
   ASSERT_TRUE(outInner());
   EXPECT_EQ(outInner()->innerVlanCollSize(), 2u);

   inner->innerVlanCollDel(Qos::VlanRange{10, 20});
   cmap->versionIs(2);
   ASSERT_TRUE(outInner());
   EXPECT_EQ(outInner()->innerVlanCollSize(), 1u);
   EXPECT_TRUE(outInner()->innerVlanColl(Qos::VlanRange{30, 30}));

   sdk->cmapTypeIs(Qos::mapQos_)->cmapDel("c");
   EXPECT_FALSE(outCmap(Qos::mapQos_, "c"));
}

}  // namespace
