// The root's child factories, removers and tear-down.
#include <gtest/gtest.h>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Agent/Root.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"

namespace {

using Qos::Agent::Root;

// A root with the entities its present children read; the rest null.
struct RootTest : testing::Test {
   Pelko::Ptr<Kiv::Dir> aclDir = Kiv::Dir::DirIs("zelSdkConfig");
   Pelko::Ptr<Qos::Input::AclConfig> aclCli = Qos::Input::AclConfig::AclConfigIs("cli");
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> timestamp =
       PtpTimeSync::TimestampFeatureConfig::TimestampFeatureConfigIs("Qos");
   // Declared after the entities because members are initialized in declaration order and this
   // initializer reads them. Arguments not named here stay null, which the tests below rely on for
   // config and intfToLagMap.
   Pelko::Ptr<Root> root = Qos::Agent::rootFactory("qosRoot", {.inputAclConfigDir = aclDir,
                                                               .inputCliAclConfig = aclCli,
                                                               .qosAclConfig = qosAclConfig,
                                                               .status = status,
                                                               .timestampConfig = timestamp});
};

TEST_F(RootTest, ConstructionStoresTheArgumentsAndBuildsNoChild) {
   EXPECT_EQ(root->name(), "qosRoot");
   EXPECT_EQ(root->inputAclConfigDir(), aclDir);
   EXPECT_EQ(root->status(), status);
   EXPECT_EQ(root->timestampConfig(), timestamp);
   EXPECT_FALSE(root->config());
   EXPECT_FALSE(root->intfToLagMap());
   EXPECT_FALSE(root->qosAclConfigMergeSm());
   EXPECT_FALSE(root->qosTimestampConfigSm());
   EXPECT_EQ(status->publisher().subscribers(), 0u) << "the root itself follows nothing";
}

// Walks a child through its life: the first Is call builds it, later ones return the same object,
// Del switches it off, empties the slot and returns it, and a further Is call builds a fresh one.
TEST_F(RootTest, FactoriesKeepTheirChildAndRemoversHandItOver) {
   auto const merge = root->qosAclConfigMergeSmIs();
   auto const stamp = root->qosTimestampConfigSmIs();
   ASSERT_TRUE(merge);
   ASSERT_TRUE(stamp);
   EXPECT_EQ(merge->qosAclConfig(), qosAclConfig);
   EXPECT_EQ(merge->inputCliAclConfig(), aclCli);
   EXPECT_EQ(stamp->qosStatus(), status);
   EXPECT_EQ(root->qosAclConfigMergeSmIs(), merge);
   EXPECT_EQ(root->qosTimestampConfigSmIs(), stamp);
   // Two calls for the time-stamp child leave one subscriber, so the second call built nothing
   // that also listens. The merge child adds no subscription to the status.
   EXPECT_EQ(status->publisher().subscribers(), 1u) << "made once";

   // The local stamp keeps the removed child alive, so its state can still be examined after the
   // root has let go of it.
   EXPECT_EQ(root->qosTimestampConfigSmDel(), stamp);
   EXPECT_FALSE(stamp->notificationActive());
   EXPECT_FALSE(stamp->subscribed());
   EXPECT_FALSE(root->qosTimestampConfigSm());
   EXPECT_FALSE(root->qosTimestampConfigSmDel()) << "nothing left to remove";
   auto const again = root->qosTimestampConfigSmIs();
   // The old child is still held, so the new one cannot reuse its address and the comparison is
   // meaningful.
   EXPECT_NE(again, stamp);
   EXPECT_TRUE(again->notificationActive());

   EXPECT_EQ(root->qosAclConfigMergeSmDel(), merge);
   EXPECT_FALSE(merge->notificationActive());
   EXPECT_EQ(merge->followed(), 0u);
}

TEST_F(RootTest, InputSelectorIsMadeOnceAndSwitchedOffWhenRemoved) {
   auto const selector = root->inputSelectorSmIs();
   // The fixture passes no input entities for the selector, so its factory has to cope with nulls
   // and still return an active machine.
   ASSERT_TRUE(selector) << "made with the root's null inputs";
   EXPECT_TRUE(selector->notificationActive());
   EXPECT_EQ(root->inputSelectorSmIs(), selector);
   EXPECT_EQ(root->inputSelectorSmDel(), selector);
   EXPECT_FALSE(selector->notificationActive());
   EXPECT_FALSE(root->inputSelectorSm());
   EXPECT_FALSE(root->inputSelectorSmDel());
}

TEST_F(RootTest, DestructionSwitchesTheRemainingChildrenOff) {
   auto const merge = root->qosAclConfigMergeSmIs();
   auto const stamp = root->qosTimestampConfigSmIs();
   // Sets a threshold so that the time-stamp child is demonstrably at work before the root goes;
   // the assertion below confirms it.
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 7});
   ASSERT_TRUE(timestamp->featureEnabled());
   // The fixture's pointer is dropped while merge and stamp are still held here. The children
   // therefore outlive the root, and finding them inactive shows that the root switched them off,
   // not that their own destruction did.
   root.reset();
   EXPECT_FALSE(merge->notificationActive());
   EXPECT_EQ(merge->followed(), 0u);
   EXPECT_FALSE(stamp->notificationActive());
   EXPECT_EQ(status->publisher().subscribers(), 0u);
}

TEST_F(RootTest, RootOfNullEntitiesBuildsItsChildrenWithTheNulls) {
   // Empty braces leave every argument null. Children are still built, and each must check its
   // entities before use: the time-stamp child answers false instead of reading a threshold from a
   // null status.
   auto const bare = Root::RootIs("bare", {});
   auto const merge = bare->qosAclConfigMergeSmIs();
   auto const stamp = bare->qosTimestampConfigSmIs();
   ASSERT_TRUE(merge);
   ASSERT_TRUE(stamp);
   EXPECT_FALSE(merge->qosAclConfig());
   EXPECT_FALSE(stamp->isFeatureEnabled()) << "no status, no threshold";
}

}  // namespace
