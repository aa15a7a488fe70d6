// Class policers that take their values from shared policers (profiles,
// policer instances, priority-group instances) and named policers: the
// status follows the policing status the registry watches, and each change
// commits every policy-map that uses it once.
#include <functional>
#include <map>
#include <memory>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/PolicyMap/PolicyMapClassTestSupport.h"

namespace PolicyMapTest {
namespace {

using Qos::ActionType;
using PT = InterfacePolicing::PolicerType;

class PolicyMapSharedPolicerTest : public Fixture {
public:
   ~PolicyMapSharedPolicerTest() override { Toggle::overrideDel("QosPMapJvdPriorityGroupPolicer"); }

   Pelko::Ptr<Qos::PolicingStatus> policing() { return status->policingStatus(); }
   // Each edit of policing status is one change, told once the loop runs.
   void profileIs(std::string const& name, Pelko::U64 cir) {
      auto p = policing()->profileIs(name);
      auto c = p->profileConfig() ? p->profileConfig() : p->profileConfigIs();
      policerFill(*c, cir, 64, cir * 2, 128);
      c->cirMaxIs(cir * 4);
      run();
   }
   // One attribute of the profile: one notification.
   void cirIs(std::string const& name, Pelko::U64 cir) {
      policing()->profile(name)->profileConfig()->cirIs(cir);
      run();
   }
   void instanceIs(std::string const& name, std::string const& profile) {
      policing()->policerInstanceIs(name)->profileNameIs(profile);
      run();
   }
   void pgIs(std::string const& name, Qos::ProfilePriority prio, std::string const& profile) {
      policing()->priorityGroupInstanceIs(name)->profileIs(prio, profile);
      run();
   }
   // A class of `pmap` policing with the shared policer of `type` and
   // `name`, beside a policy action of its own.
   Pelko::Ptr<Qos::PolicerTypeConfig> sharedClassIs(std::string const& pmap,
                                                    std::string const& cmap, PT type,
                                                    std::string const& name,
                                                    Qos::ProfilePriority prio = {}) {
      auto c = cmap == "class-default" ? configs.at(pmap)->classActionDefaultIs(cmap)
                                       : configs.at(pmap)->classActionIs(cmap);
      policyActionIs(*c, {ActionType::actionSetCos_, 3, {}});
      auto p = c->policerIs(type);
      p->policerNameIs(name);
      p->policerTypeInfoIs(Qos::PolicerTypeInfo(type, name, prio));
      return p;
   }
   Pelko::Ptr<Qos::PolicyMapConfig> pmapIs(std::string const& name) {
      return configs[name] = configIs(Qos::mapQos_, name);
   }
   Pelko::Ptr<Qos::ClassAction> statusClass(std::string const& pmap, std::string const& cmap) {
      return cmap == "class-default" ? statusOf(Qos::mapQos_, pmap)->classActionDefault()
                                     : statusOf(Qos::mapQos_, pmap)->classAction(cmap);
   }
   // The cir the status policer of `type` holds; 0 without one.
   Pelko::U64 statusCir(std::string const& pmap, std::string const& cmap, PT type) {
      auto c = statusClass(pmap, cmap);
      auto p = c ? c->policer(type) : nullptr;
      return p ? p->cir() : 0;
   }
   std::size_t notifiees() { return typeSm(Qos::mapQos_).pcnManager()->registry().notifiees(); }
   std::unique_ptr<VersionLog> logOf(std::string const& pmap) {
      return std::make_unique<VersionLog>(statusOf(Qos::mapQos_, pmap));
   }

