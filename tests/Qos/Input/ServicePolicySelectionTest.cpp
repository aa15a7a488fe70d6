// Which input's service policy an interface gets in the resolved
// configuration, per map type and direction: the winner by priority, the
// control-plane keys of the command line, the start-up purge, clear times,
// and inputs and entries going away.
#include <gtest/gtest.h>

#include "tests/Qos/Input/ServicePolicyTestSupport.h"

namespace {

using namespace ServicePolicyTest;
using V = std::vector<std::string>;

class ServicePolicySelection : public Fixture {};

TEST_F(ServicePolicySelection, TheHigherPriorityWinsAndItsDepartureMovesTheInterfaceToTheNextBest) {
   auto cli = input("cli", 10);
   auto profile = input("profile", 20);
   attach(cli, qosIn("pmCli"), "Ethernet1");
   attach(cli, qosIn("pmCli"), "Ethernet2");
   attach(profile, qosIn("pmProfile"), "Ethernet1");
   start();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet2"}}, {"1:0:pmProfile", V{"Ethernet1"}}}));

   detach(profile, qosIn("pmProfile"), "Ethernet1");
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet1", "Ethernet2"}}}));

   // Back again, then the whole input goes.
   attach(profile, qosIn("pmProfile"), "Ethernet1");
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet2"}}, {"1:0:pmProfile", V{"Ethernet1"}}}));
   // A change of priority chooses the input's interfaces again.
   cli->intfConfigPriorityIs(30);
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet1", "Ethernet2"}}}));
   cli->intfConfigPriorityIs(10);
   run();
   inputDel("profile");
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet1", "Ethernet2"}}}));
}

TEST_F(ServicePolicySelection, TiesKeepTheFirstInputAndPriorityZeroNeverWins) {
   auto cli = input("cli", 10);
   auto a = input("a", 10);
   auto zero = input("zero", 0);
   attach(a, qosIn("pmA"), "Ethernet1");
   attach(cli, qosIn("pmCli"), "Ethernet1");
   attach(zero, qosIn("pmZero"), "Ethernet2");
   start();
   EXPECT_EQ(out(), (Listing{{"1:0:pmCli", V{"Ethernet1"}}}));

   // Within one input the first key in the collection's order wins.
   attach(cli, qosIn("aaa"), "Ethernet1");
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:aaa", V{"Ethernet1"}}}));

   // The only input listing Ethernet1 has priority 0 now.
   inputDel("a");
   cli->intfConfigPriorityIs(0);
   run();
   EXPECT_EQ(out(), Listing{});
}

TEST_F(ServicePolicySelection, MapTypesAndDirectionsAreChosenApart) {
   auto cli = input("cli", 10);
   auto profile = input("profile", 20);
   attach(cli, coppIn("coppCli"), "Ethernet1");
   attach(profile, qosIn("pmIn"), "Ethernet1");
   attach(cli, key(1, 1, "pmOut"), "Ethernet1");
   // PDP policies are never chosen.
   attach(profile, key(2, 0, "pdp"), "Ethernet1");
   start();
   EXPECT_EQ(out(), (Listing{{"0:0:coppCli", V{"Ethernet1"}},
                             {"1:0:pmIn", V{"Ethernet1"}},
                             {"1:1:pmOut", V{"Ethernet1"}}}));
}

TEST_F(ServicePolicySelection, ControlPlaneKeysFollowTheCommandLineAndStayStable) {
   auto cli = input("cli", 10);
   auto profile = input("profile", 20);
   attach(cli, coppIn("copp-system-policy"), "Ethernet1");
   attach(cli, coppIn("coppCli"), "Ethernet2");
   // A higher priority wins an interface under a key the command line has,
   // but a key only another input has never reaches the output.
   attach(profile, coppIn("coppCli"), "Ethernet3");
   attach(profile, coppIn("coppOther"), "Ethernet2");
   attach(profile, coppIn("copp-system-policy"), "Ethernet4");
   start();
   Listing const settled{{"0:0:copp-system-policy", V{}},
                         {"0:0:coppCli", V{"Ethernet2", "Ethernet3"}}};
   EXPECT_EQ(out(), settled);

   // More requests for the same interfaces change nothing.
   profile->intfConfigPriorityIs(30);
   cli->intfConfigPriorityIs(5);
   run();
   EXPECT_EQ(out(), settled);

   // A key the command line gains is there at once, before any request ran.
   cli->servicePolicyConfigIs(coppIn("coppNew"));
   EXPECT_TRUE(outEntry(coppIn("coppNew")));
   attach(profile, coppIn("coppNew"), "Ethernet5");
   run();
   EXPECT_EQ(out()["0:0:coppNew"], V{"Ethernet5"});

   // The command line drops it: gone although another input still has it.
   cli->servicePolicyConfigDel(coppIn("coppNew"));
   run();
   EXPECT_FALSE(outEntry(coppIn("coppNew")));

   // An entry the command line keeps stays when its last interface leaves.
   detach(cli, coppIn("coppCli"), "Ethernet2");
   detach(profile, coppIn("coppCli"), "Ethernet3");
   run();
   EXPECT_EQ(out(), (Listing{{"0:0:copp-system-policy", V{}}, {"0:0:coppCli", V{}}}));
}

TEST_F(ServicePolicySelection, AnOutputEntryMadeForTheWinnerTakesItsClearTime) {
   auto cli = input("cli", 10);
   auto profile = input("profile", 20);
   auto low = input("low", 5);
   cli->servicePolicyConfigIs(qosIn("pmCli"))->clearCountersTimeIs(3.0);
   attach(cli, qosIn("pmCli"), "Ethernet1");
   profile->servicePolicyConfigIs(qosIn("pmProfile"))->clearCountersTimeIs(7.0);
   low->servicePolicyConfigIs(qosIn("pmProfile"))->clearCountersTimeIs(1.0);
   start();
   // Made while Ethernet1 was in no entry.
   ASSERT_TRUE(outEntry(qosIn("pmCli")));
   EXPECT_EQ(outEntry(qosIn("pmCli"))->clearCountersTime(), 3.0);

   // Made by a move.
   attach(profile, qosIn("pmProfile"), "Ethernet1");
   run();
   ASSERT_TRUE(outEntry(qosIn("pmProfile")));
   EXPECT_FALSE(outEntry(qosIn("pmCli")));
   EXPECT_EQ(outEntry(qosIn("pmProfile"))->clearCountersTime(), 7.0);

   // A change is copied whichever input makes it; without an output entry
   // nothing is written.
   low->servicePolicyConfig(qosIn("pmProfile"))->clearCountersTimeIs(11.0);
   EXPECT_EQ(outEntry(qosIn("pmProfile"))->clearCountersTime(), 11.0);
   cli->servicePolicyConfig(qosIn("pmCli"))->clearCountersTimeIs(4.0);
   EXPECT_FALSE(outEntry(qosIn("pmCli")));
}

TEST_F(ServicePolicySelection, StartUpCleansStalePolicies) {
   auto cli = input("cli", 10);
   attach(cli, qosIn("pm"), "Ethernet1");
   attach(cli, coppIn("copp-system-policy"), "Ethernet1");
   cli->servicePolicyConfigIs(qosIn("pmEmpty"));
   // An earlier run's output.
   auto const cfg = config();
   cfg->servicePolicyConfigIs(qosIn("stale"))->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   cfg->servicePolicyConfigIs(key(2, 0, "stalePdp"));
   cfg->servicePolicyConfigIs(qosIn("pm"))->intfIdsIs(Plexa::IntfId("Ethernet9"), true);
   cfg->servicePolicyConfigIs(qosIn("pmEmpty"))->intfIdsIs(Plexa::IntfId("Ethernet9"), true);
   cfg->servicePolicyConfigIs(coppIn("copp-system-policy"))
       ->intfIdsIs(Plexa::IntfId("Ethernet9"), true);
   start();
   EXPECT_EQ(out(), (Listing{{"0:0:copp-system-policy", V{"Ethernet9"}},
                             {"1:0:pm", V{"Ethernet1"}},
                             {"1:0:pmEmpty", V{}}}));
}

// The removed entry listed Ethernet2, which the other input's entry of the
// same key does not: it must not stay behind in the output.
TEST_F(ServicePolicySelection, AnEntryGoneWhileAnotherInputHasItsKeyTakesItsInterfacesAlong) {
   auto cli = input("cli", 10);
   auto profile = input("profile", 20);
   attach(cli, qosIn("pm"), "Ethernet1");
   attach(profile, qosIn("pm"), "Ethernet2");
   start();
   EXPECT_EQ(out(), (Listing{{"1:0:pm", V{"Ethernet1", "Ethernet2"}}}));
   profile->servicePolicyConfigDel(qosIn("pm"));
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pm", V{"Ethernet1"}}}));
   // The last input with the key: the entry goes with its interfaces.
   cli->servicePolicyConfigDel(qosIn("pm"));
   run();
   EXPECT_EQ(out(), Listing{});
}

TEST_F(ServicePolicySelection, TearingTheAgentDownLeavesTheOutputAsItIs) {
   auto cli = input("cli", 10);
   attach(cli, qosIn("pm"), "Ethernet1");
   attach(cli, coppIn("coppCli"), "Ethernet1");
   start();
   Listing const before = out();
   auto const cfg = config();
   agent->doCleanup();
   run();
   EXPECT_EQ(listing(*Pelko::Ptr<Qos::Config const>(cfg)), before);
}

// The winner rule asks the inputs and the resolved configuration about one
// interface through listings of its own. They follow what the entities
// hold whoever writes them: another writer's entries of the output, and
// the inputs' changes while the selector is switched off (its reactors
// hear nothing then), count as a walk of every policy would count them.
TEST_F(ServicePolicySelection, TheListingsFollowWritesTheSelectorDoesNotHear) {
   auto cli = input("cli", 10);
   attach(cli, qosIn("pm1"), "Ethernet1");
   attach(cli, qosIn("pm1"), "Ethernet2");
   start();
   ASSERT_EQ(out(), (Listing{{"1:0:pm1", V{"Ethernet1", "Ethernet2"}}}));

   // Another writer moves Ethernet1 in the output; the next choice of it
   // takes it out of that entry again.
   config()->servicePolicyConfig(qosIn("pm1"))->intfIdsDel(Plexa::IntfId("Ethernet1"));
   config()->servicePolicyConfigIs(qosIn("pm0"))->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   selector()->servicePolicySelection().doFindBestServicePolicyConfig(
       Plexa::IntfId("Ethernet1"), Qos::Direction::directionInput_);
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pm1", V{"Ethernet1", "Ethernet2"}}}));

   // While the selector is off, the input moves Ethernet2 to another
   // policy; once on again, a choice of Ethernet2 finds it there.
   selector()->hasNotificationActiveIs(false);
   detach(cli, qosIn("pm1"), "Ethernet2");
   attach(cli, qosIn("pm2"), "Ethernet2");
   run();
   selector()->hasNotificationActiveIs(true);
   selector()->servicePolicySelection().doFindBestServicePolicyConfig(
       Plexa::IntfId("Ethernet2"), Qos::Direction::directionInput_);
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pm1", V{"Ethernet1"}}, {"1:0:pm2", V{"Ethernet2"}}}));
}

// Without a command-line input the control plane has no key at all.
TEST(ServicePolicySelectionAlone, AMissingCommandLineInputHasNoKeys) {
   auto dir = Kiv::Dir::DirIs("config");
   auto cfg = Qos::Config::ConfigIs("config");
   auto profile = Qos::Input::Config::ConfigIs("profile");
   profile->intfConfigPriorityIs(20);
   profile->servicePolicyConfigIs(coppIn("copp"))->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   profile->servicePolicyConfigIs(qosIn("pm"))->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   dir->entryIs("profile", profile);
   cfg->servicePolicyConfigIs(coppIn("copp"))->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   auto scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   auto sm = Qos::Agent::InputSelectorSm::InputSelectorSmIs(dir, cfg, nullptr, nullptr, nullptr,
                                                            nullptr, scheduler.ptr());
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(listing(*Pelko::Ptr<Qos::Config const>(cfg)), (Listing{{"1:0:pm", V{"Ethernet1"}}}));
}

}  // namespace
