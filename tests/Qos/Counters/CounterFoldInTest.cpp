// The fold-in of hardware counters: growth over the per-slice baseline,
// slices that add up or wait for their version, per-interface counting,
// policers, the control plane's two directories, and rates over the time a
// fold covers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/Qos/Counters/CounterTestSupport.h"

namespace {

using namespace QosTest;

// Gives the six counts one value, so that a single comparison covers them together. It shows a
// field that a fold missed, but not two fields that were swapped; cases that need to tell packets
// from bytes spell the fields out.
Counts all(Pelko::U64 v) {
   return {v, v, v, v, v, v};
}

// The class starts at 40 in the hardware and 0 in the status, so the start-up fold alone brings
// the status to 40 and the first step adds nothing. The later steps add 60, nothing on the fall to
// 30, 20 on the rise to 50, and nothing for the repeated read.
TEST_F(CounterTest, EachCountGrowsByWhatTheHardwareGrewOverItsBaseline) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   countsIs(*hw, all(40));
   start();
   struct Step {
      Pelko::U64 hw, status;
   };
   // A count below its baseline is a hardware restart: nothing is added, and
   // counting resumes from the lower value.
   for (auto const& [hwValue, want] :
        std::vector<Step>{{40, 40}, {100, 100}, {30, 100}, {50, 120}, {50, 120}}) {
      countsIs(*hw, all(hwValue));
      poll();
      EXPECT_EQ(countsOf(*c), all(want)) << "hardware " << hwValue;
      // The baseline follows the hardware down as well as up. Had it stayed at 100 when the
      // hardware fell to 30, the next read of 50 would still lie below it and the 20 that grew in
      // between would be lost.
      EXPECT_EQ(countsOf(*baseline("s0", qos, "pm", "c1")), all(hwValue));
      EXPECT_EQ(countsOf(*running(qos, "pm", "c1")), all(want)) << "no clear came between";
   }
}

// The policy-map stands at version 8 in the status. Slice a has programmed that version, slice b
// still reports 7, so a poll folds a and passes over b until the versions agree.
TEST_F(CounterTest, SlicesAddUpAndASliceWaitsForTheCommittedVersion) {
   pmap(qos, "pm", 8);
   auto const c = cls(qos, "pm", "c1");
   auto const a = hwClass(*aclSlice("a"), qos, "pm", "c1", in, 8);
   auto const b = hwClass(*aclSlice("b"), qos, "pm", "c1", in, 7);
   start();
   a->outCountIs(100);
   b->outCountIs(50);
   poll();
   EXPECT_EQ(c->outCount(), 100u) << "b has programmed version 7 of version 8";
   EXPECT_EQ(baseline("b", qos, "pm", "c1")->outCount(), 0u) << "its baseline waits with it";
   // Asking for the same class again with version 8 only moves the slice's version on; the 50
   // already counted there stays. As b's baseline was left at 0, the whole 50 is still to come,
   // and the total is 130 + 50 = 180.
   hwClass(*aclSlice("b"), qos, "pm", "c1", in, 8);
   a->outCountIs(130);
   poll();
   EXPECT_EQ(c->outCount(), 180u) << "30 from a, and b's 50 now that it has caught up";
}

// The version check that holds a slice back at a poll does not apply here: the slice is at 7, the
// status at 8, and the 70 is counted by the start-up fold with no poll after it.
TEST_F(CounterTest, StartUpFoldsWhateverVersionTheSliceProgrammed) {
   pmap(qos, "pm", 8);
   auto const c = cls(qos, "pm", "c1");
   hwClass(*aclSlice("a"), qos, "pm", "c1", in, 7)->outCountIs(70);
   start();
   EXPECT_EQ(c->outCount(), 70u);
}