   std::map<std::string, Pelko::Ptr<Qos::PolicyMapConfig>> configs;
};

TEST_F(PolicyMapSharedPolicerTest, TwoPolicyMapsSharingAProfileCommitOnceEachWhenItChanges) {
   profileIs("prof", 100);
   profileIs("other", 7);
   pmapIs("p");
   pmapIs("q");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   sharedClassIs("q", "c1", PT::profilePolicer_, "prof");
   build();
   EXPECT_EQ(notifiees(), 2u);
   auto const s = statusClass("p", "c1")->policer(PT::profilePolicer_);
   ASSERT_TRUE(s);
   EXPECT_EQ(s->policerName(), InterfacePolicing::PolicerName("prof"));
   EXPECT_EQ(s->cir(), 100u);
   EXPECT_EQ(s->pir(), 200u);
   EXPECT_EQ(s->cirMax(), 400u);
   EXPECT_TRUE(s->colorAware());
   // The profile's colour actions are not the class's.
   EXPECT_EQ(s->greenActionsSize(), 0u);
   auto logP = logOf("p");
   auto logQ = logOf("q");

   cirIs("prof", 300);
   EXPECT_EQ(logP->versions().size(), 1u);
   EXPECT_EQ(logQ->versions().size(), 1u);
   EXPECT_EQ(statusCir("q", "c1", PT::profilePolicer_), 300u);

   // Policing changes that resolve to the same values commit nothing.
   profileIs("other", 8);
   cirIs("prof", 300);
   instanceIs("unused", "prof");
   EXPECT_EQ(logP->versions().size(), 1u);
   EXPECT_EQ(logQ->versions().size(), 1u);
}

// The writes of one change of policing status are told as one, once the
// change is complete: a profile edit of several fields copies the profile
// and commits once in each policy-map that uses it.
TEST_F(PolicyMapSharedPolicerTest, AProfileEditOfSeveralFieldsInOneChangeCommitsOnce) {
   profileIs("prof", 100);
   pmapIs("p");
   pmapIs("q");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   sharedClassIs("q", "c1", PT::priorityGroupInstancePolicer_, "pg", 2);
   pgIs("pg", 2, "prof");
   build();
   auto logP = logOf("p");
   auto logQ = logOf("q");
   auto const profile = policing()->profile("prof")->profileConfig();
   profile->cirIs(300);
   profile->pirIs(600);
   profile->bcIs(96);
   profile->cirMaxIs(1200);
   EXPECT_EQ(logP->versions().size(), 0u) << "nothing is told while the change is made";
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 100u);
   run();
   EXPECT_EQ(logP->versions().size(), 1u);
   EXPECT_EQ(logQ->versions().size(), 1u);
   auto const s = statusClass("q", "c1")->policer(PT::priorityGroupInstancePolicer_);
   EXPECT_EQ(s->cir(), 300u);
   EXPECT_EQ(s->pir(), 600u);
   EXPECT_EQ(s->bc(), 96u);
   EXPECT_EQ(s->cirMax(), 1200u);
}

// While the hardware has not programmed the current version, the one commit
// of a profile edit of several fields is held as each field's commit would
// be, and the acknowledgement releases it once, with every field in place.
TEST_F(PolicyMapSharedPolicerTest, AProfileEditWhileAVersionIsHeldIsReleasedOnceByTheAck) {
   profileIs("prof", 100);
   pmapIs("p");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   inputServicePolicyIs("p");
   build();
   commit(*configs.at("p"));
   ASSERT_EQ(versionOf(Qos::mapQos_, "p"), 1u) << "the first commit is never held";
   auto log = logOf("p");
   auto const profile = policing()->profile("prof")->profileConfig();
   profile->cirIs(300);
   profile->pirIs(600);
   profile->bcIs(96);
   profile->cirMaxIs(1200);
   run();
   EXPECT_EQ(log->versions(), (std::vector<Pelko::U32>{})) << "held: version 1 is not programmed";
   EXPECT_TRUE(sm(Qos::mapQos_, "p")->commit().hasPendingVersion());
   ack("p", 1);
   EXPECT_EQ(log->versions(), (std::vector<Pelko::U32>{2})) << "released once";
   EXPECT_FALSE(sm(Qos::mapQos_, "p")->commit().hasPendingVersion());
   auto const s = statusClass("p", "c1")->policer(PT::profilePolicer_);
   EXPECT_EQ(s->cir(), 300u);
   EXPECT_EQ(s->pir(), 600u);
   EXPECT_EQ(s->bc(), 96u);
   EXPECT_EQ(s->cirMax(), 1200u);
   ack("p", 2);
   EXPECT_EQ(log->versions(), (std::vector<Pelko::U32>{2})) << "nothing more is held";
}

TEST_F(PolicyMapSharedPolicerTest, EachKindResolvesItsProfileAndFollowsARetarget) {
   struct Case {
      PT type;
      char const* name;
      Qos::ProfilePriority prio;
      std::function<void(PolicyMapSharedPolicerTest&)> retarget;
   };
   Case const cases[] = {
       {PT::profilePolicer_, "prof", {}, [](auto& t) { t.cirIs("prof", 500); }},
       {PT::policerInstancePolicer_, "inst", {}, [](auto& t) { t.instanceIs("inst", "prof2"); }},
       {PT::priorityGroupInstancePolicer_, "pg", 2, [](auto& t) { t.pgIs("pg", 2, "prof2"); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(static_cast<int>(c.type));
      typeSms.clear();
      status->policingStatusIs();
      status->pmapType(Qos::mapQos_)->pmapDel("p");
      profileIs("prof", 100);
      profileIs("prof2", 500);
      instanceIs("inst", "prof");
      pgIs("pg", 2, "prof");
      pgIs("pg", 3, "prof2");
      pmapIs("p")->classActionDelAll();
      sharedClassIs("p", "c1", c.type, c.name, c.prio);
      build();
      EXPECT_EQ(statusCir("p", "c1", c.type), 100u);
      auto log = logOf("p");
      c.retarget(*this);
      EXPECT_EQ(statusCir("p", "c1", c.type), 500u);
      EXPECT_EQ(log->versions().size(), 1u);
   }
}

TEST_F(PolicyMapSharedPolicerTest, AnAbsentPolicerTakesOnlyThePolicerAndComesBack) {
   profileIs("prof", 100);
   pmapIs("p");
   sharedClassIs("p", "c1", PT::policerInstancePolicer_, "inst");
   instanceIs("inst", "prof");
   build();
   EXPECT_EQ(statusCir("p", "c1", PT::policerInstancePolicer_), 100u);
   auto log = logOf("p");

   // The instance names a profile that is absent: not fatal, the policer goes.
   instanceIs("inst", "nowhere");
   ASSERT_TRUE(statusClass("p", "c1"));
   EXPECT_EQ(statusClass("p", "c1")->policerSize(), 0u);
   EXPECT_TRUE(statusClass("p", "c1")->policyAction(ActionType::actionSetCos_));
   EXPECT_EQ(log->versions().size(), 1u);

   policing()->policerInstanceDel("inst");
   run();
   EXPECT_EQ(log->versions().size(), 1u);
   instanceIs("inst", "prof");
   EXPECT_EQ(statusCir("p", "c1", PT::policerInstancePolicer_), 100u);
   EXPECT_EQ(log->versions().size(), 2u);
}

TEST_F(PolicyMapSharedPolicerTest, IdentityChangesReRegisterAndDropTheOldRates) {
   profileIs("prof", 100);
   pmapIs("p");
   auto p = sharedClassIs("p", "c1", PT::priorityGroupInstancePolicer_, "pg", 2);
   pgIs("pg", 2, "prof");
   build();
   EXPECT_EQ(statusCir("p", "c1", PT::priorityGroupInstancePolicer_), 100u);
   EXPECT_EQ(notifiees(), 1u);

   // To a policer that is not in policing status: the old values go.
   p->policerTypeInfoIs(Qos::PolicerTypeInfo(PT::priorityGroupInstancePolicer_, "pg", 5));
   EXPECT_EQ(statusCir("p", "c1", PT::priorityGroupInstancePolicer_), 0u);
   EXPECT_EQ(notifiees(), 1u);
   pgIs("pg", 5, "prof");
   EXPECT_EQ(statusCir("p", "c1", PT::priorityGroupInstancePolicer_), 100u);

   // Not ready (priority 0, another type, no name): nothing registered, no
   // values of the earlier identity, not fatal.
   for (auto info : {Qos::PolicerTypeInfo(PT::priorityGroupInstancePolicer_, "pg", 0),
                     Qos::PolicerTypeInfo(PT::profilePolicer_, "prof", 2),
                     Qos::PolicerTypeInfo(PT::priorityGroupInstancePolicer_, "", 2)}) {
      p->policerTypeInfoIs(Qos::PolicerTypeInfo(PT::priorityGroupInstancePolicer_, "pg", 5));
      EXPECT_EQ(notifiees(), 1u);
      p->policerTypeInfoIs(info);
      EXPECT_EQ(notifiees(), 0u);
      EXPECT_EQ(statusCir("p", "c1", PT::priorityGroupInstancePolicer_), 0u);
   }
}

TEST_F(PolicyMapSharedPolicerTest, NotifieesGoWithTheirClassesAndTheirPolicyMap) {
   profileIs("prof", 100);
   pmapIs("p");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   sharedClassIs("p", "c2", PT::profilePolicer_, "prof");
   sharedClassIs("p", "class-default", PT::profilePolicer_, "prof");
   build();
   EXPECT_EQ(notifiees(), 3u);
   EXPECT_EQ(statusCir("p", "class-default", PT::profilePolicer_), 100u);
   auto log = logOf("p");
   // Two classes using one policer: one copy and one commit each.
   cirIs("prof", 200);
   EXPECT_EQ(log->versions().size(), 3u);

   configs["p"]->classActionDefaultDel();
   EXPECT_EQ(notifiees(), 2u);
   configs["p"]->classActionIs("c2")->policerDel(PT::profilePolicer_);
   EXPECT_EQ(notifiees(), 1u);
   EXPECT_TRUE(statusClass("p", "c2"));
   EXPECT_EQ(statusClass("p", "c2")->policerSize(), 0u);
   configs["p"]->classActionDel("c1");
   EXPECT_EQ(notifiees(), 0u);
   cirIs("prof", 300);
   EXPECT_EQ(log->versions().size(), 3u);

   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   EXPECT_EQ(notifiees(), 1u);
   configDel(Qos::mapQos_, "p");
   EXPECT_EQ(notifiees(), 0u);
}

// The handler of a shared policer tells what befell the policer: added,
// updated, or deleted only when a configured policer went.
TEST_F(PolicyMapSharedPolicerTest, TheHandlerTellsWhatBefellThePolicer) {
   profileIs("prof", 100);
   pmapIs("p");
   build();
   auto const c = configs["p"]->classActionIs("c1");
   std::string const head = "PolicyMapConfigSm( p, mapQos_ )::handlePolicingPolicers ";
   struct Step {
      char const* what;
      std::function<void()> edit;
      std::vector<std::string> lines;
   };
   Step const steps[] = {
       {"a class without shared policers", [&] { c->countIs(true); }, {}},
       // Added before its identity names the policer, then named.
       {"added",
        [&] { sharedClassIs("p", "c1", PT::profilePolicer_, "prof"); },
        {head + "The policer action is added for c1, false, profilePolicer_",
         head + "isReadyToRegister: false",
         head + "The policer action is added for c1, false, profilePolicer_",
         head + "isReadyToRegister: true"}},
       {"other edits of the class",
        [&] {
           policyActionIs(*c, {ActionType::actionSetTc_, 1, {}});
        },
        {}},
       {"its identity changed",
        [&] {
           c->policer(PT::profilePolicer_)
               ->policerTypeInfoIs(Qos::PolicerTypeInfo(PT::profilePolicer_, "", {}));
        },
        {head + "The policer action is updated for c1, false, profilePolicer_",
         head + "isReadyToRegister: false"}},
       {"deleted",
        [&] { c->policerDel(PT::profilePolicer_); },
        {head + "The policer action is deleted for c1, false, profilePolicer_"}},
   };
   for (auto const& step : steps) {
      Trace::CaptureSink capture("QosSm/8-9");
      step.edit();
      std::vector<std::string> lines;
      for (auto const& t : capture.texts("QosSm"))
         if (t.rfind(head, 0) == 0) lines.push_back(t);
      EXPECT_EQ(lines, step.lines) << step.what;
   }
}

// The policing status replaced by another entity under its name: the
// shared policers follow the one that stands, as a fresh start would.
TEST_F(PolicyMapSharedPolicerTest, APolicingStatusReplacedUnderItsNameIsFollowed) {
   profileIs("prof", 1000);
   pmapIs("p");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   build();
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 1000u);
   auto log = logOf("p");
   Pelko::Ptr<Qos::PolicingStatus> const old = status->policingStatusDel();
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 0u) << "nothing resolves without one";
   EXPECT_EQ(log->versions().size(), 1u);
   status->policingStatusIs();
   profileIs("prof", 5000);
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 5000u);
   // The old entity reaches nothing any more.
   auto const commits = log->versions().size();
   old->profile("prof")->profileConfig()->cirIs(7);
   run();
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 5000u);
   EXPECT_EQ(log->versions().size(), commits);
   cirIs("prof", 6000);
   EXPECT_EQ(statusCir("p", "c1", PT::profilePolicer_), 6000u);
}

