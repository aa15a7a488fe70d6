// The running class-map counters: a running counter beside every class
// counter, made from the class counter's totals when it is new and kept
// across restarts; its per-interface and policer entries likewise; each
// poll's growth reaching both, clears only the class counters.
#include <gtest/gtest.h>

#include "Qos/Counters/RunningCmapCounterSm.h"
#include "tests/Qos/Counters/CounterTestSupport.h"

namespace {

using namespace QosTest;

TEST_F(CounterTest, AClearLeavesTheRunningCountersAndTheNextPollGrowsBoth) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   hw->outCountIs(30);
   start();
   poller->clears().clearCounters(qos, "pm");
   EXPECT_EQ(c->outCount(), 0u);
   EXPECT_EQ(running(qos, "pm", "c1")->outCount(), 30u);
   hw->outCountIs(45);
   poll();
   EXPECT_EQ(c->outCount(), 15u);
   EXPECT_EQ(running(qos, "pm", "c1")->outCount(), 45u);
}

TEST_F(CounterTest, AClassAddedAgainGetsANewRunningCounter) {
   auto const p = pmap(qos, "pm");
   cls(qos, "pm", "c1");
   start();
   running(qos, "pm", "c1")->outCountIs(500);
   p->cmapCountersDel({"c1", in});
   EXPECT_FALSE(running(qos, "pm", "c1"));
   cls(qos, "pm", "c1");
   EXPECT_EQ(running(qos, "pm", "c1")->outCount(), 0u) << "the earlier totals are gone";
}

// A restart is not a clear: the running counters keep the totals they
// had; only those that do not exist yet start from the class counters.
TEST_F(CounterTest, AtStartUpExistingRunningCountersKeepTheirTotals) {
   auto const p = pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const fresh = cls(qos, "pm", "c2");
   c->outCountIs(10);
   fresh->outCountIs(20);
   c->counterIntfStatusIs("Ethernet1")->outCountIs(3);
   fresh->policerStatusIs("p1")->pktInCountIs(4);
   auto const r = p->runningCmapCountersIs({"c1", in});
   r->outCountIs(900);
   r->perIntfCountersIs("Ethernet1")->outCountIs(90);
   r->perIntfCountersIs("Ethernet9")->outCountIs(1);
   start();
   EXPECT_EQ(r->outCount(), 900u);
   EXPECT_EQ(r->perIntfCounters("Ethernet1")->outCount(), 90u);
   EXPECT_TRUE(r->perIntfCounters("Ethernet9")) << "entries without counterpart are left";
   EXPECT_EQ(running(qos, "pm", "c2")->outCount(), 20u);
   EXPECT_EQ(running(qos, "pm", "c2")->policerCounters("p1")->pktInCount(), 4u);
}

TEST_F(CounterTest, RemovingTheStatusEntriesRemovesTheRunningOnes) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   c->counterIntfStatusIs("Ethernet1");
   c->policerStatusIs("p1");
   start();
   auto const r = running(qos, "pm", "c1");
   ASSERT_TRUE(r->perIntfCounters("Ethernet1"));
   c->counterIntfStatusDel("Ethernet1");
   c->policerStatusDel("p1");
   EXPECT_FALSE(r->perIntfCounters("Ethernet1"));
   EXPECT_FALSE(r->policerCounters("p1"));
   status->pmapType(qos)->pmapDel("pm");
   EXPECT_FALSE(poller->runningCmapCounterSm()->pmapTypeSm(qos)->pmapSm("pm"));
}

TEST_F(CounterTest, AZombieMachineIgnoresItsChangesAlone) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   start();
   auto const tree = poller->runningCmapCounterSm();
   auto const pmapSm = tree->pmapTypeSm(qos)->pmapSm("pm");
   pmapSm->kivDoZombieReactors(true);
   cls(qos, "pm", "c2");
   EXPECT_FALSE(running(qos, "pm", "c2"));
   c->counterIntfStatusIs("Ethernet1");
   EXPECT_TRUE(running(qos, "pm", "c1")->perIntfCounters("Ethernet1")) << "its child is no zombie";
}

// A policy-map status replaced under its name while the tree did not hear
// of it: the next look at the name replaces the machine instead of
// refusing it.
TEST_F(CounterTest, AMachineMadeForAnotherEntryIsReplaced) {
   pmap(qos, "pm");
   cls(qos, "pm", "c1");
   start();
   auto const typeSm = poller->runningCmapCounterSm()->pmapTypeSm(qos);
   auto const old = typeSm->pmapSm("pm");
   poller->hasNotificationActiveIs(false);
   status->pmapType(qos)->pmapDel("pm");
   pmap(qos, "pm");
   cls(qos, "pm", "c2");
   poller->hasNotificationActiveIs(true);
   typeSm->handlePmap("pm");
   auto const replaced = typeSm->pmapSm("pm");
   EXPECT_NE(replaced, old);
   EXPECT_EQ(replaced->pmapStatus(), status->pmapType(qos)->pmap("pm"));
   EXPECT_TRUE(old->zombie());
   EXPECT_TRUE(running(qos, "pm", "c2"));
}

}  // namespace
