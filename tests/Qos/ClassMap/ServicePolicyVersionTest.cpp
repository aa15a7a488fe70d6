// A service policy's status lifecycle and versions: created once its
// policy-map has a status, raised on every change it depends on, committed
// 0.5 s after the last raise, and the yellow drop-precedence listing.
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/ClassMap/ServicePolicyStatusTest.h"

namespace SpStatusTest {
namespace {

class ServicePolicyVersionTest : public Fixture {
protected:
   ServicePolicyVersionTest() {
      attach(key, {"Ethernet1"});
      pmapStatusIs(1, "pm", {"Ethernet1"});
   }
   ~ServicePolicyVersionTest() override { sm.reset(); }
   Pelko::Ptr<Qos::PolicyMapConfig> pmapConfigIs(std::string const& name) {
      return qosAclConfig->pmapTypeIs(Qos::MapType::mapQos_)->pmapIs(name, Qos::MapType::mapQos_);
   }
   static void dropPrecedenceIs(Pelko::Ptr<Qos::ClassAction> const& action, Pelko::U32 value) {
      action->policyActionIs(Qos::ActionType::actionSetDropPrecedence_)->valueIs(value);
   }
   bool yellow() const { return status->servicePolicyDP1Status(key); }

   Qos::ServicePolicyKey const key = spKey(1, 0, "pm");
   FakeCounterPoll poller;
};

TEST_F(ServicePolicyVersionTest, TheStatusWaitsForThePolicyMapStatusAndItsCommit) {
   qosAclConfig->pmapType(Qos::MapType::mapQos_)->pmapDel("pm");
   status->pmapType(Qos::MapType::mapQos_)->pmapDel("pm");
   build();
   EXPECT_EQ(pairs(key), std::nullopt);
   // The policy-map comes: its status alone does not make the service
   // policy's; its first commit does.
   qosAclConfig->pmapType(Qos::MapType::mapQos_)->pmapIs("pm", Qos::MapType::mapQos_);
   run();
   EXPECT_TRUE(status->pmapType(Qos::MapType::mapQos_)->pmap("pm"));
   EXPECT_EQ(pairs(key), std::nullopt);
   commitPmap(1, "pm");
   EXPECT_EQ(pairs(key), StringSet{"Ethernet1"});
   EXPECT_EQ(inputVersion(key), 0u);
   // Each later commit raises the input version once.
   commitPmap(1, "pm");
   commitPmap(1, "pm");
   EXPECT_EQ(inputVersion(key), 2u);
}

TEST_F(ServicePolicyVersionTest, RaisesCloserThanTheDebounceCommitOnce) {
   buildAlone();
   auto const sp = machine(key);
   EXPECT_EQ(sp->timeMin(), Pelko::infinity());
   sp->incrementInputVersion(1);
   loop().advance(0.2);
   sp->incrementInputVersion(1);
   loop().advance(0.2);
   sp->incrementInputVersion(5);
   EXPECT_EQ(inputVersion(key), 7u);
   loop().advance(0.45);
   EXPECT_EQ(version(key), 0u);
   loop().advance(0.1);
   EXPECT_EQ(version(key), 1u);
   EXPECT_EQ(sp->timeMin(), Pelko::infinity());
   loop().advance(5);
   EXPECT_EQ(version(key), 1u);
}

TEST_F(ServicePolicyVersionTest, WithTheBypassEveryRaiseCommitsAtOnce) {
   hwStatus->servicePolicyDebounceBypassIs(true);
   build();
   commitPmap(1, "pm");
   commitPmap(1, "pm");
   EXPECT_EQ(inputVersion(key), 2u);
   EXPECT_EQ(version(key), 2u);
   EXPECT_EQ(loop().timers(), 0u) << "no commit waits";
}

// The timer is idle once it has fired, also when the status went before;
// firing then lists nothing a fresh start on the same inputs would not.
TEST_F(ServicePolicyVersionTest, TheTimerFiringAfterTheStatusWentCommitsNothing) {
   auto action = pmapConfigIs("pm")->classActionIs("c1");
   dropPrecedenceIs(action, 1);
   build();
   EXPECT_TRUE(yellow());
   commitPmap(1, "pm");
   detach(key, "Ethernet1");
   run();
   EXPECT_EQ(pairs(key), std::nullopt);
   EXPECT_FALSE(yellow());
   loop().advance(1);
   EXPECT_FALSE(yellow());
   EXPECT_EQ(loop().timers(), 0u) << "the timer is idle";
   auto const edited = snapshot();
   sm.reset();
   status->servicePolicyStatusDelAll();
   status->servicePolicyDP1StatusDelAll();
   build();
   EXPECT_EQ(snapshot(), edited) << "a fresh start on the final inputs";
}

TEST_F(ServicePolicyVersionTest, AStartUpRaiseIsNotCommittedByTheTimer) {
   build();
   sm.reset();
   status->pmapType(Qos::MapType::mapQos_)->pmap("pm")->cfgChangeIs(true);
   // The machine's own construction raises once and disarms; the
   // reconciliation raises again and keeps the timer.
   build();
   EXPECT_EQ(inputVersion(key), 2u);
   EXPECT_EQ(version(key), 0u);
   loop().advance(0.5);
   EXPECT_EQ(version(key), 1u);
}

TEST_F(ServicePolicyVersionTest, ASwitchedOffMachineDoesNotFire) {
   buildAlone();
   machine(key)->incrementInputVersion(1);
   alone->notificationActiveIs(false);
   loop().advance(1);
   EXPECT_EQ(version(key), 0u);
   alone->notificationActiveIs(true);
}

// The policy-map status going takes the service policy's status and with
// it the yellow listing.
TEST_F(ServicePolicyVersionTest, APolicyMapStatusGoneTakesTheYellowListing) {
   dropPrecedenceIs(pmapConfigIs("pm")->classActionIs("c1"), 1);
   buildAlone();
   EXPECT_TRUE(yellow());
   status->pmapType(Qos::MapType::mapQos_)->pmapDel("pm");
   machine(key)->updateServicePolicyVersion();
   EXPECT_EQ(pairs(key), std::nullopt);
   EXPECT_FALSE(yellow());
   machine(key)->doVersionUpdate();
   EXPECT_FALSE(yellow());
}

// A machine whose entry went while it was switched off, or whose status is
// gone, takes the calls of its neighbours as no change.
TEST_F(ServicePolicyVersionTest, AbsentEntryAndStatusAreNoChange) {
   buildAlone();
   auto const sp = machine(key);
   alone->notificationActiveIs(false);
   config->servicePolicyConfigDel(key);
   sp->handleIntf(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(pairs(key), std::nullopt);
   sp->updateServicePolicyVersion();
   sp->incrementInputVersion(1);
   sp->delIntf(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   sp->addIntf(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   EXPECT_EQ(pairs(key), std::nullopt);
   EXPECT_EQ(sp->timeMin(), Pelko::infinity());
   alone->notificationActiveIs(true);
   run();
}

struct ServicePolicyYellowCase {
   char const* name;
   int classValue;    // 0: no drop-precedence action
   int defaultValue;  // 0: no class-default action
   bool listed;
   friend void PrintTo(ServicePolicyYellowCase const& c, std::ostream* os) { *os << c.name; }
};

class ServicePolicyYellowTest : public ServicePolicyVersionTest,
                                public testing::WithParamInterface<ServicePolicyYellowCase> {};

TEST_P(ServicePolicyYellowTest, AQosPolicyThatMarksYellowIsListedWhileItHasAStatus) {
   auto const& c = GetParam();
   auto const pmap = pmapConfigIs("pm");
   auto const action = pmap->classActionIs("c1");
   if (c.classValue) dropPrecedenceIs(action, c.classValue);
   if (c.defaultValue)
      dropPrecedenceIs(pmap->classActionDefaultIs("class-default"), c.defaultValue);
   buildAlone();
   EXPECT_EQ(yellow(), c.listed);
   // Re-evaluated on the policy-map machines' request, from the
   // configuration as it stands.
   dropPrecedenceIs(action, 1);
   machine(key)->updateServicePolicyDP1Status(false);
   EXPECT_TRUE(yellow());
   action->policyActionDel(Qos::ActionType::actionSetDropPrecedence_);
   machine(key)->updateServicePolicyDP1Status(false);
   EXPECT_EQ(yellow(), c.defaultValue == 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ServicePolicyYellowTest,
                         testing::Values(ServicePolicyYellowCase{"ClassYellow", 1, 0, true},
                                         ServicePolicyYellowCase{"ClassRed", 2, 0, false},
                                         ServicePolicyYellowCase{"DefaultYellow", 2, 1, true},
                                         ServicePolicyYellowCase{"None", 0, 0, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// The policy-map machine mirrors a drop-precedence edit and has its service
// policies decide again, without waiting for a commit.
TEST_F(ServicePolicyVersionTest, APolicyMapsDropPrecedenceEditReachesTheYellowListing) {
   auto const action = pmapConfigIs("pm")->classActionIs("c1");
   build();
   EXPECT_FALSE(yellow());
   dropPrecedenceIs(action, 1);
   run();
   EXPECT_TRUE(yellow());
   dropPrecedenceIs(action, 0);
   run();
   EXPECT_FALSE(yellow());
   dropPrecedenceIs(action, 1);
   run();
   action->policyActionDel(Qos::ActionType::actionSetDropPrecedence_);
   run();
   EXPECT_FALSE(yellow());
}

TEST_F(ServicePolicyVersionTest, OnlyQosPoliciesAreListed) {
   auto const cp = spKey(0, 0, "pm");
   attach(cp, {"Ethernet1"});
   pmapStatusIs(0, "pm");
   auto const config0 = qosAclConfig->pmapTypeIs(Qos::MapType::mapControlPlane_)
                            ->pmapIs("pm", Qos::MapType::mapControlPlane_);
   dropPrecedenceIs(config0->classActionIs("c1"), 1);
   buildAlone();
   machine(cp)->updateServicePolicyDP1Status(false);
   EXPECT_FALSE(status->servicePolicyDP1Status(cp));
}

TEST_F(ServicePolicyVersionTest, EveryClearRequestClearsThePolicyMapsCounters) {
   buildWith(poller);
   auto const sp = config->servicePolicyConfig(key);
   sp->clearCountersTimeIs(3.0);
   sp->clearCountersTimeIs(3.0);
   run();
   EXPECT_EQ(poller.clears, (Strings{"1:pm", "1:pm"}));
   // Without a poller the request is dropped.
   poller.handle.is(nullptr);
   sp->clearCountersTimeIs(4.0);
   run();
   EXPECT_EQ(poller.clears.size(), 2u);
}

TEST_F(ServicePolicyVersionTest, ARemovedEntryTakesItsStatusAndCounters) {
   auto action = pmapConfigIs("pm")->classActionIs("c1");
   dropPrecedenceIs(action, 1);
   buildAlone(&poller);
   EXPECT_TRUE(yellow());
   config->servicePolicyConfigDel(key);
   run();
   EXPECT_EQ(pairs(key), std::nullopt);
   EXPECT_EQ(counterNames(1, "pm"), StringSet{});
   EXPECT_EQ(poller.clears, Strings{"1:pm"});
   EXPECT_FALSE(yellow());
   EXPECT_FALSE(machine(key));
}

TEST_F(ServicePolicyVersionTest, AControlPlanePolicyNeedsInterfacesOnlyWhenTheHardwareSaysSo) {
   auto const cp = spKey(0, 0, "copp");
   attach(cp, {});
   pmapStatusIs(0, "copp");
   build();
   EXPECT_EQ(pairs(cp), StringSet{});
   sm.reset();
   aclHwStatus->cpServicePolicyPerIntfIs(true);
   build();
   EXPECT_EQ(pairs(cp), std::nullopt);
}

// A status made for a LAG without members gets nothing from the walk, and
// goes again as it would once its last interface left, saying why.
TEST_F(ServicePolicyVersionTest, AStatusTheWalkAddsNothingToGoesWithItsReason) {
   auto const cp = spKey(0, 0, "copp");
   attach(cp, {"Port-Channel1"});
   pmapStatusIs(0, "copp");
   aclHwStatus->cpServicePolicyPerIntfIs(true);
   Trace::CaptureSink const capture("QosSm/8");
   build();
   EXPECT_EQ(pairs(cp), std::nullopt);
   bool found = false;
   for (auto const& text : capture.texts("QosSm"))
      found |= text.ends_with("createServicePolicyStatus - no intf present in status");
   EXPECT_TRUE(found);
}

class ServicePolicyCfgChangeTest : public ServicePolicyVersionTest {
protected:
   ServicePolicyCfgChangeTest() {
      auto cmapStatus =
          status->cmapTypeIs(Qos::MapType::mapQos_)->cmapIs("c1", Qos::MapType::mapQos_);
      cmapStatus->uniqueIdIs(1.0);
      // What the class-map machine of c1, which names no ACL, reports.
      cmapStatus->aclVersionIs(0);
      qosAclConfig->cmapTypeIs(Qos::MapType::mapQos_)
          ->cmapIs("c1", Qos::MapType::mapQos_)
          ->uniqueIdIs(1.0);
   }
};

TEST_F(ServicePolicyCfgChangeTest, AClassMapBehindItsConfigurationOrAclRaisesTheInputVersion) {
   FakeAclVersions acl;
   acl.versions["c1"] = 0;
   buildAlone().classMapAclVersionsIs(&acl);
   auto const sp = machine(key);
   EXPECT_FALSE(sp->pmapCmapCfgChange());
   acl.versions["c1"] = 5;
   EXPECT_TRUE(sp->pmapCmapCfgChange());
   acl.versions["c1"] = 0;
   qosAclConfig->cmapType(Qos::MapType::mapQos_)->cmap("c1")->uniqueIdIs(2.0);
   EXPECT_TRUE(sp->pmapCmapCfgChange());
   sp->updateServicePolicyVersion();
   EXPECT_EQ(inputVersion(key), 1u);
   alone->services().classMapAclVersionsIs(nullptr);
}

// Through the class-map machines themselves: an ACL that changed while the
// agent was away raises the input version once at start-up, and only then
// does the class-map status take the ACL's version.
TEST_F(ServicePolicyCfgChangeTest, AnAclChangedWhileAwayRaisesTheInputVersionOnceAtStartUp) {
   qosAclConfig->cmapType(Qos::MapType::mapQos_)
       ->cmap("c1")
       ->matchIs(Qos::ClassMapMatchOption::matchIpAccessGroup_)
       ->strValueIs("a");
   aclConfig->configIs(Acl::AclType::ip)->aclIs("a")->currCfgIs({2, 0, 0});
   build();
   EXPECT_EQ(inputVersion(key), 1u);
   auto const cmapStatus = status->cmapType(Qos::MapType::mapQos_)->cmap("c1");
   EXPECT_EQ(cmapStatus->aclVersion(), Pelko::U64(2) << 32);
   sm.reset();
   build();
   EXPECT_EQ(inputVersion(key), 1u) << "a restart on the stamped status raises nothing";
}

TEST_F(ServicePolicyCfgChangeTest, ANamedPolicerWithANewIdentityRaisesThePolicyMapVersion) {
   auto const action = pmapConfigIs("pm")->classActionIs("c1");
   auto const policer = action->policerIs(InterfacePolicing::PolicerType::defaultPolicer_);
   policer->namedIs(true);
   policer->policerNameIs(InterfacePolicing::PolicerName("shared1"));
   qosAclConfig->namedPolicerIs("shared1")->uniqueIdIs(7.0);
   status->namedPolicerIs("shared1")->uniqueIdIs(7.0);
   buildAlone();
   auto const sp = machine(key);
   auto const pmap = status->pmapType(Qos::MapType::mapQos_)->pmap("pm");
   EXPECT_FALSE(sp->pmapNamedPolicerCfgChange());
   status->namedPolicer("shared1")->uniqueIdIs(6.0);
   EXPECT_TRUE(sp->pmapNamedPolicerCfgChange());
   EXPECT_TRUE(sp->pmapNamedPolicerCfgChange());
   EXPECT_EQ(pmap->version(), 2u);
   policer->namedIs(false);
   EXPECT_FALSE(sp->pmapNamedPolicerCfgChange());
}

// The start-up stamps the named policer's status with its configured
// identity once it has been compared: the next start finds nothing new.
TEST_F(ServicePolicyCfgChangeTest, AStaleNamedPolicerIdentityRaisesAtTheFirstStartOnly) {
   auto const policer = pmapConfigIs("pm")->classActionIs("c1")->policerIs(
       InterfacePolicing::PolicerType::defaultPolicer_);
   policer->namedIs(true);
   policer->policerNameIs(InterfacePolicing::PolicerName("shared1"));
   qosAclConfig->namedPolicerIs("shared1")->uniqueIdIs(7.0);
   status->namedPolicerIs("shared1")->uniqueIdIs(6.0);
   status->namedPolicerIs("unconfigured")->uniqueIdIs(3.0);
   status->servicePolicyStatusIs(key)->intfIdsIs(
       Qos::IntfPairKey(Plexa::IntfId("Ethernet1"), Plexa::IntfId()), true);
   auto const pmap = status->pmapType(Qos::MapType::mapQos_)->pmap("pm");
   Pelko::U32 const before = pmap->version();
   build();
   // Once by the machine's own start, once more by the reconciliation.
   EXPECT_EQ(inputVersion(key), 2u);
   EXPECT_EQ(pmap->version(), before + 2);
   EXPECT_EQ(status->namedPolicer("shared1")->uniqueId(), Qos::UniqueId(7.0));
   EXPECT_FALSE(status->namedPolicer("unconfigured"))
       << "the named-policer machine's start-up removes a status without configuration";
   for (int restart = 0; restart < 2; ++restart) {
      sm.reset();
      build();
      EXPECT_EQ(inputVersion(key), 2u) << "restart " << restart;
      EXPECT_EQ(pmap->version(), before + 2) << "restart " << restart;
   }
}

}  // namespace
}  // namespace SpStatusTest
