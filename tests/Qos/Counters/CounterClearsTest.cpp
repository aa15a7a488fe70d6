// The clears: what a policy-map's clear zeroes and which baselines it
// moves, by map type; the shadow after a commit; the reset when the
// per-interface counting mode changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Qos/BuiltInNames.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CounterTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace {

using namespace QosTest;

Counts all(Pelko::U64 v) {
   return {v, v, v, v, v, v};
}
PolicerCounts policerAll(Pelko::U64 v) {
   return {v, v, v, v, v, v};
}

struct ClearCase {
   Qos::MapType type;
   bool zeroesPolicersAndIntfs;  // the status's policer and per-interface counts
   bool movesPolicerBaselines;
};

class ClearByMapType : public CounterTest, public testing::WithParamInterface<ClearCase> {};

// A clear sets the status counts to 0 and every baseline of the slices that
// programmed the policy-map to the hardware's values, so that the next poll
// counts only what came after it; rates and running counters stay.
TEST_P(ClearByMapType, ZeroesTheStatusAndMovesTheBaselinesToTheHardware) {
   auto const type = GetParam().type;
   pmap(type, "pm");
   auto const c = cls(type, "pm", "c1");
   c->counterIntfStatusIs("Ethernet1")->outCountIs(4);
   auto const hw = hwClass(*aclSlice("acl0"), type, "pm", "c1");
   auto const hwFap = hwClass(*slice("fap0"), type, "pm", "c1");
   auto const hwPolicer = hw->policerHwStatusIs("p1");
   start();
   c->policerStatusIs("p1");
   countsIs(*hw, all(100));
   countsIs(*hwFap, all(100));
   policerCountsIs(*hwPolicer, policerAll(50));
   poll();
   countsIs(*c->counterIntfStatus("Ethernet1"), all(4));
   double const rate = c->outRate();
   auto const runningBefore = countsOf(*running(type, "pm", "c1"));

   countsIs(*hw, all(200));
   countsIs(*hwFap, all(200));
   policerCountsIs(*hwPolicer, policerAll(70));
   countsIs(*hw->counterIntfStatusIs("Ethernet1"), all(30));
   poller->clears().clearCounters(type, "pm");

   EXPECT_EQ(countsOf(*c), Counts{});
   bool const zeroes = GetParam().zeroesPolicersAndIntfs;
   // The control plane folds no policers; a PDP policy-map's policer counts
   // are not cleared, and keep what grew since the last poll.
   EXPECT_EQ(policerCountsOf(*c->policerStatus("p1")),
             zeroes || type == copp ? PolicerCounts{} : policerAll(70));
   EXPECT_EQ(countsOf(*c->counterIntfStatus("Ethernet1")), zeroes ? Counts{} : all(4));
   EXPECT_EQ(c->outRate(), rate);
   EXPECT_EQ(running(type, "pm", "c1")->outBytes(), runningBefore.outBytes + 100)
       << "the running counter keeps what grew since the last poll";

   auto const acl = baseline("acl0", type, "pm", "c1");
   EXPECT_EQ(countsOf(*acl), all(200));
   EXPECT_EQ(countsOf(*acl->counterIntfStatus("Ethernet1")), all(30));
   if (type != copp) {
      EXPECT_EQ(policerCountsOf(*acl->policerStatus("p1")),
                GetParam().movesPolicerBaselines ? policerAll(70) : policerAll(50));
   }
   auto const fap = baseline("fap0", type, "pm", "c1");
   if (type == copp) {
      EXPECT_EQ(countsOf(*fap), (Counts{.outCount = 200, .dropCount = 200, .yellowCount = 200}))
          << "the packet counts, which a poll folds from there";
   }

   countsIs(*hw, all(230));
   poll();
   EXPECT_EQ(countsOf(*c).outBytes, 30u) << "only what came after the clear";
   EXPECT_EQ(running(type, "pm", "c1")->outBytes(), runningBefore.outBytes + 100 + 30);
}

INSTANTIATE_TEST_SUITE_P(MapTypes, ClearByMapType,
                         testing::Values(ClearCase{copp, false, false}, ClearCase{qos, true, true},
                                         ClearCase{pdp, false, true}),
                         [](auto const& info) { return fmt::format("{}", info.param.type); });