TEST_F(CounterTest, PerInterfaceCountingLeavesTheAggregateAndFollowsTheListedInterfaces) {
   status->perIntfCounterIs(true);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   // Growth on the class's own count, which would be folded if per-interface counting were off. It
   // must not show up in the status.
   hw->outCountIs(999);
   countsIs(*hw->counterIntfStatusIs("Ethernet1"), {.outCount = 10, .outBytes = 1000});
   countsIs(*hw->counterIntfStatusIs("Ethernet2"), {.dropCount = 3});
   poll();
   EXPECT_EQ(c->outCount(), 0u) << "the aggregate takes nothing in this mode";
   EXPECT_EQ(countsOf(*c->counterIntfStatus("Ethernet1")),
             (Counts{.outCount = 10, .outBytes = 1000}));
   EXPECT_EQ(countsOf(*c->counterIntfStatus("Ethernet2")), (Counts{.dropCount = 3}));
   EXPECT_EQ(running(qos, "pm", "c1")->perIntfCounters("Ethernet1")->outCount(), 10u);

   // Taking one of two interfaces off the hardware's list while the other grows checks both
   // effects of one poll: Ethernet1 goes from 10 to 15, and Ethernet2 leaves the status, the
   // baseline and the running counters together. A baseline left behind would be subtracted if the
   // interface came back.
   hw->counterIntfStatusDel("Ethernet2");
   hw->counterIntfStatus("Ethernet1")->outCountIs(15);
   poll();
   EXPECT_EQ(c->counterIntfStatus("Ethernet1")->outCount(), 15u);
   EXPECT_FALSE(c->counterIntfStatus("Ethernet2")) << "no longer listed by the hardware";
   EXPECT_FALSE(baseline("s0", qos, "pm", "c1")->counterIntfStatus("Ethernet2"));
   EXPECT_FALSE(running(qos, "pm", "c1")->perIntfCounters("Ethernet2"));

   // An empty list is a case of its own: it does not remove the interfaces one by one as the
   // missing Ethernet2 was removed above, but leaves the status entries as they are.
   hw->counterIntfStatusDelAll();
   poll();
   EXPECT_TRUE(c->counterIntfStatus("Ethernet1")) << "a class listing no interface keeps them";
}

// Between two polls of per-interface counting the entries change while
// the hardware lists as many interfaces as before; the second poll counts
// each interface the hardware lists from its own entries, whatever the
// first one walked.
struct ReshapeCase {
   char const* name;
   // Runs between the two polls. It gets the world as well as the hardware class because some
   // cases alter the status or the baseline, poll once more, or replace the hardware class itself.
   std::function<void(CounterWorld&, Qos::ClassMapHwStatus&)> change;
   std::vector<std::pair<char const*, Pelko::U64>> outCounts;  // after the second poll
   // GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw
   // bytes of the struct. The names hold spaces, which a test name may not, so the suite passes no
   // name generator and its tests are numbered.
   friend void PrintTo(ReshapeCase const& c, std::ostream* os) { *os << c.name; }
};

class PerIntfReshape : public CounterTest, public testing::WithParamInterface<ReshapeCase> {};

