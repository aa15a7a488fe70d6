// The policy-map type machines: one status entry and one machine per
// configured policy-map, start-up reconciliation of the status an earlier
// run left, and the built-in policy-maps.
#include <map>
#include <string>

#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assert.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {
namespace {

// Checks that the machine of a map type keeps status entries and policy-map machines in step with
// the configuration. What a test writes before build() is found at start-up; what it writes
// afterwards arrives as a notification, so the place of build() decides which path is tested.
// Configuration and status outlive the type machines, so a test can drop the machines and build
// again over the same entries. Versions show the outcome: a fresh status starts at 0, or at 1 for
// default-pdp-policy, and rises by one for an identity it lacks and by one for a commit.
class PolicyMapTypeTest : public Fixture {};

TEST_F(PolicyMapTypeTest, StartUpReconcilesTheStatusAnEarlierRunLeft) {
   // Left by an earlier run: a stale policy-map, the two built-ins without
   // configuration, one whose identity changed and one unchanged.
   auto const statusOfQos = status->pmapType(Qos::mapQos_);
   // No configuration is made for this name, nor for the two built-ins below, so start-up must
   // remove all three statuses whatever version they carry.
   statusOfQos->pmapIs("stale")->versionIs(4);
   status->pmapType(Qos::mapControlPlane_)->pmapIs("copp-system-policy")->versionIs(3);
   status->pmapType(Qos::mapPdp_)->pmapIs("default-pdp-policy")->versionIs(7);
   // The status has identity 1.0 and the configuration below has 1.5, so start-up marks a change
   // and raises version 4 to 5. The pair for "same" agrees on 2.0 and must come through untouched
   // at 9.
   auto changed = statusOfQos->pmapIs("changed");
   changed->versionIs(4);
   changed->uniqueIdIs(1.0);
   auto same = statusOfQos->pmapIs("same");
   same->versionIs(9);
   same->uniqueIdIs(2.0);
   configIs(Qos::mapQos_, "changed")->uniqueIdIs(1.5);
   configIs(Qos::mapQos_, "same")->uniqueIdIs(2.0);
   configIs(Qos::mapQos_, "new")->uniqueIdIs(3.0);
   build();

   EXPECT_FALSE(statusOf(Qos::mapQos_, "stale"));
   EXPECT_FALSE(statusOf(Qos::mapControlPlane_, "copp-system-policy"))
       << "a built-in name stands without configuration no more than another";
   EXPECT_FALSE(statusOf(Qos::mapPdp_, "default-pdp-policy"));
   EXPECT_FALSE(sm(Qos::mapControlPlane_, "copp-system-policy"));
   EXPECT_TRUE(changed->cfgChange());
   EXPECT_EQ(changed->version(), 5u);
   EXPECT_EQ(changed->uniqueId(), Qos::UniqueId(1.0)) << "the identity waits for the next commit";
   EXPECT_FALSE(same->cfgChange());
   EXPECT_EQ(same->version(), 9u);
   ASSERT_TRUE(statusOf(Qos::mapQos_, "new"));
   EXPECT_TRUE(statusOf(Qos::mapQos_, "new")->cfgChange());
   // No commit has run: the fresh status starts at 0 and is raised once, because it lacks the
   // identity 3.0 that the configuration has.
   EXPECT_EQ(versionOf(Qos::mapQos_, "new"), 1u);
   EXPECT_EQ(typeSm(Qos::mapQos_).pmapConfigSmSize(), 3u);
}

TEST_F(PolicyMapTypeTest, StartUpReplayWritesSharingCountersAndThePdpVersion) {
   configIs(Qos::mapControlPlane_, "copp-system-policy");
   configIs(Qos::mapQos_, "q")->sharedIs(true);
   configIs(Qos::mapPdp_, "default-pdp-policy");
   configIs(Qos::mapPdp_, "other-pdp");
   build();

   struct Expected {
      Qos::MapType type;
      char const* name;
      std::vector<Qos::CounterKey> keys;
   };
   using Qos::Direction;
   // A counter key pairs a class name with a direction. The control-plane policy-map counts its
   // own default class on input only, while the QoS and PDP ones count class-default both ways.
   Expected const expected[] = {
       {Qos::mapControlPlane_,
        "copp-system-policy",
        {{"copp-system-default", Direction::directionInput_}}},
       {Qos::mapQos_,
        "q",
        {{"class-default", Direction::directionInput_},
         {"class-default", Direction::directionOutput_}}},
       {Qos::mapPdp_,
        "other-pdp",
        {{"class-default", Direction::directionInput_},
         {"class-default", Direction::directionOutput_}}},
   };
   for (auto const& e : expected) {
      auto const s = statusOf(e.type, e.name);
      ASSERT_TRUE(s) << e.name;
      EXPECT_EQ(s->cmapCountersSize(), e.keys.size()) << e.name;
      for (auto const& key : e.keys) EXPECT_TRUE(s->cmapCounters(key)) << e.name;
   }
   EXPECT_TRUE(statusOf(Qos::mapQos_, "q")->shared());
   EXPECT_EQ(versionOf(Qos::mapPdp_, "default-pdp-policy"), 1u);
   EXPECT_EQ(versionOf(Qos::mapPdp_, "other-pdp"), 0u);
   EXPECT_TRUE(typeSm(Qos::mapQos_).pcnManager());
   EXPECT_FALSE(typeSm(Qos::mapControlPlane_).pcnManager());
   EXPECT_FALSE(typeSm(Qos::mapPdp_).pcnManager());
}

// The built-in PDP policy-map starts at version 1, but a restart does not
// take back a version that the hardware may have programmed: no version
// of a policy-map status goes down at a start.
TEST_F(PolicyMapTypeTest, ARestartKeepsEveryVersionAnEarlierRunCommitted) {
   auto const pdp = configIs(Qos::mapPdp_, "default-pdp-policy");
   pdp->uniqueIdIs(4.0);
   auto const other = configIs(Qos::mapPdp_, "other-pdp");
   other->uniqueIdIs(5.0);
   build();
   EXPECT_EQ(versionOf(Qos::mapPdp_, "default-pdp-policy"), 2u)
       << "1 from the replay, raised for the identity the status lacked";
   // Raises 2 to 3 and brings the identity into the status, so the restarts below find no
   // difference that would raise the version again.
   commit(*pdp);
   commit(*other);
   Pelko::U32 const pdpVersion = versionOf(Qos::mapPdp_, "default-pdp-policy");
   Pelko::U32 const otherVersion = versionOf(Qos::mapPdp_, "other-pdp");
   ASSERT_EQ(pdpVersion, 3u);
   for (int restart = 0; restart < 2; ++restart) {
      // Dropping the type machines while status and configuration stay stands for the restart. The
      // second round begins with what the first one left, so a step taken at every start would
      // show.
      typeSms.clear();
      build();
      EXPECT_EQ(versionOf(Qos::mapPdp_, "default-pdp-policy"), pdpVersion) << restart;
      EXPECT_EQ(versionOf(Qos::mapPdp_, "other-pdp"), otherVersion) << restart;
   }
}

TEST_F(PolicyMapTypeTest, PolicyMapsComeAndGoWithTheirStatus) {
   build();
   auto config = configIs(Qos::mapQos_, "q");
   // Held until the end of the test, so the machine made later cannot get the same address and the
   // inequality below proves a new object.
   auto first = sm(Qos::mapQos_, "q");
   ASSERT_TRUE(first);
   ASSERT_TRUE(statusOf(Qos::mapQos_, "q"));
   configIs(Qos::mapQos_, "q");
   EXPECT_EQ(sm(Qos::mapQos_, "q"), first) << "a notification for a present name keeps it";

   // Leaves just the calls that the removal causes; the comparison below is exact, so a second
   // rebuild would fail it.
   host.calls.clear();
   configDel(Qos::mapQos_, "q");
   EXPECT_FALSE(sm(Qos::mapQos_, "q"));
   EXPECT_FALSE(statusOf(Qos::mapQos_, "q"));
   EXPECT_EQ(host.calls, std::vector<std::string>{"servicePolicies mapQos_ q"})
       << "the service policies rebuild without the policy-map";

   configIs(Qos::mapQos_, "q");
   EXPECT_NE(sm(Qos::mapQos_, "q"), first);
   ASSERT_TRUE(statusOf(Qos::mapQos_, "q"));
   EXPECT_EQ(versionOf(Qos::mapQos_, "q"), 0u);
}

// The status is written by everything: the policy-maps of a type hear it
// through their type machine's one subscription, however many there are,
// and a named policer is followed once for all of them.
TEST_F(PolicyMapTypeTest, ThePolicyMapsOfATypeHearTheStatusThroughOneSubscription) {
   // Gives a policy-map one class whose policer refers to np by name. The named policer itself
   // enters the status only later, which is why no follower is expected at first.
   auto usesNp = [&](char const* name) {
      auto p = configIs(Qos::mapQos_, name)
                   ->classActionIs("c1")
                   ->policerIs(InterfacePolicing::PolicerType::defaultPolicer_);
      p->policerNameIs("np");
      p->namedIs(true);
   };
   usesNp("p1");
   build();
   auto const withOne = status->publisher().subscribers();
   for (auto const* name : {"p2", "p3", "p4"}) usesNp(name);
   EXPECT_EQ(typeSm(Qos::mapQos_).namedPolicerFollowerSize(), 0u);
   EXPECT_EQ(status->publisher().subscribers(), withOne);
   // What they hear of it still reaches each of them.
   auto np = status->namedPolicerIs("np");
   EXPECT_EQ(typeSm(Qos::mapQos_).namedPolicerFollowerSize(), 1u);
   EXPECT_EQ(np->publisher().subscribers(), 3u) << "one follower per map type";
   // Switches off the machine of one policy-map, not the type machine, so the loss of np must pass
   // p2 by while the other three are told.
   sm(Qos::mapQos_, "p2")->hasNotificationActiveIs(false);
   std::map<std::string, Pelko::U32> before;
   // Read after np appeared, so whatever its creation did to the versions is left out and the
   // removal alone accounts for the single step below.
   for (auto const* name : {"p1", "p2", "p3", "p4"}) before[name] = versionOf(Qos::mapQos_, name);
   status->namedPolicerDel("np");
   EXPECT_EQ(typeSm(Qos::mapQos_).namedPolicerFollowerSize(), 0u);
   for (auto const* name : {"p1", "p3", "p4"})
      EXPECT_EQ(versionOf(Qos::mapQos_, name), before[name] + 1) << name;
   EXPECT_EQ(versionOf(Qos::mapQos_, "p2"), before["p2"]) << "switched off: not told";
}

// A built-in policy-map whose configuration goes anyway goes as any other
// (its machine prepares no refusal): its status with it, and its service
// policies rebuild without it, as a start without that configuration has
// it.
TEST_F(PolicyMapTypeTest, ABuiltInPolicyMapGoesWithItsConfiguration) {
   auto copp = configIs(Qos::mapControlPlane_, "copp-system-policy");
   auto pdp = configIs(Qos::mapPdp_, "default-pdp-policy");
   build();
   commit(*copp);
   auto const coppSm = sm(Qos::mapControlPlane_, "copp-system-policy");
   EXPECT_EQ(versionOf(Qos::mapControlPlane_, "copp-system-policy"), 1u);

   host.calls.clear();
   configDel(Qos::mapControlPlane_, "copp-system-policy");
   configDel(Qos::mapPdp_, "default-pdp-policy");
   EXPECT_FALSE(sm(Qos::mapControlPlane_, "copp-system-policy"));
   EXPECT_FALSE(sm(Qos::mapPdp_, "default-pdp-policy"));
   EXPECT_FALSE(statusOf(Qos::mapControlPlane_, "copp-system-policy"));
   EXPECT_FALSE(statusOf(Qos::mapPdp_, "default-pdp-policy"));
   EXPECT_EQ(host.calls, (std::vector<std::string>{"servicePolicies mapControlPlane_ "
                                                   "copp-system-policy",
                                                   "servicePolicies mapPdp_ default-pdp-policy"}));

   // Configured again: a new machine over a new status.
   auto again = configIs(Qos::mapControlPlane_, "copp-system-policy");
   configIs(Qos::mapPdp_, "default-pdp-policy");
   auto const coppAgain = sm(Qos::mapControlPlane_, "copp-system-policy");
   ASSERT_TRUE(coppAgain);
   EXPECT_NE(coppAgain, coppSm);
   EXPECT_EQ(coppAgain->pmapConfig(), again);
   // The commit before the removal had brought this name to 1; the new status starts over at 0,
   // while the built-in PDP policy-map starts at 1 as at a first start.
   EXPECT_EQ(versionOf(Qos::mapControlPlane_, "copp-system-policy"), 0u);
   EXPECT_EQ(versionOf(Qos::mapPdp_, "default-pdp-policy"), 1u);
   commit(*again);
   EXPECT_EQ(versionOf(Qos::mapControlPlane_, "copp-system-policy"), 1u);
}

// The entry replaced while the type machine did not hear of it: the next
// notification of the name rebinds instead of refusing a re-made machine.
TEST_F(PolicyMapTypeTest, EntryReplacedUnderItsNameReplacesTheMachine) {
   configIs(Qos::mapQos_, "q");
   configIs(Qos::mapPdp_, "default-pdp-policy");
   build();
   auto const old = sm(Qos::mapQos_, "q");
   auto const oldPdp = sm(Qos::mapPdp_, "default-pdp-policy");
   // While switched off, the type machines miss both the removal and the new entry, and keep
   // machines bound to configuration objects that have left the collection.
   typeSm(Qos::mapQos_).hasNotificationActiveIs(false);
   typeSm(Qos::mapPdp_).hasNotificationActiveIs(false);
   configDel(Qos::mapQos_, "q");
   auto const replacement = configIs(Qos::mapQos_, "q");
   configDel(Qos::mapPdp_, "default-pdp-policy");
   auto const pdpReplacement = configIs(Qos::mapPdp_, "default-pdp-policy");
   typeSm(Qos::mapQos_).hasNotificationActiveIs(true);
   typeSm(Qos::mapPdp_).hasNotificationActiveIs(true);
   EXPECT_EQ(sm(Qos::mapQos_, "q"), old) << "switching on replays nothing";

   // Called directly, since no further notification for the name is due. A machine is present, but
   // its configuration is not the object now under the name, so it must be replaced, not kept as
   // for a repeated notification.
   typeSm(Qos::mapQos_).handlePolicyMapConfig("q");
   typeSm(Qos::mapPdp_).handlePolicyMapConfig("default-pdp-policy");
   ASSERT_TRUE(sm(Qos::mapQos_, "q"));
   EXPECT_EQ(sm(Qos::mapQos_, "q")->pmapConfig(), replacement);
   EXPECT_FALSE(old->configSm()) << "the old machine no longer reaches its owner";
   EXPECT_TRUE(statusOf(Qos::mapQos_, "q"));
   EXPECT_EQ(sm(Qos::mapPdp_, "default-pdp-policy")->pmapConfig(), pdpReplacement);
   EXPECT_NE(sm(Qos::mapPdp_, "default-pdp-policy"), oldPdp);
}

TEST_F(PolicyMapTypeTest, EntryOfTheWrongTypeArgumentStaysWithItsCollection) {
   // The entry lies in the QoS collection but carries the control-plane type. The collection must
   // win: the status appears under QoS, with the two class-default counters of that type and not
   // the single input counter of the control-plane policy-map.
   qosAclConfig->pmapType(Qos::mapQos_)->pmapIs("odd", Qos::mapControlPlane_);
   build();
   ASSERT_TRUE(statusOf(Qos::mapQos_, "odd"));
   EXPECT_FALSE(statusOf(Qos::mapControlPlane_, "odd"));
   EXPECT_EQ(statusOf(Qos::mapQos_, "odd")->cmapCountersSize(), 2u);
}

TEST_F(PolicyMapTypeTest, MissingTypeStatusIsFatal) {
   // Removed before the machine is made: the type machine needs an existing status for its map
   // type and does not create one.
   status->pmapTypeDel(Qos::mapQos_);
   EXPECT_THROW(
       PolicyMapTypeConfigSm::PolicyMapTypeConfigSmIs(env(), qosAclConfig->pmapType(Qos::mapQos_)),
       Pelko::FatalAssertion);
}

TEST_F(PolicyMapTypeTest, ZombieTypeMachineIgnoresPolicyMapChanges) {
   build();
   // Marked after build(), so start-up ran as usual and just the later notification is ignored.
   // The machine is not switched off; the mark alone holds back the work.
   typeSm(Qos::mapQos_).kivDoZombieReactors(true);
   configIs(Qos::mapQos_, "q");
   EXPECT_FALSE(sm(Qos::mapQos_, "q"));
   EXPECT_FALSE(statusOf(Qos::mapQos_, "q"));
}

}  // namespace
}  // namespace PolicyMapTest
