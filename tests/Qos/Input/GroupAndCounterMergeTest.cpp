// The scheduler-group and ECN counter merges through the state database:
// per group name the values of the best input, and per queue an ECN counter
// wherever some input with a priority above 0 enables one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/MergeTestSupport.h"

namespace InputTest {
namespace {

// Each test gives the fixture's inputs a priority, starts the agent, then edits the inputs and
// calls run() before it reads the resolved configuration again. Groups are decided by priority,
// name by name, so one interface can take g1 from one input and g2 from another, while ECN
// counters are joined across inputs. Inputs at priority 0 take no part in either merge until their
// priority is raised.
Qos::ShapeRate kbps(Pelko::U32 rate) {
   Qos::ShapeRate r;
   r.rate = Qos::ShapeRateVal(rate);
   return r;
}

class GroupMergeTest : public MergeFixture {
protected:
   static void groupIs(Pelko::Ptr<Qos::Input::Config> const& in, std::string const& intf,
                       std::string const& name, Qos::ShapeRate const& rate) {
      entry(in, intf)->schedulerGroupConfigIs(name)->shapeRateIs(rate);
   }
   // Null means either that the interface has no resolved entry or that the entry lacks the group,
   // so a test that cares which one looks at out() as well.
   Pelko::Ptr<Qos::SchedulerGroupConfig const> outGroup(std::string const& intf,
                                                        std::string const& name) const {
      auto const e = out(intf);
      return e ? e->schedulerGroupConfig(name) : nullptr;
   }
};

TEST_F(GroupMergeTest, EachGroupNameComesFromTheBestInputThatHoldsIt) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   auto zero = input("zero", 0);
   groupIs(low, "Ethernet1", "g1", kbps(1000));
   groupIs(low, "Ethernet1", "g2", kbps(2000));
   // This names g2 without a rate. Since 20 beats 10, the unset rate must win over the 2000 of
   // "low": the merge takes the group whole and fills no gaps from lower inputs.
   entry(high, "Ethernet1")->schedulerGroupConfigIs("g2");
   groupIs(zero, "Ethernet1", "g3", kbps(4000));
   groupIs(zero, "Ethernet2", "g1", kbps(4000));
   start();
   ASSERT_TRUE(outGroup("Ethernet1", "g1"));
   EXPECT_EQ(outGroup("Ethernet1", "g1")->shapeRate(), kbps(1000));
   ASSERT_TRUE(outGroup("Ethernet1", "g2"));
   EXPECT_EQ(outGroup("Ethernet1", "g2")->shapeRate(), Qos::ShapeRate::unset())
       << "the winner's unset values are written";
   EXPECT_FALSE(outGroup("Ethernet1", "g3"));
   EXPECT_FALSE(out("Ethernet2")) << "a priority-0 input makes no empty entry";
   auto const st = status()->intfStatus(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(st && st->schedulerGroupStatus("g1"));
   EXPECT_EQ(st->schedulerGroupStatus("g1")->shapeRate(), kbps(1000));

   groupIs(high, "Ethernet1", "g2", kbps(3000));
   run();
   EXPECT_EQ(outGroup("Ethernet1", "g2")->shapeRate(), kbps(3000));

   entry(high, "Ethernet1")->schedulerGroupConfigDel("g2");
   run();
   EXPECT_EQ(outGroup("Ethernet1", "g2")->shapeRate(), kbps(2000));

   // "high" still has an Ethernet1 entry, but one without groups, and g3 sits at priority 0, so
   // nothing is left to hold the resolved entry.
   entry(low, "Ethernet1")->schedulerGroupConfigDel("g1");
   entry(low, "Ethernet1")->schedulerGroupConfigDel("g2");
   run();
   EXPECT_FALSE(out("Ethernet1")) << "nothing else kept the entry";

   // No group is written here: the change from 0 to 5 alone must bring in both g1 on Ethernet2 and
   // g3 on Ethernet1.
   zero->intfConfigPriorityIs(5);
   run();
   EXPECT_EQ(outGroup("Ethernet2", "g1")->shapeRate(), kbps(4000));
   EXPECT_EQ(outGroup("Ethernet1", "g3")->shapeRate(), kbps(4000));
}

class EcnCounterMergeTest : public MergeFixture {
protected:
   static void counterIs(Pelko::Ptr<Qos::Input::Config> const& in, std::string const& intf, int q,
                         bool enable) {
      in->ecnIntfCounterConfigIs(Plexa::IntfId(intf))
          ->ecnTxQueueCounterConfigIs(txq(q))
          ->counterEnableIs(enable);
   }
   Pelko::Ptr<Qos::EcnIntfCounterConfig const> outCounters(std::string const& intf) const {
      return Pelko::Ptr<Qos::Config const>(config())->ecnIntfCounterConfig(Plexa::IntfId(intf));
   }
   // The queues with an enabled counter in the resolved configuration.
   std::string enabled(std::string const& intf) const {
      auto const c = outCounters(intf);
      // "none" stands for a missing interface entry; an entry without queues would give an empty
      // string, so the two cannot be mixed up.
      if (!c) return "none";
      std::string queues;
      c->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const& e) {
         // A disabled entry left in the output would read as "5(off) " and so fail the comparison
         // instead of passing unseen.
         queues += std::to_string(q.id.value()) + (e->counterEnable() ? "" : "(off)") + " ";
      });
      return queues;
   }
};