// The classes of either direction count from their own baselines, which a
// clear therefore moves too; otherwise the next poll would bring back what
// a class of direction 1 counted before the clear.
TEST_F(CounterTest, AClearMovesTheBaselinesOfBothDirections) {
   pmap(qos, "pm");
   auto const back = cls(qos, "pm", "c2", out);
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c2", out);
   start();
   hw->outCountIs(40);
   poll();
   hw->outCountIs(90);
   poller->clears().clearCounters(qos, "pm");
   EXPECT_EQ(baseline("s0", qos, "pm", "c2", out)->outCount(), 90u);
   poll();
   EXPECT_EQ(back->outCount(), 0u);
}

TEST_F(CounterTest, AClearMovesThePerInterfaceBaselines) {
   status->perIntfCounterIs(true);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   hw->counterIntfStatusIs("Ethernet1")->outCountIs(100);
   poll();
   hw->counterIntfStatus("Ethernet1")->outCountIs(150);
   poller->clears().clearCounters(qos, "pm");
   poll();
   EXPECT_EQ(c->counterIntfStatus("Ethernet1")->outCount(), 0u);
}

// A control-plane slice in both directories counts its packets from the
// slice directory and its bytes from the ACL slices; a clear moves each
// baseline to its own source. (The hardware is not initialised here, so
// the clear folds nothing first.)
TEST_F(CounterTest, AClearMovesASliceInBothDirectoriesToEachOfItsSources) {
   pmap(copp, "cp");
   auto const c = cls(copp, "cp", "c1");
   auto const fromSlices = hwClass(*slice("s0"), copp, "cp", "c1");
   auto const fromAcl = hwClass(*aclSlice("s0"), copp, "cp", "c1");
   hwStatus->hwInitializedIs(false);
   start();
   countsIs(*fromSlices, all(100));
   countsIs(*fromAcl, all(70));
   poller->clears().clearCounters(copp, "cp");
   EXPECT_EQ(countsOf(*baseline("s0", copp, "cp", "c1")), (Counts{.outCount = 100,
                                                                  .outBytes = 70,
                                                                  .dropCount = 100,
                                                                  .dropBytes = 70,
                                                                  .yellowCount = 100,
                                                                  .yellowBytes = 70}));
   hwStatus->hwInitializedIs(true);
   poll();
   EXPECT_EQ(countsOf(*c), Counts{});
   countsIs(*fromAcl, all(75));
   poll();
   EXPECT_EQ(countsOf(*c), (Counts{.outBytes = 5, .dropBytes = 5, .yellowBytes = 5}));
}

// What a slice counted before a clear stays out of the counts also where
// the slice has not been polled since: the clear makes the baselines the
// slice lacks.
TEST_F(CounterTest, AClearBeforeASlicesFirstPollMakesItsBaselinesAtTheHardwareValues) {
   status->perIntfCounterIs(true);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   start();
   auto const hw = hwClass(*aclSlice("s1"), qos, "pm", "c1");
   hw->counterIntfStatusIs("Ethernet1")->outCountIs(40);
   policerCountsIs(*hw->policerHwStatusIs("p1"), policerAll(500));
   poller->clears().clearCounters(qos, "pm");
   poll();
   EXPECT_EQ(c->counterIntfStatus("Ethernet1")->outCount(), 0u);
   EXPECT_EQ(policerCountsOf(*c->policerStatus("p1")), PolicerCounts{});
}

TEST_F(CounterTest, AClearMakesTheBaselineOfAClassTheShadowDoesNotHoldYet) {
   pmap(qos, "pm");
   start();
   auto const late = cls(qos, "pm", "late");
   hwClass(*aclSlice("s0"), qos, "pm", "late")->outCountIs(70);
   poller->clears().clearCounters(qos, "pm");
   EXPECT_EQ(baseline("s0", qos, "pm", "late")->outCount(), 70u);
   poller->clears().updateHwShadow(qos, "pm");
   poll();
   EXPECT_EQ(late->outCount(), 0u);
}