TEST_F(PolicyMapSharedPolicerTest, OnlyQosPolicyMapsWithTheToggleOnRegister) {
   profileIs("prof", 100);
   pmapIs("p");
   sharedClassIs("p", "c1", PT::profilePolicer_, "prof");
   configs["x"] = configIs(Qos::mapPdp_, "x");
   sharedClassIs("x", "c1", PT::profilePolicer_, "prof");
   Toggle::overrideIs("QosPMapJvdPriorityGroupPolicer", false);
   build();
   EXPECT_EQ(notifiees(), 0u);
   EXPECT_EQ(statusClass("p", "c1")->policerSize(), 0u);
   EXPECT_EQ(status->pmapType(Qos::mapPdp_)->pmap("x")->classAction("c1")->policerSize(), 0u);
}

TEST_F(PolicyMapSharedPolicerTest, NamedPolicersInUseCommitOnVersionReplacementAndRemoval) {
   pmapIs("p");
   pmapIs("q");
   auto use = [&](std::string const& pmap, bool named) {
      auto plain = configs.at(pmap)->classActionIs("c1")->policerIs(plainPolicer);
      plain->policerNameIs("np");
      plain->namedIs(named);
   };
   use("p", true);
   use("q", false);  // the name without the flag does not count
   auto np = status->namedPolicerIs("np");
   build();
   auto logP = logOf("p");
   auto logQ = logOf("q");

   np->versionInc();
   np->paramChangeVersionInc();
   EXPECT_EQ(logP->versions().size(), 1u);
   status->namedPolicerDel("np");
   EXPECT_EQ(logP->versions().size(), 2u);
   np = status->namedPolicerIs("np");
   EXPECT_EQ(logP->versions().size(), 2u);
   np->versionInc();
   EXPECT_EQ(logP->versions().size(), 3u);
   EXPECT_EQ(logQ->versions().size(), 0u);

   // Used by the class-default only.
   configs["q"]->classActionDel("c1");
   auto d = configs["q"]->classActionDefaultIs("class-default")->policerIs(plainPolicer);
   d->policerNameIs("np");
   d->namedIs(true);
   np->versionInc();
   EXPECT_EQ(logQ->versions().size(), 1u);
   // A named policer no class uses commits nothing.
   status->namedPolicerIs("other")->versionInc();
   EXPECT_EQ(logQ->versions().size(), 1u);

   // A policy-map that goes commits nothing more through its reactors.
   configDel(Qos::mapQos_, "q");
   np->versionInc();
   EXPECT_EQ(logQ->versions().size(), 1u);
}