TEST_P(PerIntfReshape, TheSecondPollCountsWhatTheHardwareListsNow) {
   status->perIntfCounterIs(true);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   hw->counterIntfStatusIs("Ethernet1")->outCountIs(10);
   hw->counterIntfStatusIs("Ethernet2")->outCountIs(20);
   // Sets the common starting point of the cases: status, running counter and baseline stand at 10
   // for Ethernet1 and 20 for Ethernet2. The expected values in the table are worked out from
   // these.
   poll();
   GetParam().change(*this, *hw);
   poll();
   for (auto const& [intf, out] : GetParam().outCounts) {
      auto const e = c->counterIntfStatus(intf);
      ASSERT_TRUE(e) << intf;
      EXPECT_EQ(e->outCount(), out) << intf;
      EXPECT_EQ(running(qos, "pm", "c1")->perIntfCounters(intf)->outCount(), out) << intf;
   }
   // The loop above looks only at the interfaces it expects, so the size is what catches a
   // leftover entry, such as Ethernet2 after Ethernet3 has taken its place.
   EXPECT_EQ(c->counterIntfStatusSize(), GetParam().outCounts.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PerIntfReshape,
    testing::Values(ReshapeCase{"one interface for another",
                                [](CounterWorld&, Qos::ClassMapHwStatus& hw) {
                                   // One out and one in keeps the list at two, so a comparison of
                                   // sizes alone would see no change. Ethernet3 has no baseline
                                   // and counts its full 7, while Ethernet1 grows from 10 to 11.
                                   hw.counterIntfStatusDel("Ethernet2");
                                   hw.counterIntfStatusIs("Ethernet3")->outCountIs(7);
                                   hw.counterIntfStatus("Ethernet1")->outCountIs(11);
                                },
                                {{"Ethernet1", 11}, {"Ethernet3", 7}}},
                    // The hardware restarted the interface's counter: no growth until
                    // it passes what it was, then only what it grew since.
                    ReshapeCase{"an interface's entry made anew",
                                [](CounterWorld& w, Qos::ClassMapHwStatus& hw) {
                                   hw.counterIntfStatusDel("Ethernet1");
                                   hw.counterIntfStatusIs("Ethernet1")->outCountIs(4);
                                   // This extra poll sees 4 below the baseline of 10: the total
                                   // stays at 10 and the baseline drops to 4. The 6 that follows
                                   // then adds 2, which gives 12. Without the poll, 6 would itself
                                   // be the value below the baseline and the total would stay at
                                   // 10.
                                   w.poll();
                                   hw.counterIntfStatus("Ethernet1")->outCountIs(6);
                                },
                                {{"Ethernet1", 12}, {"Ethernet2", 20}}},
                    ReshapeCase{"a status entry dropped",
                                [](CounterWorld& w, Qos::ClassMapHwStatus& hw) {
                                   // Only the status entry goes; the baseline keeps its 20. The
                                   // entry made anew therefore starts at 0 and takes 25 - 20 = 5.
                                   // The running counter is expected at 5 too, not 25, so it
                                   // starts over with the status entry.
                                   w.cls(qos, "pm", "c1")->counterIntfStatusDel("Ethernet2");
                                   hw.counterIntfStatus("Ethernet2")->outCountIs(25);
                                },
                                {{"Ethernet1", 10}, {"Ethernet2", 5}}},
                    // Without its baseline the interface counts all the hardware holds.
                    ReshapeCase{
                        "a baseline entry dropped",
                        [](CounterWorld& w, Qos::ClassMapHwStatus& hw) {
                           // The reverse of the case before: the status keeps its 10 but nothing
                           // is left to subtract, so the hardware's full 13 is added and the total
                           // becomes 23.
                           w.baseline("s0", qos, "pm", "c1")->counterIntfStatusDel("Ethernet1");
                           hw.counterIntfStatus("Ethernet1")->outCountIs(13);
                        },
                        {{"Ethernet1", 23}, {"Ethernet2", 20}}},
                    ReshapeCase{"the hardware class made anew",
                                [](CounterWorld& w, Qos::ClassMapHwStatus&) {
                                   // The slice gets a new object for the class, so the one the
                                   // test holds is no longer what the slice lists; hence the
                                   // unnamed parameter and the writes through c1. The baselines
                                   // outlive the exchange: 14 against 10 and 21 against 20 add 4
                                   // and 1.
                                   auto const p = w.aclSlice("s0")->pmapType(qos)->pmap({in, "pm"});
                                   p->cmapDel("c1");
                                   auto const c1 = p->cmapIs("c1");
                                   c1->counterIntfStatusIs("Ethernet1")->outCountIs(14);
                                   c1->counterIntfStatusIs("Ethernet2")->outCountIs(21);
                                },
                                {{"Ethernet1", 14}, {"Ethernet2", 21}}}));

struct PolicerCase {
   char const* name;
   std::vector<PolicerCounts> reads;  // the hardware's, one per poll
   // The expected green totals after the last poll. They stand apart from the reads because the
   // hardware values listed there have no green count; the fold derives it.
   Pelko::U64 greenPkt, greenByte;
   friend void PrintTo(PolicerCase const& c, std::ostream* os) { *os << c.name; }
};

class PolicerFold : public CounterTest, public testing::WithParamInterface<PolicerCase> {};

// Green is in minus drop; drop read ahead of in is no green traffic, not a
// count that wrapped, and moves no green baseline: the next read in step
// adds only what green grew.
TEST_P(PolicerFold, PolicerCountsGrowAndGreenIsInMinusDrop) {
   auto const& row = GetParam();
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1")->policerHwStatusIs("p1");
   start();
   // Set after the start-up fold, so the flag can reach the status entry only through a later
   // poll.
   hw->policerPrgmdIs(true);
   for (auto const& read : row.reads) {
      policerCountsIs(*hw, read);
      poll();
   }
   auto const sp = c->policerStatus("p1");
   ASSERT_TRUE(sp);
   // The policer starts at 0 and no field falls from one read to the next in these rows, so the
   // growth adds up to exactly the last read. A row with a falling count would need its own
   // expected values.
   EXPECT_EQ(policerCountsOf(*sp), row.reads.back());
   EXPECT_EQ(sp->greenPktCount(), row.greenPkt);
   // In oneReadOutOfStep the first read gives 100 - 10 = 90 green packets. The second has drop 110
   // above in 105 and must leave the green baseline at 90. The third gives 200 - 110 = 90 again,
   // so nothing is added. Had the baseline gone to 0, the total would be 180.
   EXPECT_EQ(sp->greenByteCount(), row.greenByte);
   EXPECT_TRUE(sp->policerPrgmd());
   EXPECT_EQ(policerCountsOf(*running(qos, "pm", "c1")->policerCounters("p1")), row.reads.back());
   EXPECT_EQ(running(qos, "pm", "c1")->policerCounters("p1")->greenPktCount(), row.greenPkt);
}

// The case names become part of the test names, so they must keep to letters, digits and
// underscores and differ from one another.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolicerFold,
    testing::Values(
        PolicerCase{
            "inAboveDrop", {{.pktIn = 10, .pktDrop = 4, .byteIn = 900, .byteDrop = 100}}, 6, 800},
        PolicerCase{"dropReadAheadOfIn",
                    {{.pktIn = 4, .pktDrop = 10, .byteIn = 100, .byteDrop = 900}},
                    0,
                    0},
        PolicerCase{"yellow", {{.pktIn = 5, .yellowPktIn = 2, .yellowByteIn = 200}}, 5, 0},
        PolicerCase{"oneReadOutOfStep",
                    {{.pktIn = 100, .pktDrop = 10, .byteIn = 1000, .byteDrop = 100},
                     {.pktIn = 105, .pktDrop = 110, .byteIn = 1050, .byteDrop = 1100},
                     {.pktIn = 200, .pktDrop = 110, .byteIn = 2000, .byteDrop = 1100}},
                    90,
                    900}),
    [](auto const& info) { return std::string(info.param.name); });

