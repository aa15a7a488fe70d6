// The tx-queue merge through the state database: per queue the
// configuration of the input with the highest per-interface priority, the
// hardware's AQM exclusions, and what that leaves in the resolved
// configuration and the queue status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Qos/Input/TxQueueDefaults.h"
#include "Qos/Input/TxQueueMerge.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/MergeTestSupport.h"
#include "tests/support/PublicationLog.h"

namespace InputTest {
namespace {

using Qos::Agent::AqmSet;

class TxQueueMergeTest : public MergeFixture {
protected:
   // Ethernet1's queues, told apart by their weights and their bandwidth
   // weights (the weight and 10 more): "low" (10) 0-3, "high" (20) 1-2,
   // "tie" (20, after "high") 2-3, "zero" (0) 3-4; and a queue of "zero"
   // alone on Ethernet2.
   void fourInputs() {
      auto low = input("low", 10);
      auto high = input("high", 20);
      auto tie = input("tie", 20);
      auto zero = input("zero", 0);
      auto const weighted = [](Pelko::Ptr<Qos::TxQueueConfig> const& c, Pelko::U32 weight) {
         c->weightConfigIs(weight);
         c->bandwidthWeightIs(Qos::BwWeight(weight + 10));
      };
      for (int q : {0, 1, 2, 3}) weighted(queue(low, "Ethernet1", q), 1);
      for (int q : {1, 2}) weighted(queue(high, "Ethernet1", q), 2);
      for (int q : {2, 3}) weighted(queue(tie, "Ethernet1", q), 3);
      for (int q : {3, 4}) weighted(queue(zero, "Ethernet1", q), 4);
      weighted(queue(zero, "Ethernet2", 0), 4);
   }
   void expectFourInputsMerged() {
      std::vector<std::pair<int, Pelko::U32>> const winners{{0, 1}, {1, 2}, {2, 2}, {3, 3}};
      for (auto const& [q, weight] : winners) {
         SCOPED_TRACE("queue " + std::to_string(q));
         ASSERT_TRUE(outQueue("Ethernet1", q));
         EXPECT_EQ(outQueue("Ethernet1", q)->weightConfig(), weight);
         EXPECT_EQ(outQueue("Ethernet1", q)->bandwidthWeight(), Qos::BwWeight(weight + 10));
         ASSERT_TRUE(statusQueue("Ethernet1", q)) << "a weight alone is a queue setting";
         EXPECT_EQ(statusQueue("Ethernet1", q)->weightStatus(), weight);
      }
      EXPECT_FALSE(outQueue("Ethernet1", 4)) << "priority 0 never wins";
      EXPECT_FALSE(out("Ethernet2")) << "a priority-0 input makes no empty entry";
   }
};

TEST_F(TxQueueMergeTest, EachQueueComesFromTheBestInputAtStartUpAndLater) {
   fourInputs();
   start();
   expectFourInputsMerged();
}

TEST_F(TxQueueMergeTest, InputsAddedAfterStartUpMergeTheSame) {
   start();
   fourInputs();
   run();
   expectFourInputsMerged();
}

TEST_F(TxQueueMergeTest, PriorityChangesAndDeparturesChooseAgain) {
   fourInputs();
   start();
   inputAt("low")->intfConfigPriorityIs(30);
   run();
   for (int q : {0, 1, 2, 3}) EXPECT_EQ(outQueue("Ethernet1", q)->weightConfig(), 1u) << q;

   inputAt("zero")->intfConfigPriorityIs(40);
   run();
   EXPECT_EQ(outQueue("Ethernet1", 4)->weightConfig(), 4u);
   EXPECT_EQ(outQueue("Ethernet2", 0)->weightConfig(), 4u);

   inputDel("zero");
   inputDel("low");
   run();
   EXPECT_FALSE(outQueue("Ethernet1", 0));
   EXPECT_EQ(outQueue("Ethernet1", 3)->weightConfig(), 3u);
   EXPECT_FALSE(out("Ethernet2"));

   entry(inputAt("tie"), "Ethernet1")->txQueueConfigDel(txq(3));
   inputAt("high")->intfConfigDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_FALSE(outQueue("Ethernet1", 3));
   EXPECT_EQ(outQueue("Ethernet1", 2)->weightConfig(), 3u);
}

struct LoneQueueCase {
   std::string name;
   std::function<void(Qos::TxQueueConfig&)> set;
   bool reachesOutput;
   bool reachesStatus;
};

// What a queue holding a single setting does, in the resolved
// configuration and in the status alike: a weight, a rate or a guaranteed
// bandwidth makes it a configured queue; the ECN delay threshold, a shape
// rate's percent without a rate and a guaranteed bandwidth's unit without a
// value do not.
TEST_F(TxQueueMergeTest, AQueueWithOneSettingIsConfiguredUnlessItShapesAndGuaranteesNothing) {
   std::vector<LoneQueueCase> const cases{
       {"shape rate",
        [](auto& q) {
           Qos::ShapeRate r;
           r.rate = Qos::ShapeRateVal(30);
           r.percent = Qos::Percent(30);
           q.shapeRateIs(r);
        },
        true, true},
       {"guaranteed bandwidth",
        [](auto& q) {
           Qos::GuaranteedBw g;
           g.bw = Qos::GuaranteedBwVal(2000);
           q.guaranteedBwIs(g);
        },
        true, true},
       {"shape rate percent without a rate",
        [](auto& q) {
           Qos::ShapeRate r;
           r.percent = Qos::Percent(30);
           q.shapeRateIs(r);
        },
        false, false},
       {"guaranteed bandwidth unit without a value",
        [](auto& q) {
           Qos::GuaranteedBw g;
           g.unit = Qos::GuaranteedBwUnit::guaranteedBwPercent_;
           q.guaranteedBwIs(g);
        },
        false, false},
       {"weight", [](auto& q) { q.weightConfigIs(9); }, true, true},
       {"ecn delay threshold",
        [](auto& q) {
           q.ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
        },
        false, false},
       {"nothing", [](auto&) {}, false, false},
   };
   auto cli = input("cli", 20);
   for (std::size_t i = 0; i < cases.size(); ++i) {
      entry(cli, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
      cases[i].set(*queue(cli, "Ethernet1", static_cast<int>(i)));
   }
   start();
   for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(bool(outQueue("Ethernet1", static_cast<int>(i))), cases[i].reachesOutput);
      EXPECT_EQ(bool(statusQueue("Ethernet1", static_cast<int>(i))), cases[i].reachesStatus);
   }
   ASSERT_TRUE(statusQueue("Ethernet1", 0));
   EXPECT_EQ(statusQueue("Ethernet1", 0)->shapeRate().rate, Qos::ShapeRateVal(30'000'000))
       << "30 % of 100 Gbps";
}

TEST_F(TxQueueMergeTest, ADefaultQueueInTheWinningInputRemovesTheQueue) {
   auto low = input("low", 10);
   auto high = input("high", 20);
   queue(low, "Ethernet1", 1)->weightConfigIs(5);
   queue(high, "Ethernet1", 1)->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   entry(high, "Ethernet1")->trustModeIs(Qos::TrustMode::trustDscp_);
   start();
   EXPECT_FALSE(outQueue("Ethernet1", 1)) << "the lower input's queue does not step in";

   entry(high, "Ethernet1")->txQueueConfigDel(txq(1));
   run();
   ASSERT_TRUE(outQueue("Ethernet1", 1));
   EXPECT_EQ(outQueue("Ethernet1", 1)->weightConfig(), 5u);

   queue(high, "Ethernet1", 1);
   run();
   EXPECT_FALSE(outQueue("Ethernet1", 1));
   ASSERT_TRUE(out("Ethernet1")) << "the trust mode keeps the entry";
}

AqmSet aqm(std::string const& names) {
   AqmSet s;
   s.ecn = names.find("ecn ") != std::string::npos;
   s.ecnDelay = names.find("delay") != std::string::npos;
   s.wred = names.find("wred") != std::string::npos;
   s.dpWred = names.find("dpWred") != std::string::npos;
   s.nonEct = names.find("nonEct") != std::string::npos;
   s.bufferBasedDecn = names.find("decn") != std::string::npos;
   return s;
}

void aqmIs(Qos::TxQueueConfig& q, AqmSet const& s, Qos::QueueThreshold min) {
   if (s.ecn) q.ecnConfigIs(thresholds(min));
   if (s.ecnDelay) q.ecnDelayConfigIs(thresholds(min));
   if (s.wred) q.wredConfigIs(thresholds(min));
   if (s.nonEct) q.nonEctConfigIs(thresholds(min));
   if (s.bufferBasedDecn)
      q.bufferBasedDecnConfigIs({min, 2 * min, Qos::QueueThresholdUnit::bytes_});
   if (s.dpWred)
      q.dpConfigIs()->dpWredConfigIs(Qos::DropPrecedence(1), min, 2 * min,
                                     Qos::QueueThresholdUnit::bytes_, Qos::Percent(5), 1);
}

struct ExclusionCase {
   std::string flags;  // "X" ecnWredExclusive, "S" delay ECN supported, "D" delay ECN exclusive
   std::string winner;
   std::string expected;
};

// An earlier winner holding every kind is displaced by one holding some:
// the resolved queue holds exactly what the hardware takes of the new
// winner's, nothing of the earlier one's.
TEST_F(TxQueueMergeTest, TheHardwareExclusionsShapeWhatTheWinnerBrings) {
   std::vector<ExclusionCase> const cases{
       {"", "ecn wred", "ecn wred"},
       {"X", "ecn wred", ""},
       {"X", "ecn nonEct", "ecn nonEct"},
       {"X", "dpWred nonEct", ""},
       {"", "nonEct wred", "nonEct"},
       {"", "nonEct dpWred", "nonEct"},
       {"S", "delay", "delay"},
       {"", "delay ecn ", "ecn "},
       {"SD", "delay ecn ", ""},
       {"SD", "delay", "delay"},
       {"SD", "decn wred", "decn wred"},
       {"D", "delay wred", ""},
       {"S", "delay decn wred", "delay decn wred"},
   };
   auto earlier = input("earlier", 10);
   auto later = input("later", 20);
   start();
   for (std::size_t i = 0; i < cases.size(); ++i) {
      auto const& c = cases[i];
      SCOPED_TRACE("flags '" + c.flags + "', winner '" + c.winner + "'");
      hw()->ecnWredExclusiveIs(c.flags.find('X') != std::string::npos);
      hw()->ecnDelayConfigSupportedIs(c.flags.find('S') != std::string::npos);
      hw()->ecnDelayConfigExclusiveIs(c.flags.find('D') != std::string::npos);
      int const q = static_cast<int>(i % 8);
      std::string const intf = i < 8 ? "Ethernet1" : "Ethernet2";
      auto e = queue(earlier, intf, q);
      e->weightConfigIs(1);
      aqmIs(*e, aqm("ecn delay wred dpWred nonEct decn"), 100);
      run();
      auto w = queue(later, intf, q);
      w->weightConfigIs(7);
      aqmIs(*w, aqm(c.winner), 200);
      run();
      auto const o = outQueue(intf, q);
      ASSERT_TRUE(o);
      EXPECT_EQ(o->weightConfig(), 7u);
      EXPECT_EQ(Qos::Agent::aqmOf(*o), aqm(c.expected));
      for (auto const& kept : {o->ecnConfig(), o->wredConfig(), o->nonEctConfig()})
         EXPECT_TRUE(!kept || kept->minThreshold == 200u) << "the winner's own values";
   }
}

struct CapabilityCase {
   std::string name;
   std::function<void(Qos::HwStatus&, bool)> set;
   std::string winner;
   std::string flagClear;
   std::string flagSet;
};

// Each capability flag, flipped on its own, merges the queues again: the
// resolved queue holds what the hardware takes as a start would give it.
TEST_F(TxQueueMergeTest, EveryCapabilityChangeMergesAgainAndSoDoesReadiness) {
   std::vector<CapabilityCase> const cases{
       {"ecnWredExclusive", [](auto& hw, bool on) { hw.ecnWredExclusiveIs(on); }, "ecn wred",
        "ecn wred", ""},
       {"ecnDelayConfigSupported", [](auto& hw, bool on) { hw.ecnDelayConfigSupportedIs(on); },
        "delay", "", "delay"},
       {"ecnDelayConfigExclusive", [](auto& hw, bool on) { hw.ecnDelayConfigExclusiveIs(on); },
        "delay wred", "delay wred", ""},
   };
   auto cli = input("cli", 20);
   start();
   for (std::size_t i = 0; i < cases.size(); ++i) {
      auto const& c = cases[i];
      SCOPED_TRACE(c.name);
      int const q = static_cast<int>(i);
      auto const resolved = [&] {
         auto const o = outQueue("Ethernet1", q);
         return o ? std::optional(Qos::Agent::aqmOf(*o)) : std::nullopt;
      };
      hw()->ecnDelayConfigSupportedIs(c.name != "ecnDelayConfigSupported");
      auto const w = queue(cli, "Ethernet1", q);
      w->weightConfigIs(1);
      aqmIs(*w, aqm(c.winner), 100);
      run();
      EXPECT_EQ(resolved(), aqm(c.flagClear));
      c.set(*hw(), true);
      run();
      EXPECT_EQ(resolved(), aqm(c.flagSet));
      c.set(*hw(), false);
      run();
      EXPECT_EQ(resolved(), aqm(c.flagClear));
   }

   Trace::CaptureSink capture("QosSm/6");
   hw()->hwInitializedIs(false);
   run();
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("InputSelectorSm::doFindBestIntfTxQueueConfig : Ethernet1"));
}

// The readiness flag is none of the merge's inputs: once a full run has
// merged every interface, flipping it either way merges none again and
// leaves the resolved queues as they are, while a capability that changed
// in between still merges.
TEST_F(TxQueueMergeTest, TheReadinessFlagAloneMergesNoInterfaceAgain) {
   auto cli = input("cli", 20);
   for (char const* intf : {"Ethernet1", "Ethernet2"}) {
      auto const w = queue(cli, intf, 0);
      w->weightConfigIs(1);
      aqmIs(*w, aqm("ecn wred"), 100);
   }
   start();
   auto const& merged = Qos::Agent::TxQueueMerge::intfsMerged();
   auto const flip = [&](bool ready) {
      return Pelko::workOf(merged, [&] {
         hw()->hwInitializedIs(ready);
         run();
      });
   };
   // The start-up merged interface by interface: the first full run
   // merges every interface once, as before.
   EXPECT_EQ(flip(false), 2u);
   for (bool ready : {true, false, true}) {
      SCOPED_TRACE(ready ? "rise" : "fall");
      EXPECT_EQ(flip(ready), 0u);
      EXPECT_EQ(Qos::Agent::aqmOf(*outQueue("Ethernet1", 0)), aqm("ecn wred"));
   }
   hw()->hwInitializedIs(false);
   EXPECT_EQ(Pelko::workOf(merged,
                           [&] {
                              hw()->ecnWredExclusiveIs(true);
                              run();
                           }),
             2u);
   EXPECT_EQ(flip(true), 0u);
   EXPECT_EQ(outQueue("Ethernet2", 0)->weightConfig(), 1u);
   EXPECT_EQ(Qos::Agent::aqmOf(*outQueue("Ethernet2", 0)), aqm(""));
}

// The merge that takes an interface's last queue away leaves its entry
// carrying nothing: the entry goes at the end of that run, as a start on
// the same inputs makes none.
TEST_F(TxQueueMergeTest, AnEntryLeftWithoutItsLastQueueGoes) {
   auto cli = input("cli", 20);
   queue(cli, "Ethernet1", 0)->weightConfigIs(3);
   queue(cli, "Ethernet2", 1)->weightConfigIs(3);
   start();
   ASSERT_TRUE(out("Ethernet1") && out("Ethernet2"));

   queue(cli, "Ethernet1", 0)->weightConfigIs(0);
   entry(cli, "Ethernet2")->txQueueConfigDel(txq(1));
   run();
   EXPECT_FALSE(out("Ethernet1")) << "its queue holds defaults alone";
   EXPECT_FALSE(out("Ethernet2")) << "its queue is gone";
}

// Every reader of a resolved queue or interface recomputes all of it on
// each write, so an input that comes or goes writes only what it decides:
// what another input holds is chosen again and, being the same, left as
// it is.
TEST_F(TxQueueMergeTest, AnInputComingOrGoingRewritesNothingItDoesNotDecide) {
   auto cli = input("cli", 10);
   auto const e = entry(cli, "Ethernet1");
   e->trustModeIs(Qos::TrustMode::trustCos_);
   auto q = queue(cli, "Ethernet1", 0);
   q->weightConfigIs(3);
   q->ecnConfigIs(thresholds());
   q->dropThresholdsIs(Qos::DropPrecedence(1), Qos::PercentAllowedZero(50));
   Qos::ShapeRate rate;
   rate.rate = Qos::ShapeRateVal(1000);
   e->schedulerGroupConfigIs("g")->shapeRateIs(rate);
   e->pfcPortConfigIs("Ethernet1")->prioritiesIs(24);
   auto small = input("small", 20);
   entry(small, "Ethernet1")->defaultDscpIs(Qos::Dscp(10));
   start();
   auto const o = config()->intfConfig(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(o && o->txQueueConfig(txq(0)) && o->pfcPortConfig() && o->schedulerGroupConfig("g"));
   QosTest::PublicationLog intf(*o), queue0(*o->txQueueConfig(txq(0))), pfc(*o->pfcPortConfig()),
       group(*o->schedulerGroupConfig("g"));
   for (bool present : {false, true}) {
      SCOPED_TRACE(present ? "returning" : "leaving");
      if (present)
         em->entityIs(inputPath("small"), small);
      else
         inputDel("small");
      run();
      EXPECT_EQ(o->defaultDscp(), present ? Qos::Dscp(10) : Qos::Dscp());
      EXPECT_EQ(intf.attrs(), std::vector<Pelko::FieldId>{Qos::IntfConfig::Attr::defaultDscp});
      EXPECT_EQ(queue0.total() + pfc.total() + group.total(), 0u);
      intf.clear();
   }
   EXPECT_EQ(o->trustMode(), Qos::TrustMode::trustCos_);
   EXPECT_EQ(o->txQueueConfig(txq(0))->weightConfig(), 3u);
   EXPECT_EQ(o->pfcPortConfig()->priorities(), 24u);
}

TEST_F(TxQueueMergeTest, ThresholdsOfADropPrecedenceAreReplacedOnlyWhenTheyDiffer) {
   auto cli = input("cli", 20);
   auto q = queue(cli, "Ethernet1", 0);
   auto dp = q->dpConfigIs();
   auto const threshold = [&](int d, Qos::Weight weight) {
      dp->dpWredConfigDel(Qos::DropPrecedence(d));
      dp->dpWredConfigIs(Qos::DropPrecedence(d), 10, 20, Qos::QueueThresholdUnit::bytes_,
                         Qos::Percent(5), weight);
   };
   threshold(1, 1);
   threshold(2, 1);
   start();
   auto const outDp = [&] { return outQueue("Ethernet1", 0)->dpConfig(); };
   auto const dp1 = outDp()->dpWredConfig(Qos::DropPrecedence(1));
   auto const dp2 = outDp()->dpWredConfig(Qos::DropPrecedence(2));
   ASSERT_TRUE(dp1 && dp2);

   threshold(1, 2);
   run();
   auto const newDp1 = outDp()->dpWredConfig(Qos::DropPrecedence(1));
   ASSERT_TRUE(newDp1);
   EXPECT_NE(newDp1, dp1) << "a weight apart: made again";
   EXPECT_EQ(newDp1->weight(), 2u);
   EXPECT_EQ(outDp()->dpWredConfig(Qos::DropPrecedence(2)), dp2) << "equal: left in place";
   auto const st = statusQueue("Ethernet1", 0);
   ASSERT_TRUE(st && st->dpStatus() && st->dpStatus()->dpWredStatus(Qos::DropPrecedence(1)));
   EXPECT_EQ(st->dpStatus()->dpWredStatus(Qos::DropPrecedence(1))->weight(), 2u);

   q->weightConfigIs(3);
   q->dpConfigDel();
   run();
   EXPECT_EQ(outDp()->dpWredConfigSize(), 0u) << "the input's child went: so do its thresholds";

   q->dpConfigIs();
   dp = q->dpConfig();
   threshold(0, 4);
   run();
   ASSERT_TRUE(outDp()->dpWredConfig(Qos::DropPrecedence(0))) << "the new child is followed";
}

}  // namespace
}  // namespace InputTest
