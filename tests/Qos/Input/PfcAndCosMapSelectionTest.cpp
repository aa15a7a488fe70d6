// The PFC port configuration chosen per interface and the global
// cos-to-traffic-class map chosen among whole tables, through the state
// database.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/MergeTestSupport.h"

namespace InputTest {
namespace {

class PfcPortSelectionTest : public MergeFixture {
protected:
   // The child is named "input-Ethernet1" and the like, never the bare interface name, so a test
   // can tell whether the resolved child took over the input's name or got its own.
   static Pelko::Ptr<Pfc::PortConfig> pfcIs(Pelko::Ptr<Qos::Input::Config> const& in,
                                            std::string const& intf, Pelko::U8 priorities) {
      auto p = entry(in, intf)->pfcPortConfigIs("input-" + intf);
      p->enabledIs(true);
      p->prioritiesIs(priorities);
      return p;
   }
   Pelko::Ptr<Pfc::PortConfig const> outPfc(std::string const& intf) const {
      auto const e = out(intf);
      return e ? e->pfcPortConfig() : nullptr;
   }
   // 0xff stands for "no port configuration"; no test here writes that value, so a missing child
   // cannot pass for a real set of priorities.
   Pelko::U8 outPriorities(std::string const& intf) const {
      auto const p = outPfc(intf);
      return p ? p->priorities() : Pelko::U8(0xff);
   }
};

// Ethernet1 has candidates at priorities 10, 20 and 20, and an input at 30 that says nothing about
// PFC. The winners are then removed one by one, so the result steps from 0x10 to 0x20 to 0x08 to
// none.
TEST_F(PfcPortSelectionTest, TheBestInputWithAPortConfigurationGivesItWhole) {
   input("cli", 0)->pfcGlobalEnabledIs(true);
   auto low = input("low", 10);
   auto high = input("high", 20);
   auto top = input("top", 30);
   auto tie = input("tie", 20);
   auto zero = input("zero", 0);
   pfcIs(low, "Ethernet1", 0x08);
   // The watchdog is on by default, so reading it back as off shows that it came from the winner,
   // not from a freshly made child.
   pfcIs(high, "Ethernet1", 0x10)->watchdogEnabledIs(false);
   pfcIs(tie, "Ethernet1", 0x20);
   // The highest priority must not hide the PFC settings below it, as the choice looks only at
   // inputs that have a port configuration. This trust mode also keeps the resolved entry alive at
   // the end of the test.
   entry(top, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   pfcIs(zero, "Ethernet2", 0x40);
   start();
   ASSERT_TRUE(outPfc("Ethernet1"));
   EXPECT_EQ(outPfc("Ethernet1")->priorities(), 0x10) << "top has none; high beats its tie";
   EXPECT_FALSE(outPfc("Ethernet1")->watchdogEnabled());
   EXPECT_EQ(outPfc("Ethernet1")->name(), "Ethernet1") << "named after the interface";
   EXPECT_FALSE(out("Ethernet2")) << "priority 0 never wins";
   auto const st = status()->intfStatus(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(st && st->pfcPortStatus());
   EXPECT_EQ(st->pfcPortStatus()->priorities(), 0x10);

   // The resolved child is updated in place.
   auto const child = outPfc("Ethernet1");
   // Written on the existing input child, without deleting it, so that the pointer comparison
   // below shows the resolved child was changed and not replaced.
   high->intfConfig(Plexa::IntfId("Ethernet1"))->pfcPortConfig()->enabledIs(false);
   high->intfConfig(Plexa::IntfId("Ethernet1"))->pfcPortConfig()->prioritiesIs(0x18);
   run();
   EXPECT_EQ(outPfc("Ethernet1"), child);
   EXPECT_FALSE(child->enabled());
   EXPECT_EQ(child->priorities(), 0x18);

   entry(high, "Ethernet1")->pfcPortConfigDel();
   run();
   EXPECT_EQ(outPriorities("Ethernet1"), 0x20) << "the tie steps in";
   entry(tie, "Ethernet1")->pfcPortConfigDel();
   run();
   EXPECT_EQ(outPriorities("Ethernet1"), 0x08);
   entry(low, "Ethernet1")->pfcPortConfigDel();
   run();
   ASSERT_TRUE(out("Ethernet1")) << "the trust mode keeps the entry";
   EXPECT_FALSE(outPfc("Ethernet1"));
}

TEST_F(PfcPortSelectionTest, AReplacedPortConfigurationIsFollowed) {
   auto cli = input("cli", 20);
   pfcIs(cli, "Ethernet1", 0x08);
   start();
   // Deletion and re-creation happen before the loop runs, so the selector meets a different
   // object under the same input and interface, with no pass in between that sees none.
   entry(cli, "Ethernet1")->pfcPortConfigDel();
   auto const again = pfcIs(cli, "Ethernet1", 0x04);
   run();
   EXPECT_EQ(outPriorities("Ethernet1"), 0x04);
   // The write goes to the new object. It arrives only if the selector now listens to that one and
   // did not merely copy it once.
   again->prioritiesIs(0x02);
   run();
   EXPECT_EQ(outPriorities("Ethernet1"), 0x02);
}

// A winner holding nothing but the PFC defaults is copied like any other.
// It keeps no entry of its own; an entry made later for another setting
// takes it, as a start on the same inputs does.
TEST_F(PfcPortSelectionTest, AWinnerHoldingOnlyDefaultsIsCopiedIntoEveryEntryThatStands) {
   auto cli = input("cli", 20);
   // Ethernet1 has the PFC child alone and Ethernet2 also has a trust mode, so the two differ only
   // in whether something else calls for a resolved entry.
   entry(cli, "Ethernet1")->pfcPortConfigIs("p");
   entry(cli, "Ethernet2")->pfcPortConfigIs("p");
   entry(cli, "Ethernet2")->trustModeIs(Qos::TrustMode::trustDscp_);
   start();
   EXPECT_FALSE(out("Ethernet1")) << "the PFC defaults alone are no configuration";
   ASSERT_TRUE(outPfc("Ethernet2"));
   EXPECT_FALSE(outPfc("Ethernet2")->enabled());
   EXPECT_TRUE(outPfc("Ethernet2")->watchdogEnabled());

   // Nothing is written to the PFC child here. The new entry must still pick it up, and under the
   // interface's name instead of "p".
   entry(cli, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   run();
   ASSERT_TRUE(outPfc("Ethernet1"));
   EXPECT_EQ(outPfc("Ethernet1")->name(), "Ethernet1");
}

// A port configuration brought back to the PFC defaults leaves nothing
// to keep the entry: it goes at once, as a start on the same inputs has
// none, not when some later change happens to look at every entry.
TEST_F(PfcPortSelectionTest, AnEntryLeftWithOnlyPfcDefaultsGoesAtOnce) {
   auto cli = input("cli", 20);
   auto const pfc = pfcIs(cli, "Ethernet1", 0x08);
   pfcIs(cli, "Ethernet2", 0x08);
   start();
   ASSERT_TRUE(outPfc("Ethernet1"));
   // Both fields have to go back to their defaults: with either one still set the child would hold
   // a real setting and the entry would stay. Ethernet2 keeps its own to show that only the
   // cleared interface loses its entry.
   pfc->enabledIs(false);
   pfc->prioritiesIs(0);
   run();
   EXPECT_FALSE(out("Ethernet1"));
   EXPECT_EQ(outPriorities("Ethernet2"), 0x08);
}

class CosToTcMapSelectionTest : public MergeFixture {
protected:
   // The hardware maps CoS c to traffic class c.
   CosToTcMapSelectionTest() {
      // With this identity map an entry such as 2:2 merely repeats the hardware, while 6:3 differs
      // from it; the tests build on that distinction.
      for (int c = 0; c < 8; ++c) hw()->defaultCosToTcMapIs(Qos::Cos(c), Qos::TrafficClass(c));
   }
   // The priority set here ranks whole tables and is separate from the per-interface one given to
   // input(), so "cli" can have 20 there and 0 here. Slots not listed keep what they had.
   static void tableIs(Pelko::Ptr<Qos::Input::Config> const& in, Pelko::U32 priority,
                       std::map<int, int> const& entries) {
      in->configPriorityIs(priority);
      for (auto const& [c, tc] : entries) in->cosToTcMapIs(Qos::Cos(c), Qos::TrafficClass(tc));
   }
   // The resolved table, "cos:tc" for every set slot.
   std::string resolved() const {
      std::string s;
      // Reads one slot beyond the eight that have a hardware default, so a value strayed there
      // would show up. Unset slots are skipped, and each entry ends in a space, as the expected
      // strings do.
      for (int c = 0; c < 9; ++c) {
         auto const tc = config()->cosToTcMap(Qos::Cos(c));
         if (tc.isValid()) s += std::to_string(c) + ":" + std::to_string(tc.value()) + " ";
      }
      return s;
   }
};

// A table competes by its own priority only while at least one entry differs from the hardware's
// map; otherwise the next one is tried, down to the command line's. At first p7 (7) beats p3 (3)
// because of its 6:3, although its 2:2 repeats the hardware.
TEST_F(CosToTcMapSelectionTest, TheTableOfTheBestInputThatDiffersFromTheHardwareIsTaken) {
   auto cli = input("cli", 20);
   auto p3 = input("p3", 0);
   auto p7 = input("p7", 0);
   tableIs(cli, 0, {{1, 1}, {2, 2}});
   tableIs(p3, 3, {{0, 4}, {1, 5}});
   tableIs(p7, 7, {{2, 2}, {6, 3}});
   start();
   EXPECT_EQ(resolved(), "2:2 6:3 ") << "whole, without p3's other entries";
   EXPECT_EQ(status()->cosToTcMap(Qos::Cos(6)), Qos::TrafficClass(3));

   p7->cosToTcMapIs(Qos::Cos(6), Qos::TrafficClass(6));
   run();
   EXPECT_EQ(resolved(), "0:4 1:5 ") << "p7 only repeats the hardware's map now";

   // At priority 0 the table of p3 drops out although 0:4 and 1:5 still differ from the hardware.
   p3->configPriorityIs(0);
   run();
   EXPECT_EQ(resolved(), "1:1 2:2 ") << "the command line's, though it differs in nothing";

   // The hardware now maps 2 to 7, so p7's unchanged 2:2 has become a difference and its table
   // wins again at priority 7.
   hw()->defaultCosToTcMapIs(Qos::Cos(2), Qos::TrafficClass(7));
   run();
   EXPECT_EQ(resolved(), "2:2 6:6 ") << "a new hardware default counts at once";

   // With p7 gone the command line's table returns, since p3 is still at priority 0.
   inputDel("p7");
   run();
   EXPECT_EQ(resolved(), "1:1 2:2 ");
}

TEST_F(CosToTcMapSelectionTest, EqualPrioritiesAreAConflictTheFirstInputWins) {
   auto cli = input("cli", 20);
   auto a = input("a", 0);
   auto b = input("b", 0);
   tableIs(cli, 0, {{3, 3}});
   tableIs(a, 5, {{0, 1}});
   tableIs(b, 5, {{0, 2}});
   auto zero = input("zero", 0);
   // In place before the start, because the conflict is reported while the agent first resolves
   // the inputs.
   Trace::CaptureSink capture("QosSm/0");
   start();
   EXPECT_EQ(resolved(), "0:1 ");
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("InputSelectorSm::doFindBestInputConfig: found two configs ( a, "
                                 "b ) with conflicting configPriority 5"));

   // Dropping the earlier lines leaves only what the next run reports to meet the second
   // expectation.
   capture.clear();
   a->configPriorityIs(0);
   b->configPriorityIs(0);
   // All four inputs now stand at 0. The table 7:1 differs from the hardware and 3:3 does not, yet
   // the command line's is taken.
   tableIs(zero, 0, {{7, 1}});
   run();
   EXPECT_EQ(resolved(), "3:3 ");
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("InputSelectorSm::doFindBestInputConfig: found two configs ( "
                                 "cli, zero ) with conflicting configPriority 0"));
}

}  // namespace
}  // namespace InputTest