// A count that would pass 2^64 - 1 stays there: a total never falls back to
// a small number, also when a slice reports the all-ones value some
// hardware writes for "invalid".
TEST(CounterSums, HoldAtTheLimit) {
   constexpr Pelko::U64 max = ~Pelko::U64(0);
   // Just over half the range: two of these make 2^64 + 2, which would wrap to 2, while either one
   // alone fits.
   constexpr Pelko::U64 half = (Pelko::U64(1) << 63) + 1;
   struct Row {
      char const* what;
      // Called after the start and before the final poll, so what it writes to the hardware is
      // growth over baselines of 0. Then read fetches the one count that the row is about.
      std::function<void(CounterWorld&)> run;
      std::function<Pelko::U64(CounterWorld&)> read;
      Pelko::U64 want;
   };
   auto const c1 = [](CounterWorld& w) { return w.cls(qos, "pm", "c1"); };
   auto const hw = [](CounterWorld& w, std::string const& slice) {
      return CounterWorld::hwClass(*w.aclSlice(slice), qos, "pm", "c1");
   };
   Row const rows[] = {
       {"two slices whose growth adds past the limit",
        [&](CounterWorld& w) {
           hw(w, "s0")->outCountIs(half);
           hw(w, "s1")->outCountIs(half);
        },
        [&](CounterWorld& w) { return c1(w)->outCount(); }, max},
       {"their running total",
        [&](CounterWorld& w) {
           hw(w, "s0")->outCountIs(half);
           hw(w, "s1")->outCountIs(half);
        },
        [](CounterWorld& w) { return w.running(qos, "pm", "c1")->outCount(); }, max},
       {"a running total that a slice's all-ones value takes past the limit",
        [&](CounterWorld& w) {
           // The first poll brings the running total to 120, and the clear moves the baselines to
           // 100 and 20. The next fold grows by max - 100 and by 10, so the status still fits, but
           // the running total would reach max + 30 and has to stop at the limit.
           hw(w, "s0")->outCountIs(100);
           hw(w, "s1")->outCountIs(20);
           w.poll();
           w.poller->clears().clearCounters(qos, "pm");
           hw(w, "s0")->outCountIs(max);
           hw(w, "s1")->outCountIs(30);
        },
        [](CounterWorld& w) { return w.running(qos, "pm", "c1")->outCount(); }, max},
       {"a status count near the limit",
        [&](CounterWorld& w) {
           // The status is set near the limit directly while the baseline stays at 0, so the poll
           // adds the full 100. A plain addition would wrap to 94.
           c1(w)->outBytesIs(max - 5);
           hw(w, "s0")->outBytesIs(100);
        },
        [&](CounterWorld& w) { return c1(w)->outBytes(); }, max},
       {"a per-interface count near the limit",
        [&](CounterWorld& w) {
           w.status->perIntfCounterIs(true);
           c1(w)->counterIntfStatusIs("Ethernet1")->dropCountIs(max - 5);
           hw(w, "s0")->counterIntfStatusIs("Ethernet1")->dropCountIs(100);
        },
        [&](CounterWorld& w) { return c1(w)->counterIntfStatus("Ethernet1")->dropCount(); }, max},
       {"a running per-interface count near the limit",
        [&](CounterWorld& w) {
           w.status->perIntfCounterIs(true);
           // The status entry has to come first: the next line looks up the running entry without
           // making it, and no poll lies between.
           c1(w)->counterIntfStatusIs("Ethernet1");
           w.running(qos, "pm", "c1")->perIntfCounters("Ethernet1")->dropCountIs(max - 5);
           hw(w, "s0")->counterIntfStatusIs("Ethernet1")->dropCountIs(100);
        },
        [](CounterWorld& w) {
           return w.running(qos, "pm", "c1")->perIntfCounters("Ethernet1")->dropCount();
        },
        max},
       {"a class policer's count near the limit",
        [&](CounterWorld& w) {
           c1(w)->policerStatusIs("p1")->pktInCountIs(max - 5);
           hw(w, "s0")->policerHwStatusIs("p1")->pktInCountIs(100);
        },
        [&](CounterWorld& w) { return c1(w)->policerStatus("p1")->pktInCount(); }, max},
       {"an interface policer's count near the limit",
        [](CounterWorld& w) {
           // Interface policers belong to no policy-map: their status is under policingStatus,
           // their hardware side under a policing slice, both keyed by this pair. They need a row
           // of their own because the class rows do not reach them.
           Qos::IntfPairKey const eth1{"Ethernet1", {}};
           w.status->policingStatus()->intfPolicerIs(eth1)->counterIs("counter")->byteInCountIs(
               max - 5);
           w.policingSlice("s0")->intfPolicerHwStatusIs(eth1)->counterIs("counter")->byteInCountIs(
               100);
        },
        [](CounterWorld& w) {
           return w.status->policingStatus()
               ->intfPolicer({"Ethernet1", {}})
               ->counter("counter")
               ->byteInCount();
        },
        max},
   };
   for (auto const& row : rows) {
      // A new world for each row, since the rows leave counts at the limit and some switch
      // per-interface counting on. The class is put on both slices, with nothing counted, before
      // the start.
      CounterWorld w;
      w.pmap(qos, "pm");
      c1(w);
      hw(w, "s0");
      hw(w, "s1");
      w.policingSlice("s0");
      w.start();
      row.run(w);
      w.poll();
      EXPECT_EQ(row.read(w), row.want) << row.what;
   }
}