// A disabled entry counts as none, whatever its input's priority.
TEST_F(EcnCounterMergeTest, ACounterIsOnWhereAnyInputAbovePriorityZeroEnablesIt) {
   auto a = input("a", 5);
   auto b = input("b", 9);
   auto zero = input("zero", 0);
   // Queue 3 is on through "a" at 5 although "b" at 9 turns it off: the higher priority does not
   // win here as it does for groups.
   counterIs(a, "Ethernet1", 3, true);
   counterIs(b, "Ethernet1", 3, false);
   counterIs(b, "Ethernet1", 5, true);
   counterIs(b, "Ethernet2", 1, false);
   counterIs(zero, "Ethernet2", 2, true);
   counterIs(zero, "Ethernet3", 2, true);
   start();
   EXPECT_EQ(enabled("Ethernet1"), "3 5 ");
   EXPECT_EQ(enabled("Ethernet2"), "none");
   EXPECT_EQ(enabled("Ethernet3"), "none") << "priority 0 supplies nothing";

   counterIs(b, "Ethernet1", 5, false);
   run();
   EXPECT_EQ(enabled("Ethernet1"), "3 ");
   counterIs(a, "Ethernet1", 3, false);
   run();
   EXPECT_EQ(enabled("Ethernet1"), "none") << "the last queue takes the interface entry along";

   zero->intfConfigPriorityIs(1);
   run();
   EXPECT_EQ(enabled("Ethernet2"), "2 ");
   EXPECT_EQ(enabled("Ethernet3"), "2 ");
   zero->intfConfigPriorityIs(0);
   run();
   EXPECT_EQ(enabled("Ethernet3"), "none") << "as at start-up";
   zero->intfConfigPriorityIs(1);
   run();
   counterIs(a, "Ethernet2", 4, true);
   run();
   EXPECT_EQ(enabled("Ethernet2"), "2 4 ");
   a->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet2"));
   run();
   EXPECT_EQ(enabled("Ethernet2"), "2 ");
   inputDel("zero");
   run();
   EXPECT_EQ(enabled("Ethernet2"), "none");
   EXPECT_EQ(enabled("Ethernet3"), "none");
}

TEST_F(EcnCounterMergeTest, EntriesAnEarlierRunLeftForInterfacesNoInputNamesGoAtStartUp) {
   auto a = input("a", 5);
   counterIs(a, "Ethernet1", 3, true);
   // Written straight into the resolved configuration before start(), these stand for what an
   // earlier run left. Queue 6 covers the other case, an interface that an input does name: the
   // stale queue must go while queue 3 appears.
   auto stale = config()->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet9"));
   stale->ecnTxQueueCounterConfigIs(txq(1))->counterEnableIs(true);
   config()->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet1"))->ecnTxQueueCounterConfigIs(txq(6));
   start();
   EXPECT_EQ(enabled("Ethernet9"), "none");
   EXPECT_EQ(enabled("Ethernet1"), "3 ");
}

// Each entry merges its own interface once, so that an input's counters
// cost as many merges as it has interfaces.
TEST_F(EcnCounterMergeTest, ANewEntryMergesItsOwnInterfaceOnly) {
   auto a = input("a", 5);
   for (int p = 1; p <= 4; ++p) counterIs(a, "Ethernet" + std::to_string(p), 0, true);
   start();
   // Made after start() so that the merges of the first four interfaces are not counted.
   Trace::CaptureSink capture("QosSm/6");
   counterIs(a, "Ethernet7", 2, true);
   run();
   auto const texts = capture.texts("QosSm");
   auto const merges = std::count_if(texts.begin(), texts.end(), [](std::string const& t) {
      return t.starts_with("InputSelectorSm::doFindBestEcnIntfQueueCounterConfig");
   });
   // One call of counterIs() makes the interface entry, the queue entry and the flag, so several
   // merges are allowed. None at all is not, or the equality below would hold as 0 == 0.
   EXPECT_GE(merges, 1);
   EXPECT_EQ(std::count(texts.begin(), texts.end(),
                        "InputSelectorSm::doFindBestEcnIntfQueueCounterConfig: Ethernet7"),
             merges)
       << "no other interface is merged";
   EXPECT_EQ(enabled("Ethernet7"), "2 ");
}

}  // namespace
}  // namespace InputTest
