// Input selection through the state database: several inputs configure the
// same interfaces, and the resolved configuration carries, attribute by
// attribute, the value of the input with the highest per-interface
// priority, the first in the directory's order on a tie.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Qos/Input/IntfConfigPruning.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/InputTestSupport.h"
#include "tests/support/HoldsLines.h"
#include "tests/support/PublicationLog.h"

namespace InputTest {
namespace {

using testing::Contains;

// Shared key for the tests that need one queue on an interface. A queue made under it without
// further settings holds defaults only, which several tests rely on.
Qos::TxQueue const queue0{Qos::TxQueueId(0), Qos::QueueType::unicast_};

// Both members are assigned on each call, so a call without a percent leaves it
// default-constructed. For example kbps(5000, Qos::Percent(40)) sets both parts, while kbps(1000)
// sets the rate alone.
Qos::ShapeRate kbps(Pelko::U32 rate, Qos::Percent percent = Qos::Percent()) {
   Qos::ShapeRate r;
   r.rate = Qos::ShapeRateVal(rate);
   r.percent = percent;
   return r;
}

// Building the inputs and checking the result are separate helpers, so one test can fill the
// inputs before start() and another after it, and both must meet the same expectations.
class InputSelectionTest : public Fixture {
protected:
   // Three inputs and one of priority 0, all on Ethernet1: "low" (10) sets
   // trust mode, default CoS and a cos-to-tc profile; "high" (20) the trust
   // mode and a dscp-to-tc map; "tie" (20, after "high") the trust mode and
   // a shape rate; "zero" (0) a default DSCP and the trust mode.
   void fourInputs() {
      auto low = input("low", 10);
      // "high" has to precede "tie" in the directory's order: both have priority 20, so that order
      // alone settles the trust mode. Were it the other way round, trustDscp_ would win and the
      // expectations below would fail.
      auto high = input("high", 20);
      auto tie = input("tie", 20);
      auto zero = input("zero", 0);
      entry(low, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
      entry(low, "Ethernet1")->defaultCosIs(Qos::Cos(3));
      entry(low, "Ethernet1")->cosToTcProfileNameIs(Qos::CosToTcProfileName("lowProfile"));
      entry(high, "Ethernet1")->trustModeIs(Qos::TrustMode::untrusted_);
      entry(high, "Ethernet1")->dscpToTcMapNameIs(Qos::DscpToTcMapName("highMap"));
      entry(tie, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
      // Rate and percent are both set, so a selection that carried over only one part of the shape
      // rate would show.
      entry(tie, "Ethernet1")->shapeRateIs(kbps(5000, Qos::Percent(40)));
      entry(zero, "Ethernet1")->defaultDscpIs(Qos::Dscp(10));
      entry(zero, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   }

   void expectFourInputsResolved() {
      auto const e = out("Ethernet1");
      // A failed ASSERT leaves only this helper; the test that called it goes on with its next
      // statement.
      ASSERT_TRUE(e);
      EXPECT_EQ(e->trustMode(), Qos::TrustMode::untrusted_) << "high beats low, keeps the tie";
      EXPECT_EQ(e->defaultCos(), Qos::Cos(3)) << "only low sets it";
      EXPECT_EQ(e->cosToTcProfileName(), Qos::CosToTcProfileName("lowProfile"));
      EXPECT_EQ(e->dscpToTcMapName(), Qos::DscpToTcMapName("highMap"));
      EXPECT_EQ(e->shapeRate(), kbps(5000, Qos::Percent(40))) << "copied whole";
      // "zero" is the only input with a default DSCP, so an unset result shows that priority 0
      // shuts an input out altogether instead of merely ranking it last.
      EXPECT_EQ(e->defaultDscp(), Qos::Dscp()) << "priority 0 never wins";
   }
};

TEST_F(InputSelectionTest, InputsPresentAtStartUpAreResolvedPerAttribute) {
   fourInputs();
   start();
   expectFourInputsResolved();
   // "zero" is counted too: an input of priority 0 gets its machine although none of its values
   // can win.
   EXPECT_EQ(selector()->inputConfigSmSize(), 6u) << "the four, cli and qosProfile";
}

TEST_F(InputSelectionTest, InputsAddedLaterAreResolvedTheSameWay) {
   start();
   fourInputs();
   run();
   expectFourInputsResolved();
}

// Takes the interfaces away in two ways: first a whole input leaves, then a single entry is
// deleted from an input that stays. Ethernet1 outlives the first step because "low" names it as
// well; Ethernet2 does not.
TEST_F(InputSelectionTest, AnInputLeavingHandsItsValuesToTheNextBestOrPrunesTheInterface) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   entry(low, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   entry(high, "Ethernet1")->trustModeIs(Qos::TrustMode::untrusted_);
   entry(high, "Ethernet1")->defaultCosIs(Qos::Cos(5));
   entry(high, "Ethernet2")->trustModeIs(Qos::TrustMode::trustDscp_);
   start();
   // Checked before the removal, so that the later absence of Ethernet2 means it was pruned and
   // not that it was never resolved.
   ASSERT_TRUE(out("Ethernet2"));

   inputDel("high");
   run();
   ASSERT_TRUE(out("Ethernet1"));
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustCos_);
   EXPECT_EQ(out("Ethernet1")->defaultCos(), Qos::Cos()) << "no input sets it any more";
   EXPECT_FALSE(out("Ethernet2")) << "no input configures it any more";
   EXPECT_FALSE(selector()->inputConfigSm("high"));

   // "low" itself stays in the directory; losing its last entry for Ethernet1 must be enough to
   // prune the resolved one.
   low->intfConfigDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_FALSE(out("Ethernet1"));
}

// What an input's leaving looks at is what the input held: the entries of
// other interfaces were pruned by the runs that last changed them, however
// many there are.
TEST_F(InputSelectionTest, AnInputLeavingLooksOnlyAtItsOwnInterfaces) {
   auto const others = input("others", 10);
   auto const small = input("small", 20);
   entry(small, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   entry(small, "Ethernet2")->trustModeIs(Qos::TrustMode::trustDscp_);
   // Keeps Ethernet2 resolved when "small" goes, so that the measured run covers both outcomes:
   // Ethernet1 is pruned, Ethernet2 stays with its trust mode unset.
   entry(others, "Ethernet2")->defaultCosIs(Qos::Cos(3));
   start();
   // Measures one departure of "small" and then restores the starting state, so it can be called
   // again and the two counts compared. The deletion and the run() that handles it both lie inside
   // the measured callback.
   auto const visitedByLeaving = [&] {
      auto const work = Pelko::workOf(Qos::Agent::IntfConfigPruning::entriesVisited(), [&] {
         inputDel("small");
         run();
      });
      EXPECT_FALSE(out("Ethernet1"));
      EXPECT_EQ(out("Ethernet2")->trustMode(), Qos::TrustMode::trustModeUnset_);
      // The same entity goes back with its entries intact, outside the measurement, so its return
      // adds nothing to the count.
      em->entityIs(inputPath("small"), small);
      run();
      return work;
   };
   auto const few = visitedByLeaving();
   // Adds Ethernet3 to Ethernet39, 37 interfaces that "small" does not name. Work that grew with
   // the size of the configuration would make the second count larger than the first.
   for (int i = 3; i < 40; ++i)
      entry(others, "Ethernet" + std::to_string(i))->defaultCosIs(Qos::Cos(3));
   // Handles the new entries now; otherwise their first resolution would fall into the next
   // measured run and spoil the comparison.
   run();
   EXPECT_EQ(visitedByLeaving(), few);
   // The 37 added interfaces plus Ethernet1 and Ethernet2; Ethernet1 is there again because the
   // helper put "small" back.
   EXPECT_EQ(config()->intfConfigSize(), 39u);
}

TEST_F(InputSelectionTest, AnEntryLeftWithDefaultsAloneIsPrunedAtOnce) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   // Creates the entry and sets nothing in it. Such an entry names the interface but gives no
   // reason to keep a resolved one.
   entry(low, "Ethernet1");
   entry(high, "Ethernet1")->trustModeIs(Qos::TrustMode::untrusted_);
   start();
   ASSERT_TRUE(out("Ethernet1"));

   // Nothing is deleted here: both inputs still have an Ethernet1 entry, and the resolved one must
   // go because no value differs from its default any more.
   entry(high, "Ethernet1")->trustModeIs(Qos::TrustMode::trustModeUnset_);
   run();
   EXPECT_FALSE(out("Ethernet1")) << "low still names it, with defaults only";

   entry(low, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   run();
   ASSERT_TRUE(out("Ethernet1"));
   high->intfConfigDel(Plexa::IntfId("Ethernet1"));
   // The entry is deleted and made again empty before a single run(), so the result has to follow
   // what the entry holds at the end, not merely whether one exists under that name.
   low->intfConfigDel(Plexa::IntfId("Ethernet1"));
   entry(low, "Ethernet1");
   run();
   EXPECT_FALSE(out("Ethernet1"));
}

// The better input's default queue takes the entry's only queue away in
// the merge that the input's arrival runs first, and its trust mode comes
// in later in the same run: the entry stays all along, so the interface is
// never torn down and made anew.
TEST_F(InputSelectionTest, ARunNeverRemovesAnEntryThatItsLaterSelectionsWriteInto) {
   auto cli = input("cli", 10);
   entry(cli, "Ethernet1")->txQueueConfigIs(queue0)->weightConfigIs(3);
   start();
   // Kept to compare identity later: an entry removed and made anew with equal content would be a
   // different entity.
   auto const before = out("Ethernet1");
   ASSERT_TRUE(before && before->txQueueConfig(queue0));

   // Attached after start-up, so the creation of the entry is not in the log and the count
   // expected below can be zero.
   QosTest::PublicationLog log(*config());
   Kiv::EventLoop::instance().advance(1);
   // The profile is filled completely before it enters the directory, so its trust mode and its
   // queue arrive together and are handled in one run.
   auto profile = Qos::Input::Config::ConfigIs("profile");
   profile->intfConfigPriorityIs(20);
   auto const e = profile->intfConfigIs(Plexa::IntfId("Ethernet1"));
   e->trustModeIs(Qos::TrustMode::trustDscp_);
   // A queue without settings still competes: at priority 20 it displaces the queue of weight 3 at
   // priority 10, and being default it leaves no resolved queue. Attributes behave differently,
   // since an unset one gives way to a lower input.
   e->txQueueConfigIs(queue0);
   em->entityIs(inputPath("profile"), profile);
   run();
   EXPECT_EQ(log.count(Qos::Config::Attr::intfConfig), 0u) << "neither removed nor made again";
   EXPECT_EQ(out("Ethernet1"), before);
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustDscp_);
   EXPECT_EQ(out("Ethernet1")->txQueueConfigSize(), 0u) << "the better input's queue is default";
}

TEST_F(InputSelectionTest, APriorityChangeChoosesEveryAttributeOfTheInputsInterfacesAgain) {
   auto a = input("a", 10);
   auto b = input("b", 20);
   entry(a, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   entry(a, "Ethernet1")->tcToCosMapNameIs(Qos::TcToCosMapName("aMap"));
   entry(a, "Ethernet1")->schedulerGroupNameIs("aGroup");
   entry(b, "Ethernet1")->trustModeIs(Qos::TrustMode::untrusted_);
   entry(b, "Ethernet1")->schedulerGroupNameIs("bGroup");
   // Without this map the name "aMap" would not count, and the check of the traffic-class-to-CoS
   // name at the end would fail.
   cliTcToCosMapIs("aMap");
   start();
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::untrusted_);
   EXPECT_EQ(out("Ethernet1")->schedulerGroupName(), "bGroup");

   // Only the priority changes, from 10 to 30, past the 20 of "b"; no entry is touched. Trust mode
   // and scheduler group must therefore be chosen again because of the priority alone.
   a->intfConfigPriorityIs(30);
   run();
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustCos_);
   EXPECT_EQ(out("Ethernet1")->schedulerGroupName(), "aGroup");
   EXPECT_EQ(out("Ethernet1")->tcToCosMapName(), Qos::TcToCosMapName("aMap"));

   // Both inputs keep their entries and values, so the interface disappears purely because no
   // priority above 0 is left.
   b->intfConfigPriorityIs(0);
   a->intfConfigPriorityIs(0);
   run();
   EXPECT_FALSE(out("Ethernet1")) << "nothing wins at priority 0";
}

TEST_F(InputSelectionTest, DirectoryEntriesOfAnotherTypeAreNoInput) {
   auto a = input("a", 10);
   entry(a, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   // A resolved-configuration entity placed where inputs are expected. The selector goes by the
   // entity's type, so it gets no machine and "a" is resolved undisturbed.
   em->entityIs(inputPath("junk"), Qos::Config::ConfigIs("junk"));
   start();
   EXPECT_FALSE(selector()->inputConfigSm("junk"));
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustCos_);

   // An input replaced by something else under its name is an input gone.
   em->entityIs(inputPath("a"), Qos::Config::ConfigIs("a"));
   run();
   EXPECT_FALSE(selector()->inputConfigSm("a"));
   // "a" was the only input naming Ethernet1, so handling the replacement as a departure also
   // prunes the interface.
   EXPECT_FALSE(out("Ethernet1"));
}

TEST_F(InputSelectionTest, AnInputReplacedUnderItsNameGetsANewMachine) {
   auto a = input("a", 10);
   auto b = input("b", 20);
   entry(a, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   entry(b, "Ethernet1")->trustModeIs(Qos::TrustMode::untrusted_);
   entry(b, "Ethernet2")->defaultCosIs(Qos::Cos(2));
   start();
   // Held across the replacement, so that the old machine can still be asked whether it is a
   // zombie and be told apart from the new one.
   auto const old = selector()->inputConfigSm("b");

   auto b2 = Qos::Input::Config::ConfigIs("b");
   b2->intfConfigPriorityIs(20);
   entry(b2, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   // The new entity takes the name without a deletion in between, so the selector has to notice
   // that the entity behind "b" is another one.
   em->entityIs(inputPath("b"), b2);
   run();
   ASSERT_TRUE(selector()->inputConfigSm("b"));
   EXPECT_NE(selector()->inputConfigSm("b"), old);
   EXPECT_EQ(selector()->inputConfigSm("b")->inputConfig(), b2);
   EXPECT_TRUE(old->zombie());
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustDscp_);
   EXPECT_FALSE(out("Ethernet2")) << "the new entity does not configure it";

   // Edits the replaced entity, which the test still holds. trustCos_ differs from the expected
   // trustDscp_, so a reaction left on the old entity would show.
   entry(b, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   run();
   EXPECT_EQ(out("Ethernet1")->trustMode(), Qos::TrustMode::trustDscp_)
       << "the replaced entity is followed no more";
}

TEST_F(InputSelectionTest, NamesEqualToTheDefaultDoNotCount) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   entry(low, "Ethernet1")->dscpToTcMapNameIs(Qos::DscpToTcMapName("lowMap"));
   entry(low, "Ethernet1")->dscpToDscpRewriteMapNameIs(Qos::DscpToDscpMapName("lowRewrite"));
   entry(low, "Ethernet1")->expToTcProfileNameIs(Qos::ExpToTcProfileName("lowExp"));
   // These names are set explicitly and at the higher priority, yet equal the defaults, so they
   // count as unset and the names of "low" win, 10 against 20.
   entry(high, "Ethernet1")->dscpToTcMapNameIs(Qos::DscpToTcMapName("default-map"));
   entry(high, "Ethernet1")->dscpToDscpRewriteMapNameIs(Qos::DscpToDscpMapName("default-map"));
   // This attribute has a default name of its own: "global-profile", not the "default-map" of the
   // two above.
   entry(high, "Ethernet1")->expToTcProfileNameIs(Qos::ExpToTcProfileName("global-profile"));
   start();
   auto const e = out("Ethernet1");
   ASSERT_TRUE(e);
   EXPECT_EQ(e->dscpToTcMapName(), Qos::DscpToTcMapName("lowMap"));
   EXPECT_EQ(e->dscpToDscpRewriteMapName(), Qos::DscpToDscpMapName("lowRewrite"));
   EXPECT_EQ(e->expToTcProfileName(), Qos::ExpToTcProfileName("lowExp"));

   // The entry of "high" remains, but it holds nothing except default names, so the resolved entry
   // is pruned.
   low->intfConfigDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_FALSE(out("Ethernet1")) << "back to the defaults";
}

TEST_F(InputSelectionTest, TrafficClassToCosNamesCountOnlyForMapsOfTheResolvedConfiguration) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   entry(low, "Ethernet1")->tcToCosMapNameIs(Qos::TcToCosMapName("lowMap"));
   entry(high, "Ethernet1")->tcToCosMapNameIs(Qos::TcToCosMapName("highMap"));
   entry(high, "Ethernet1")->cpuTcToCosMapNameIs(Qos::TcToCosMapName("highMap"));
   // Only "lowMap" exists at start-up, so the name given at priority 20 is passed over for the one
   // at priority 10. The CPU map name has no other candidate and stays at "default-map".
   cliTcToCosMapIs("lowMap");
   start();
   EXPECT_EQ(out("Ethernet1")->tcToCosMapName(), Qos::TcToCosMapName("lowMap"));
   EXPECT_EQ(out("Ethernet1")->cpuTcToCosMapName(), Qos::TcToCosMapName("default-map"));

   // No interface entry changes here. The arrival of the map alone must make the selector choose
   // both names again, and "highMap" now wins them.
   cliTcToCosMapIs("highMap");
   run();
   EXPECT_EQ(out("Ethernet1")->tcToCosMapName(), Qos::TcToCosMapName("highMap"));
   EXPECT_EQ(out("Ethernet1")->cpuTcToCosMapName(), Qos::TcToCosMapName("highMap"));

   cliTcToCosMapDel("highMap");
   cliTcToCosMapDel("lowMap");
   run();
   EXPECT_FALSE(out("Ethernet1")) << "neither name counts: only defaults are left";
}

TEST_F(InputSelectionTest, FabricPortsTakeNamesButNotRatesTrustOrDscpPreservation) {
   auto a = input("a", 10);
   auto e = entry(a, "Fabric1");
   e->trustModeIs(Qos::TrustMode::trustCos_);
   e->shapeRateIs(kbps(1000));
   e->dscpPreserveIpMplsEncapModeIs(true);
   e->dscpRewriteMapNameIs(Qos::DscpRewriteMapName("rewrite"));
   e->tcDpToExpMapNameIs(Qos::TcDpToExpMapName("toExp"));
   // The counterpart on an ordinary port: the same flag is taken there, and it is enough by itself
   // to make a resolved entry.
   entry(a, "Ethernet1")->dscpPreserveIpMplsEncapModeIs(true);
   start();
   auto const fabric = out("Fabric1");
   // The fabric port has an entry only because the two map names count; the trust mode, rate and
   // flag set next to them must not show up in it.
   ASSERT_TRUE(fabric);
   EXPECT_EQ(fabric->trustMode(), Qos::TrustMode::trustModeUnset_);
   EXPECT_FALSE(fabric->shapeRate().rate.isValid());
   EXPECT_FALSE(fabric->dscpPreserveIpMplsEncapMode());
   EXPECT_EQ(fabric->dscpRewriteMapName(), Qos::DscpRewriteMapName("rewrite"));
   EXPECT_EQ(fabric->tcDpToExpMapName(), Qos::TcDpToExpMapName("toExp"));
   ASSERT_TRUE(out("Ethernet1"));
   EXPECT_TRUE(out("Ethernet1")->dscpPreserveIpMplsEncapMode());
}

// The fabric PFC DLB value comes from the best input whose entry has a PFC
// port configuration and a nonzero value, else from the command line.
TEST_F(InputSelectionTest, FabricPfcDlbStartsFromTheCommandLineAndNeedsAPfcPortConfiguration) {
   auto cli = input("cli", 5);
   auto other = input("other", 10);
   entry(cli, "Fabric1")->fabricPfcDlbIs(2);
   // Gives Fabric1 a resolved entry to look at, because the DLB value alone would make none.
   entry(cli, "Fabric1")->dscpRewriteMapNameIs(Qos::DscpRewriteMapName("keep"));
   entry(other, "Fabric1")->fabricPfcDlbIs(1);
   start();
   ASSERT_TRUE(out("Fabric1"));
   EXPECT_EQ(out("Fabric1")->fabricPfcDlb(), 2) << "other has no PFC port configuration";

   // The value 1 was already there at priority 10; adding the PFC port configuration is what makes
   // it eligible, and it then beats the 2 of the command line.
   entry(other, "Fabric1")->pfcPortConfigIs("Fabric1");
   run();
   EXPECT_EQ(out("Fabric1")->fabricPfcDlb(), 1);

   // "other" keeps its value 1 and only loses its eligibility, so the result falls back to 2.
   entry(other, "Fabric1")->pfcPortConfigDel();
   run();
   EXPECT_EQ(out("Fabric1")->fabricPfcDlb(), 2);
}

// An entry that holds nothing but the fabric PFC DLB value is pruned;
// whatever makes the entry later, a selection or a merge, brings the value
// along, as a start on the same inputs does.
TEST_F(InputSelectionTest, AFabricPortsEntryMadeLaterTakesItsFabricPfcDlb) {
   auto cli = input("cli", 10);
   entry(cli, "Fabric1")->fabricPfcDlbIs(1);
   entry(cli, "Fabric2")->fabricPfcDlbIs(1);
   start();
   EXPECT_FALSE(out("Fabric1")) << "the value alone is no configuration";

   // The two ports get their entries by different routes, Fabric1 from an attribute selection and
   // Fabric2 from the queue merge. Neither DLB value is edited again, so each route has to bring
   // it in when it makes the entry.
   entry(cli, "Fabric1")->dscpToTcMapNameIs(Qos::DscpToTcMapName("m1"));
   entry(cli, "Fabric2")->txQueueConfigIs(queue0)->weightConfigIs(3);
   run();
   for (char const* intf : {"Fabric1", "Fabric2"}) {
      ASSERT_TRUE(out(intf)) << intf;
      EXPECT_EQ(out(intf)->fabricPfcDlb(), 1) << intf;
   }
}

// The clean-up of an interface entry runs every selection, the fabric PFC
// DLB and the packet-size adjustment profile name among them.
TEST_F(InputSelectionTest, AnEntryLeavingChoosesFabricPfcDlbAndPktSizeAdjustmentAgain) {
   auto cli = input("cli", 5);
   auto other = input("other", 10);
   entry(cli, "Fabric1")->fabricPfcDlbIs(2);
   entry(cli, "Fabric1")->dscpRewriteMapNameIs(Qos::DscpRewriteMapName("keep"));
   entry(other, "Fabric1")->fabricPfcDlbIs(1);
   entry(other, "Fabric1")->pfcPortConfigIs("Fabric1");
   using Profile = InterfacePolicing::PolicerPktSizeAdjProfileName;
   entry(cli, "Ethernet1")->policerPktSizeAdjProfileNameIs(Profile("adjusted"));
   entry(other, "Ethernet1")->policerPktSizeAdjProfileNameIs(Profile("ignored"));
   // Keeps Ethernet1 resolved after the command line's entry is gone, so that the profile name can
   // be seen returning to its default.
   entry(other, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   start();
   EXPECT_EQ(out("Fabric1")->fabricPfcDlb(), 1);
   EXPECT_EQ(out("Ethernet1")->policerPktSizeAdjProfileName(), Profile("adjusted"))
       << "only the command line supplies it";

   // Each deletion takes away the entry that supplied the value: Fabric1 falls back from 1 to the
   // command line's 2, while Ethernet1 goes to the default name and not to "ignored", although
   // "other" still carries that.
   other->intfConfigDel(Plexa::IntfId("Fabric1"));
   cli->intfConfigDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_EQ(out("Fabric1")->fabricPfcDlb(), 2);
   ASSERT_TRUE(out("Ethernet1"));
   EXPECT_EQ(out("Ethernet1")->policerPktSizeAdjProfileName(),
             Profile("default-pkt-size-adj-profile"));
}

TEST_F(InputSelectionTest, StartUpPrunesWhatTheInputsNoLongerCarry) {
   auto a = input("a", 10);
   entry(a, "Ethernet1");
   entry(a, "Ethernet2")->trustModeIs(Qos::TrustMode::trustCos_);
   entry(a, "Ethernet3")
       ->txQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(0), Qos::QueueType::unicast_})
       ->priorityIs(Qos::TxQueuePriority::priorityStrict_);
   // Written straight into the output before start(), standing for what an earlier run left
   // behind.
   auto stale = config()->intfConfigIs(Plexa::IntfId("Ethernet9"));
   stale->trustModeIs(Qos::TrustMode::trustCos_);
   config()
       ->intfConfigIs(Plexa::IntfId("Ethernet1"))
       ->txQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(0), Qos::QueueType::unicast_});
   auto queued = config()->intfConfigIs(Plexa::IntfId("Ethernet3"));
   // Of the two leftover queues, 1 is default and 2 has a strict priority. Both must go, which
   // shows that queue 2 is dropped for having no input, not for lacking settings. Queue 0, from
   // the input, is the one that remains.
   queued->txQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(1), Qos::QueueType::unicast_});
   queued->txQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(2), Qos::QueueType::unicast_})
       ->priorityIs(Qos::TxQueuePriority::priorityStrict_);
   start();
   EXPECT_FALSE(out("Ethernet9")) << "no input names it";
   EXPECT_FALSE(out("Ethernet1")) << "a default queue alone";
   ASSERT_TRUE(out("Ethernet2"));
   ASSERT_TRUE(out("Ethernet3")) << "the input's queue";
   EXPECT_EQ(out("Ethernet3")->txQueueConfigSize(), 1u) << "the queues no input has go";
}