TEST_F(CounterTest, PolicersAreFoldedButForTheControlPlaneAndGoWhenTheSliceDropsThem) {
   pmap(qos, "pm");
   pmap(copp, "cp");
   auto const c = cls(qos, "pm", "c1");
   auto const cc = cls(copp, "cp", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   // The control-plane policer counts 7 in the hardware just as the one in the other policy-map
   // does, so an empty status there comes from the map type and not from a lack of traffic.
   hwClass(*aclSlice("s0"), copp, "cp", "c1")->policerHwStatusIs("p1")->pktInCountIs(7);
   hw->policerHwStatusIs("p1")->pktInCountIs(7);
   hw->policerHwStatusIs("p2")->pktInCountIs(3);
   start();
   EXPECT_EQ(cc->policerStatusSize(), 0u) << "no policer fold for map type 0";
   ASSERT_TRUE(c->policerStatus("p2"));
   hw->policerHwStatusDel("p2");
   poll();
   EXPECT_FALSE(c->policerStatus("p2"));
   EXPECT_FALSE(baseline("s0", qos, "pm", "c1")->policerStatus("p2"));

   // The flag must be set before the poll that finds p1 missing; p2 went the same way a moment ago
   // and was dropped because the flag was not set.
   aclHwStatus->keepAbsentPolicersIs(true);
   hw->policerHwStatusDel("p1");
   poll();
   EXPECT_TRUE(c->policerStatus("p1")) << "kept while the hardware asks to keep them";
}

// At start-up a status policer count below the hardware's is raised to it;
// the running count rises by as much, so that it never goes down.
TEST_F(CounterTest, StartUpRaisesPolicerCountsAndTheRunningCountRisesAsMuch) {
   auto const p = pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   c->policerStatusIs("low")->pktInCountIs(500);
   c->policerStatusIs("high")->pktInCountIs(500);
   // The running counts are put at 1000, apart from the status's 500, to show that they rise by
   // the difference and are not set to the hardware's value: high goes up by 800 - 500 = 300 to
   // 1300, low by nothing.
   auto const r = p->runningCmapCountersIs({"c1", in});
   r->policerCountersIs("low")->pktInCountIs(1000);
   r->policerCountersIs("high")->pktInCountIs(1000);
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   hw->policerHwStatusIs("low")->pktInCountIs(300);
   hw->policerHwStatusIs("high")->pktInCountIs(800);
   start();
   EXPECT_EQ(c->policerStatus("low")->pktInCount(), 500u);
   EXPECT_EQ(c->policerStatus("high")->pktInCount(), 800u);
   EXPECT_EQ(r->policerCounters("low")->pktInCount(), 1000u);
   EXPECT_EQ(r->policerCounters("high")->pktInCount(), 1300u);
   // The baseline takes the hardware's 300 even though the status keeps 500, so later growth is
   // measured from what the hardware really showed.
   EXPECT_EQ(baseline("s0", qos, "pm", "c1")->policerStatus("low")->pktInCount(), 300u);
}

// The two classes are each present in one directory only, which separates the sources: c1 gets its
// packet counts but no bytes from the slice directory, c2 gets packets and bytes from the ACL
// slice.
TEST_F(CounterTest, ControlPlaneTicksFoldPacketsFromTheSliceDirectoryAndAllFromAclSlices) {
   pmap(copp, "cp");
   auto const c = cls(copp, "cp", "c1");
   auto const d = cls(copp, "cp", "c2");
   auto const fromSlices = hwClass(*slice("fap0"), copp, "cp", "c1");
   auto const fromAcl = hwClass(*aclSlice("acl0"), copp, "cp", "c2");
   start();
   countsIs(*fromSlices, all(10));
   countsIs(*fromAcl, all(10));
   poll();
   EXPECT_EQ(countsOf(*c), (Counts{.outCount = 10, .dropCount = 10, .yellowCount = 10}));
   EXPECT_EQ(countsOf(*d), all(10));
}

// A slice that stands in both directories is one slice, counted once: its
// packets from the slice directory, its bytes (and so the rates) from the
// ACL slices. Neither moves the other's baselines, so counts that differ
// between the two add nothing while the hardware stands still.
TEST_F(CounterTest, AControlPlaneSliceInBothDirectoriesCountsItsPacketsAndBytesOnce) {
   Counts const acl{.outCount = 2100, .outBytes = 268800, .dropCount = 2, .dropBytes = 256};
   // Differs from the ACL counts in each field used, so a value taken from the wrong directory
   // shows. The small byte counts, 7 and 9, must not turn up in any total.
   Counts const other{.outCount = 2000, .outBytes = 7, .dropCount = 5, .dropBytes = 9};
   // With twin set, the same slice name stands in both directories; without it, only among the ACL
   // slices, which makes that world the reference for the others.
   struct World {
      CounterWorld w;
      Pelko::Ptr<Qos::ClassMapHwStatus> fromAcl, fromSlices;
      explicit World(bool twin) {
         w.pmap(copp, "cp");
         w.cls(copp, "cp", "c1");
         fromAcl = hwClass(*w.aclSlice("s0"), copp, "cp", "c1");
         if (twin) fromSlices = hwClass(*w.slice("s0"), copp, "cp", "c1");
         w.start();
      }
      Qos::Counter& c() { return *w.cls(copp, "cp", "c1"); }
   };
   // Started together, so they poll together.
   World alone(false), equal(true), unequal(true);
   auto const times = [](Counts c, Pelko::U64 n) {
      // Positional, so the order of the fields matters; the last two are the yellow counts, left
      // at 0.
      return Counts{c.outCount * n, c.outBytes * n, c.dropCount * n, c.dropBytes * n, 0, 0};
   };
   for (Pelko::U64 n = 1; n <= 3; ++n) {
      for (World* x : {&alone, &equal, &unequal}) countsIs(*x->fromAcl, times(acl, n));
      countsIs(*equal.fromSlices, times(acl, n));
      countsIs(*unequal.fromSlices, times(other, n));
      // Polling through one world drives the other two as well, so the hardware values of the
      // three must be in place before this call.
      alone.w.poll();
   }
   ASSERT_EQ(countsOf(alone.c()), times(acl, 3));
   EXPECT_EQ(countsOf(equal.c()), countsOf(alone.c()));
   EXPECT_EQ(equal.c().outRate(), alone.c().outRate());
   EXPECT_EQ(equal.c().dropRate(), alone.c().dropRate());
   EXPECT_GT(alone.c().outRate(), 0);
   EXPECT_EQ(countsOf(unequal.c()),
             (Counts{.outCount = 6000, .outBytes = 806400, .dropCount = 15, .dropBytes = 768}))
       << "packets from the slice directory, bytes from the ACL slices";
   EXPECT_EQ(unequal.c().outRate(), alone.c().outRate());

   Counts const before = countsOf(unequal.c());
   // With one baseline shared by both sources, the packet values 6000 and 6300 would take turns in
   // it and a poll would add 300 though nothing moved.
   alone.w.poll();
   alone.w.poll();
   EXPECT_EQ(countsOf(unequal.c()), before) << "the hardware stood still";
   EXPECT_EQ(countsOf(equal.c()), countsOf(alone.c()));
}

TEST_F(CounterTest, StartUpFoldsControlPlaneAclSlicesOnlyForDynamicClassMaps) {
   pmap(copp, "cp");
   auto const c = cls(copp, "cp", "c1");
   hwClass(*aclSlice("acl0"), copp, "cp", "c1")->outCountIs(5);
   // Keeps the polls out of the picture, so the 5 that is counted, and the 9 that later is not,
   // speak for the start-up fold alone.
   hwStatus->hwInitializedIs(false);
   auto const cmaps = qosAclConfig->cmapTypeIs(copp);
   cmaps->cmapIs("c1", copp)->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
   start();
   EXPECT_EQ(c->outCount(), 5u);
   restart();
   EXPECT_EQ(c->outCount(), 5u);

   cmaps->cmap("c1")->cpTypeIs(Qos::ClassMapCpType::cpTypeNone_);
   hwClass(*aclSlice("acl0"), copp, "cp", "c1")->outCountIs(9);
   restart();
   EXPECT_EQ(c->outCount(), 5u) << "no dynamic class-map: the slice directory alone";
   hwStatus->hwInitializedIs(true);
   poll();
   EXPECT_EQ(c->outCount(), 9u) << "every tick folds the ACL slices";
}

// The rates average the bits of a fold over the time it covers: a period
// after a poll, the seconds since the poll at a clear, nothing at the tick
// right after the start-up fold.
TEST_F(CounterTest, RatesAverageTheBitsOverTheTimeTheFoldCovers) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const back = cls(qos, "pm", "c1", out);
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   auto const hwBack = hwClass(*aclSlice("s0"), qos, "pm", "c1", out);
   countsIs(*hw, all(1000));
   start();
   EXPECT_EQ(c->outRate(), 0) << "the start-up fold covers a time not known";
   // The old rate keeps the weight k and the new average takes the rest, with a load interval of
   // 300 seconds. For 1000 bytes in 10 seconds the average is 800 bits per second and 1 - k about
   // 0.0328, so a rate of 0 rises to about 26.2.
   auto const expected = [](double rate, double bytes, double dt) {
      double const k = std::exp(-dt / 300);
      return k * rate + (1 - k) * bytes * 8 / dt;
   };
   hw->outBytesIs(2000);
   hw->dropBytesIs(1500);
   hw->yellowBytesIs(1100);
   hwBack->outBytesIs(5000);
   poll();
   double const afterPoll = expected(0, 1000, 10);
   EXPECT_DOUBLE_EQ(c->outRate(), afterPoll);
   EXPECT_DOUBLE_EQ(c->dropRate(), expected(0, 500, 10));
   EXPECT_DOUBLE_EQ(c->eir(), expected(0, 100, 10));
   EXPECT_EQ(back->outRate(), 0) << "direction 1 has no rates";
   EXPECT_EQ(back->outBytes(), 5000u);

   advance(3);
   hw->outBytesIs(2600);
   // A clear requested through the configuration folds into the rates, here 600 bytes over 3
   // seconds. The direct call to clearCounters in the next test does not.
   cliCounterConfig->clearPolicyQosCountersIs(now());
   EXPECT_DOUBLE_EQ(c->outRate(), expected(afterPoll, 600, 3));
}