// A policy-map follows a named policer it names from before the policer
// exists to after it stops naming it; each step commits or not.
TEST_F(PolicyMapSharedPolicerTest, ANamedPolicerReachesTheMapsThatNameItAtEveryStep) {
   pmapIs("p");
   pmapIs("other");
   auto plain = configs.at("p")->classActionIs("c1")->policerIs(plainPolicer);
   plain->policerNameIs("np");
   plain->namedIs(true);
   build();
   auto logP = logOf("p");
   auto logOther = logOf("other");
   Pelko::Ptr<Qos::NamedPolicerStatus> np;

   struct Step {
      char const* what;
      std::function<void()> act;
      std::size_t commitsOfP;
      // Every policy-map machine traces its handler, whether it names the
      // policer or not.
      std::size_t handlerTraces;
   };
   Step const steps[] = {
       {"appears after the map names it", [&] { np = status->namedPolicerIs("np"); }, 0, 0},
       {"changes", [&] { np->versionInc(); }, 1, 2},
       {"changes its parameters only", [&] { np->paramChangeVersionInc(); }, 1, 0},
       {"goes", [&] { status->namedPolicerDel("np"); }, 2, 2},
       {"comes back and changes",
        [&] {
           np = status->namedPolicerIs("np");
           np->versionInc();
        },
        3, 2},
       {"the map stops naming it", [&] { plain->namedIs(false); }, 3, 0},
       {"changes after that", [&] { np->versionInc(); }, 3, 2},
       {"goes after that", [&] { status->namedPolicerDel("np"); }, 3, 2},
   };
   for (auto const& step : steps) {
      Trace::CaptureSink capture("QosSm/8-9");
      step.act();
      std::size_t traces = 0;
      for (auto const& t : capture.texts("QosSm"))
         if (t.find("NestedSm_NamedPolicerStatus::handleNamedPolicerStatus") != std::string::npos &&
             t.ends_with("()np"))
            ++traces;
      EXPECT_EQ(traces, step.handlerTraces) << step.what;
      EXPECT_EQ(logP->versions().size(), step.commitsOfP) << step.what;
      EXPECT_EQ(logOther->versions().size(), 0u) << step.what;
   }
}

}  // namespace
}  // namespace PolicyMapTest