TEST_F(InputSelectionTest, CleanUpLeavesTheResolvedConfigurationAsItIs) {
   fourInputs();
   start();
   auto const before = dump("qos/config");
   // Held past the clean-up, since the selector that would otherwise be asked for it is gone by
   // then.
   auto const machine = selector()->inputConfigSm("high");
   agent->doCleanup();
   EXPECT_FALSE(agent->qosRoot()->inputSelectorSm());
   EXPECT_TRUE(machine->zombie());
   EXPECT_EQ(dump("qos/config"), before);
   // With a live selector this edit would change the result: "high" wins the trust mode at 20, so
   // untrusted_ would become trustCos_.
   entry(inputAt("high"), "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   run();
   EXPECT_EQ(dump("qos/config"), before) << "nothing follows the inputs any more";
}

TEST(InputSelectorAbsentInputs, EveryInputMayBeAbsent) {
   // The event loop is one shared instance and this test uses no fixture, so it resets the loop
   // itself before building selectors directly.
   Kiv::EventLoop::instance().reset();
   auto const dir = Kiv::Dir::DirIs("config");
   auto const config = Qos::Config::ConfigIs("config");
   auto const in = Qos::Input::Config::ConfigIs("cli");
   in->intfConfigPriorityIs(1);
   in->intfConfigIs(Plexa::IntfId("Ethernet1"))->trustModeIs(Qos::TrustMode::trustCos_);
   dir->entryIs("cli", in);
   using Qos::Agent::InputSelectorSm;
   EXPECT_NO_THROW(InputSelectorSm::InputSelectorSmIs(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr));
   auto const noOutput = InputSelectorSm::InputSelectorSmIs(dir, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr);
   // The input still gets its machine although there is no configuration to write to.
   EXPECT_EQ(noOutput->inputConfigSmSize(), 1u);
   in->intfConfigIs(Plexa::IntfId("Fabric1"))->fabricPfcDlbIs(1);
   auto const noInputs = InputSelectorSm::InputSelectorSmIs(nullptr, config, nullptr, nullptr,
                                                            nullptr, nullptr, nullptr);
   // The configuration is given but no input directory, so nothing may be written into it. The
   // next selector reuses the same object and relies on its being empty here.
   EXPECT_EQ(config->intfConfigSize(), 0u);
   auto const noCli =
       InputSelectorSm::InputSelectorSmIs(dir, config, nullptr, nullptr, nullptr, nullptr, nullptr);
   EXPECT_EQ(config->intfConfigSize(), 1u) << "Ethernet1; Fabric1 has nothing but its DLB value";
}

TEST_F(InputSelectionTest, TraceLinesStartWithTheMachinesPrintedForms) {
   auto a = input("a", 10);
   entry(a, "Ethernet1")->trustModeIs(Qos::TrustMode::trustCos_);
   start();
   // Capturing begins after start-up, so the lines expected below come from the three edits and
   // the run that follows them.
   Trace::CaptureSink capture("QosSm/0-9");
   entry(a, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   entry(a, "Ethernet1")->tcToCosMapNameIs(Qos::TcToCosMapName("m"));
   inputDel("a");
   run();
   auto const texts = capture.texts("QosSm");
   // Contains compares whole elements, so the spaces inside the parentheses matter, while the
   // order of the lines is not checked.
   EXPECT_THAT(texts, Contains("InputConfigSm( a )::doFindBestTrustMode : Ethernet1"));
   EXPECT_THAT(texts, Contains("InputSelectorSm::doFindBestTrustMode : Ethernet1"));
   // "a" is the only input with a trust mode, so this line can only come from a selection made
   // while its new value still counted, before its departure was handled.
   EXPECT_THAT(texts, Contains("doFindBestTrustMode: best trustMode is trustDscp_"));
   EXPECT_THAT(texts, Contains("InputConfigSm( a )::doFindBestTcToCosNamedMap ( Ethernet1 )"));
   EXPECT_THAT(texts, Contains("InputSelectorSm::handleInput : inputSrc = a"));
   EXPECT_THAT(texts, Contains("InputConfigSm( a )::doPrepareToDie"));
   EXPECT_THAT(texts, Contains("InputConfigSm( a )::doPrepareToDie : Ethernet1"));
   EXPECT_THAT(texts, Contains("InputSelectorSm::isDefaultConfig : Ethernet1"));
}

// The start-up replay merges the ECN counters of every interface before it
// queues the configuration-version time, its last step.
TEST_F(InputSelectionTest, StartUpQueuesTheVersionTimeLast) {
   em->entityIs("qos/hardware/config", Qos::HwConfig::HwConfigIs("config"));
   // Here the capture has to be in place before start(), because the lines of interest are written
   // by start-up itself.
   Trace::CaptureSink capture("QosSm/6-8");
   start();
   EXPECT_THAT(capture.texts("QosSm"),
               QosTest::holdsLines({"InputSelectorSm::doFindBestEcnIntfQueueCounterConfig",
                                    "InputSelectorSm::handleConfigVersionUpdateTime : 0"}));
}

// A second start-up step of either machine reports the selector's source
// unit, whichever file holds it.
TEST_F(InputSelectionTest, FatalAssertionsReportTheSelectorsUnit) {
   // Gives the selector a per-input machine, which the second check below calls.
   input("a", 10);
   start();
   // Turns a fatal assertion into "unit expression" text, or "none" when nothing is thrown, so
   // that a mismatch prints readably. Exceptions of other types pass through and fail the test.
   auto const unitOf = [](auto&& fn) {
      try {
         fn();
      } catch (Pelko::FatalAssertion const& e) {
         return e.failure.unit + " " + e.failure.expression;
      }
      return std::string("none");
   };
   // start() has already initialized both machines, so calling either handler again violates its
   // !initialized() condition.
   EXPECT_EQ(unitOf([&] { selector()->handleInitialized(); }), "QosInputSelectorSm !initialized()");
   EXPECT_EQ(unitOf([&] { selector()->inputConfigSm("a")->handleInitialized(); }),
             "QosInputSelectorSm !initialized()");
}

}  // namespace
}  // namespace InputTest