// A clear between polls (a commit's, a service policy's) folds what grew
// into the counts and the running totals, but leaves the rates to the
// polls: the next poll averages over its whole period.
TEST_F(CounterTest, AClearBetweenPollsLeavesTheRates) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   hw->outBytesIs(1000);
   poll();
   double const rate = c->outRate();
   ASSERT_GT(rate, 0);
   advance(3);
   hw->outBytesIs(1600);
   poller->clears().clearCounters(qos, "pm");
   EXPECT_EQ(c->outRate(), rate);
   EXPECT_EQ(running(qos, "pm", "c1")->outBytes(), 1600u);
   hw->outBytesIs(2000);
   poll();
   double const k = std::exp(-10.0 / 300);
   // Only the 400 bytes since the clear enter, yet over the full 10 seconds; the 600 that the
   // clear folded are in the running total but in no rate.
   EXPECT_DOUBLE_EQ(c->outRate(), k * rate + (1 - k) * 400 * 8 / 10);
}

TEST_F(CounterTest, StartUpFoldCoversTheTimeSinceThePreviousRunsLastPoll) {
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   stop();
   advance(90);
   hw->outBytesIs(10000);
   start();
   // The 10000 bytes are 80000 bits, spread over the 90 seconds between the runs. The time of the
   // first run's fold must outlast the stop for this to work.
   EXPECT_DOUBLE_EQ(c->outRate(), (1 - std::exp(-90.0 / 300)) * 80000 / 90);
   double const rate = c->outRate();
   poll();
   EXPECT_DOUBLE_EQ(c->outRate(), std::exp(-10.0 / 300) * rate) << "then a period of nothing";
}

// The policy-map machines make their statuses after the poller has
// started: their first fold covers the time since the start.
TEST_F(CounterTest, AMapTypeFirstFoldedAfterTheStartCountsItsTimeFromTheStart) {
   start();
   // Four seconds of the first period pass before the policy-map exists, and the rate is still
   // taken over 10 seconds, not 6.
   advance(4);
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   hw->outBytesIs(1000);
   poll();
   EXPECT_DOUBLE_EQ(c->outRate(), (1 - std::exp(-10.0 / 300)) * 8000 / 10);
}

TEST_F(CounterTest, NoLoadIntervalGivesTheRateOfThePeriodAlone) {
   config->loadIntervalIs(Qos::LoadInterval(0));
   pmap(qos, "pm");
   auto const c = cls(qos, "pm", "c1");
   auto const hw = hwClass(*aclSlice("s0"), qos, "pm", "c1");
   start();
   hw->outBytesIs(1250);
   poll();
   // The old rate has no weight without an interval, so the result is the plain average: 1250
   // bytes are 10000 bits, over 10 seconds.
   EXPECT_DOUBLE_EQ(c->outRate(), 1000);
}

}  // namespace