TEST_F(CounterTest, AClearOfAPolicyMapTheStatusLacksChangesNothing) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   hwClass(*aclSlice("s0"), qos, "pm", "c1")->outCountIs(5);
   start();
   Trace::CaptureSink capture("QosSm/0-9");
   poller->clears().clearCounters(qos, "other");
   EXPECT_EQ(c->outCount(), 5u);
   EXPECT_EQ(capture.texts("QosSm"),
             std::vector<std::string>{"mapType : mapQos_ pmapName : other"});
}

TEST_F(CounterTest, AfterACommitTheShadowHoldsThePolicyMapsClassesAndItsPolicersRestartAtZero) {
   pmap(qos, "pm");
   cls(qos, "pm", "c1");
   cls(qos, "pm", Qos::BuiltInNames::classDefault);
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   countsIs(*hw, all(9));
   hw->policerHwStatusIs("p1")->pktInCountIs(8);
   start();
   aclSlice("s1");
   status->pmapType(qos)->pmap("pm")->cmapCountersDel({"c1", in});
   cls(qos, "pm", "c2");
   poller->clears().updateHwShadow(qos, "pm");
   for (auto const* s : {"s0", "s1"}) {
      EXPECT_TRUE(baseline(s, qos, "pm", "c2")) << s;
      EXPECT_FALSE(baseline(s, qos, "pm", "c1")) << s;
      EXPECT_TRUE(baseline(s, qos, "pm", "class-default"));
      EXPECT_FALSE(baseline(s, qos, "pm", "class-default", out)) << "the status does not hold it";
   }
   cls(qos, "pm", "c1");
   poller->clears().updateHwShadow(qos, "pm");
   auto const b = baseline("s0", qos, "pm", "c1");
   EXPECT_EQ(countsOf(*b), Counts{}) << "made anew";
   poll();
   b->policerStatus("p1")->greenPktCountIs(3);
   b->outCountIs(9);
   poller->clears().updateHwShadow(qos, "pm");
   EXPECT_EQ(policerCountsOf(*b->policerStatus("p1")), PolicerCounts{});
   EXPECT_EQ(b->policerStatus("p1")->greenPktCount(), 0u);
   EXPECT_EQ(b->outCount(), 9u) << "class baselines stay";
}

// The poller starts before the policy-map machines make their statuses, so
// a slice it fills then has none of them: the commit's shadow update gives
// the slice the map type, or that policy-map would never be counted there.
TEST_F(CounterTest, TheShadowUpdateGivesASliceTheMapTypeItWasFilledWithout) {
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   poller->clears().updateHwShadow(qos, "pm");
   ASSERT_TRUE(baseline("s0", qos, "pm", "c1"));
   hw->outCountIs(12);
   poll();
   EXPECT_EQ(c->outCount(), 12u);
}

TEST_F(CounterTest, SwitchingPerInterfaceCountingOnResetsTheAggregatesOfClassesAtTheStatusVersion) {
   pmap(qos, "pm", 2);
   pmap(qos, "lagging", 3);
   auto const c = cls(qos, "pm", "c1");
   auto const l = cls(qos, "lagging", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1", in, 2);
   auto const hwLagging = hwClass(*aclSlice("s0"), qos, "lagging", "c1", in, 2);
   countsIs(*hw, all(10));
   countsIs(*hwLagging, all(10));
   start();
   Trace::CaptureSink capture("QosSm/8-9");
   status->perIntfCounterIs(true);
   EXPECT_EQ(countsOf(*c), Counts{});
   EXPECT_EQ(countsOf(*baseline("s0", qos, "pm", "c1")), Counts{});
   EXPECT_EQ(countsOf(*l), all(10)) << "no slice holds it at the status's version";
   EXPECT_THAT(capture.texts("QosSm"),
               holdsLines({"slice version: 2, status version: 3", "Resetting aggregate counters"}));

   countsIs(*hw->counterIntfStatusIs("Ethernet1"), all(5));
   poll();
   ASSERT_TRUE(c->counterIntfStatus("Ethernet1"));
   status->perIntfCounterIs(false);
   EXPECT_FALSE(c->counterIntfStatus("Ethernet1"));
   EXPECT_FALSE(baseline("s0", qos, "pm", "c1")->counterIntfStatus("Ethernet1"));
   EXPECT_FALSE(running(qos, "pm", "c1")->perIntfCounters("Ethernet1"));
}

}  // namespace
