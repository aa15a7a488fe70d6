// The interface-policer counters: one status counter per applied policer
// and direction, summed over the slices by growth over each slice's
// baseline; the clears a configuration entry (an interface or a whole LAG)
// and the command line ask for; and the reactors that follow the
// configuration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Qos/Counters/IntfPolicerCounters.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CounterTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace {

using namespace QosTest;
using Dir = InterfacePolicing::PolicerDir;
using Qos::Agent::IntfPolicerCounters;

// One number in all six fields keeps a table row short, and a field the code under test left out
// shows as a difference.
PolicerCounts six(Pelko::U64 v) {
   return {v, v, v, v, v, v};
}

// The delta rule of one policer in one slice, as a table.
TEST(IntfPolicerDeltaRule, GrowthGoesIntoTheStatusAndTheBaselineFollowsTheHardware) {
   // The first three are the values before the update. The baseline afterwards needs no column,
   // since it must equal hw in every row.
   struct Row {
      Pelko::U64 status, hw, baseline, statusAfter;
   };
   // Growth adds the difference: 100 + (150 - 100) = 150. A count that fell, 30 under 150, adds
   // nothing but moves the baseline down to 30, so the next row adds 35 - 30 and gives 155. In the
   // last row a plain sum would wrap round to 94; the total stays at the largest value instead.
   for (auto const& r : std::vector<Row>{{0, 100, 0, 100},      // first sight: the whole count
                                         {100, 150, 100, 150},  // growth
                                         {150, 30, 150, 150},   // a hardware restart
                                         {150, 35, 30, 155},    // counted again from there
                                         {7, 9, 9, 7},          // no change
                                         // held at the limit
                                         {~Pelko::U64(0) - 5, 100, 0, ~Pelko::U64(0)}}) {
      // Fresh entities for each row, so nothing carries over; a row that continues another one
      // repeats its values.
      auto const status = Qos::PolicerCounter::PolicerCounterIs("status");
      auto const hw = Qos::PolicerCounter::PolicerCounterIs("hw");
      auto const base = Qos::PolicerCounter::PolicerCounterIs("base");
      policerCountsIs(*status, six(r.status));
      policerCountsIs(*hw, six(r.hw));
      policerCountsIs(*base, six(r.baseline));
      // Set to something other than zero so that copying them into the status or the baseline
      // would show below.
      hw->greenPktCountIs(5);
      hw->outRateIs(1.5);
      // Called directly, with no poller or clock. The three arguments have one type, so their
      // order, status, hardware, baseline, is up to the caller.
      IntfPolicerCounters::updateIntfPolicingCountersEntities(*status, *hw, *base);
      EXPECT_EQ(policerCountsOf(*status), six(r.statusAfter)) << r.hw << " over " << r.baseline;
      EXPECT_EQ(policerCountsOf(*base), six(r.hw));
      EXPECT_EQ(status->greenPktCount(), 0u) << "green and rates are not this rule's";
      EXPECT_EQ(base->greenPktCount(), 0u);
      EXPECT_EQ(status->outRate(), 0);
   }
}

class IntfPolicerTest : public CounterTest {
protected:
   // A key names the member port first and the LAG second. An empty LAG means the port on its own,
   // and an empty port, as in lag1, means the whole LAG. member3 sits in another LAG, as the
   // control for LAG clears.
   Qos::IntfPairKey const eth1{"Ethernet1", {}};
   Qos::IntfPairKey const member1{"Ethernet1", "Port-Channel1"};
   Qos::IntfPairKey const member2{"Ethernet2", "Port-Channel1"};
   Qos::IntfPairKey const lag1{{}, "Port-Channel1"};
   Qos::IntfPairKey const member3{"Ethernet3", "Port-Channel2"};

   // Present from the start, because the world's constructor makes the policing status.
   Pelko::Ptr<Qos::PolicingStatus> policing() const { return status->policingStatus(); }
   // The world does not make the policing configuration itself. Tests that need one call this
   // before start(), so the poller finds it there.
   Pelko::Ptr<Qos::PolicingConfig> policingConfig() { return config->policingConfigIs(); }
   // The status entry, as the interface-policing machinery makes it.
   Pelko::Ptr<Qos::IntfPolicerInfoStatus> applied(Dir dir, Qos::IntfPairKey const& key) {
      // A policer counts only once it has this entry; without it the poll ignores what the
      // hardware reports.
      return policing()->intfPolicerIs(dir, key);
   }
   // The hardware counter of the pair in one slice.
   Pelko::Ptr<Qos::PolicerCounter> hwCounter(std::string const& slice, Dir dir,
                                             Qos::IntfPairKey const& key) {
      // Makes the slice, the entry and the counter when missing and gives back the same ones
      // later, so a test can call it again to write new values. On a running poller the first call
      // for a slice also brings its shadow slice.
      return policingSlice(slice)->intfPolicerHwStatusIs(dir, key)->counterIs("counter");
   }
   Pelko::Ptr<Qos::PolicerCounter> total(Dir dir, Qos::IntfPairKey const& key) {
      // Goes through applied(), which makes a missing entry, so asking for a total can itself add
      // one to the status. The counter lookup makes nothing and gives null until something has
      // created the counter.
      auto const entry = applied(dir, key);
      return entry->counter("counter");
   }
   Pelko::Ptr<Qos::PolicerCounter> base(std::string const& slice, Qos::IntfPairKey const& key) {
      // Reads the input collection; the other directions keep baselines elsewhere. The shadow
      // slice must exist, as it is used unchecked. The baseline key is one string made from the
      // pair, plain "Ethernet1" for eth1.
      return shadow->sliceStatusBase(slice)->intfPolicerCounter(Qos::getIntfNameFromIntfPair(key));
   }
};

TEST_F(IntfPolicerTest, TheStatusCounterSumsTheGrowthOfEverySlice) {
   applied(Dir::policerDirInput_, eth1);
   auto const a = hwCounter("a", Dir::policerDirInput_, eth1);
   auto const b = hwCounter("b", Dir::policerDirInput_, eth1);
   start();
   // Both slices report the same count, so a total of 100 would mean that one slice had replaced
   // the other instead of being added.
   a->pktInCountIs(100);
   b->pktInCountIs(100);
   poll();
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 200u);
   EXPECT_EQ(base("a", eth1)->pktInCount(), 100u);
   // Slice a falls from 100 to 40: nothing is added and its baseline drops to 40. The 45 that
   // follows adds 5, while b stays at 100 and adds nothing, so 200 becomes 205.
   a->pktInCountIs(40);  // the slice's agent restarted
   b->pktInCountIs(100);
   poll();
   a->pktInCountIs(45);
   poll();
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 205u);
}

// Between two polls the entries of two policers change while the hardware
// lists as many as before; the second poll counts each policer the
// hardware lists from its own entries, whatever the first one walked.
class IntfPolicerReshape;

struct PolicerReshapeCase {
   char const* name;
   // Runs after the first poll and before the last one. It may poll in between, as the cases of a
   // restarted hardware count do.
   std::function<void(IntfPolicerReshape&)> change;
   // Port names with the totals expected; a port that is not listed is not checked.
   std::vector<std::pair<char const*, Pelko::U64>> pktIn;  // after the second poll
   // GoogleTest finds this by argument lookup and prints the case's name, where it would otherwise
   // dump the bytes of the struct.
   friend void PrintTo(PolicerReshapeCase const& c, std::ostream* os) { *os << c.name; }
};

// The using declarations make protected fixture members public, because the cases' lambdas stand
// outside the class and reach it through a reference.
class IntfPolicerReshape : public IntfPolicerTest,
                           public testing::WithParamInterface<PolicerReshapeCase> {
public:
   using IntfPolicerTest::applied;
   using IntfPolicerTest::policing;
   // The key of a port on its own, outside any LAG.
   static Qos::IntfPairKey port(char const* name) { return {name, {}}; }
   Pelko::Ptr<Qos::PolicerCounter> hw(char const* name) {
      return hwCounter("a", Dir::policerDirInput_, port(name));
   }
};

TEST_P(IntfPolicerReshape, TheSecondPollCountsWhatTheHardwareListsNow) {
   // All three ports have status entries, but only two get hardware counters before the first
   // poll. Ethernet3 is left for a case to bring in.
   for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"})
      applied(Dir::policerDirInput_, port(p));
   hw("Ethernet1")->pktInCountIs(10);
   hw("Ethernet2")->pktInCountIs(20);
   start();
   // After this the totals and baselines stand at 10 and 20, which the expected values of the
   // cases build on.
   poll();
   GetParam().change(*this);
   poll();
   // The local name in hides the direction constant of the same name inside this loop.
   for (auto const& [p, in] : GetParam().pktIn) {
      auto const counter = total(Dir::policerDirInput_, port(p));
      // Stops the test here when no counter was made, instead of reading through a null pointer in
      // the next check.
      ASSERT_TRUE(counter) << p;
      EXPECT_EQ(counter->pktInCount(), in) << p;
   }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntfPolicerReshape,
    testing::Values(
        PolicerReshapeCase{"one policer for another",
                           [](IntfPolicerReshape& r) {
                              // One entry goes and another comes, so the hardware still lists two.
                              // Ethernet3 has no baseline yet and counts its whole 7.
                              r.policingSlice("a")->intfPolicerHwStatusDel(r.port("Ethernet2"));
                              r.hw("Ethernet3")->pktInCountIs(7);
                           },
                           {{"Ethernet1", 10}, {"Ethernet3", 7}}},
        // The hardware restarted: no growth until the count passes what it
        // was, then only what it grew since.
        PolicerReshapeCase{"a hardware entry made anew",
                           [](IntfPolicerReshape& r) {
                              // Total and baseline are 10. The poll inside the case finds 4, adds
                              // nothing and sets the baseline to 4; the last poll finds 6 and adds
                              // 2, giving 12.
                              r.policingSlice("a")->intfPolicerHwStatusDel(r.port("Ethernet1"));
                              r.hw("Ethernet1")->pktInCountIs(4);
                              r.poll();
                              r.hw("Ethernet1")->pktInCountIs(6);
                           },
                           {{"Ethernet1", 12}, {"Ethernet2", 20}}},
        PolicerReshapeCase{"a hardware counter made anew",
                           [](IntfPolicerReshape& r) {
                              // The entry stays and only the counter inside it is replaced. A poll
                              // that still read the old counter object would see 10 and leave the
                              // total there; reading the new one gives 10 + 0 + 2 = 12.
                              auto const entry =
                                  r.policingSlice("a")->intfPolicerHwStatus(r.port("Ethernet1"));
                              entry->counterDel();
                              entry->counterIs("counter")->pktInCountIs(4);
                              r.poll();
                              r.hw("Ethernet1")->pktInCountIs(6);
                           },
                           {{"Ethernet1", 12}, {"Ethernet2", 20}}},
        PolicerReshapeCase{"a status entry made anew",
                           [](IntfPolicerReshape& r) {
                              // The new entry starts without its old total, but the slice's
                              // baseline of 20 remains, so a hardware count of 25 adds 5 and the
                              // total is 5, not 25.
                              r.policing()->intfPolicerDel(r.port("Ethernet2"));
                              r.applied(Dir::policerDirInput_, r.port("Ethernet2"));
                              r.hw("Ethernet2")->pktInCountIs(25);
                           },
                           {{"Ethernet1", 10}, {"Ethernet2", 5}}},
        PolicerReshapeCase{
            "a status counter made anew",
            [](IntfPolicerReshape& r) {
               // The same sum with the entry kept: the next poll has to make the counter again and
               // put 25 - 20 = 5 into it, not into the one that was removed.
               r.applied(Dir::policerDirInput_, r.port("Ethernet2"))->counterDel("counter");
               r.hw("Ethernet2")->pktInCountIs(25);
            },
            {{"Ethernet1", 10}, {"Ethernet2", 5}}},
        // Without its baseline the policer counts all the hardware holds.
        PolicerReshapeCase{"a baseline dropped",
                           [](IntfPolicerReshape& r) {
                              // The status keeps its 10, and the missing baseline counts as zero,
                              // so the full 13 is added: 10 + 13 = 23.
                              r.shadow->sliceStatusBase("a")->intfPolicerCounterDel("Ethernet1");
                              r.hw("Ethernet1")->pktInCountIs(13);
                           },
                           {{"Ethernet1", 23}, {"Ethernet2", 20}}}));

TEST_F(IntfPolicerTest, EachDirectionCountsIntoItsOwnStatusCollection) {
   // The status entries come first, since a direction without one would not be counted.
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_})
      applied(dir, eth1);
   start();
   // A different value for each direction, so a count that landed in the wrong collection would
   // show.
   hwCounter("a", Dir::policerDirInput_, eth1)->pktDropCountIs(1);
   hwCounter("a", Dir::policerDirOutput_, eth1)->pktDropCountIs(2);
   hwCounter("a", Dir::policerDirCpu_, eth1)->pktDropCountIs(3);
   poll();
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktDropCount(), 1u);
   EXPECT_EQ(total(Dir::policerDirOutput_, eth1)->pktDropCount(), 2u);
   EXPECT_EQ(total(Dir::policerDirCpu_, eth1)->pktDropCount(), 3u);
   // The control-plane direction has collections of its own on the hardware side and in the
   // shadow, checked here directly.
   EXPECT_EQ(policingSlice("a")->intfPolicerCpuHwStatusSize(), 1u);
   EXPECT_TRUE(shadow->sliceStatusBase("a")->intfPolicerCpuCounter("Ethernet1"));
}

TEST_F(IntfPolicerTest, APolicerWithoutStatusEntryIsIgnoredAndLeavesNoBaseline) {
   start();
   // Adding the policing slice makes its shadow slice at once, so the check below finds a slice
   // and can see that it holds no policer baseline.
   hwCounter("a", Dir::policerDirInput_, eth1)->pktInCountIs(9);
   poll();
   EXPECT_EQ(shadow->sliceStatusBase("a")->intfPolicerCounterSize(), 0u);
}

// A pair on its own and the same port in a LAG keep baselines of their own.
TEST_F(IntfPolicerTest, TwoPairsOfOnePortHaveBaselinesOfTheirOwn) {
   applied(Dir::policerDirInput_, eth1);
   applied(Dir::policerDirInput_, member1);
   start();
   hwCounter("a", Dir::policerDirInput_, eth1)->pktInCountIs(10);
   hwCounter("a", Dir::policerDirInput_, member1)->pktInCountIs(4);
   // The second poll matters. With one shared baseline, visited as eth1 then member1, the first
   // poll would leave it at 4, and the second would add 10 - 4 to eth1 and give 16.
   poll();
   poll();
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 10u);
   EXPECT_EQ(total(Dir::policerDirInput_, member1)->pktInCount(), 4u);
}

TEST_F(IntfPolicerTest, AClearTimeChangeClearsThatPolicerAndALagEntryClearsTheLagsPolicers) {
   auto const config = policingConfig();
   for (auto const& key : {eth1, member1, member2, member3}) {
      applied(Dir::policerDirInput_, key);
      config->intfPolicerIs(key);
   }
   // The LAG has a configuration entry but no status entry of its own; clearing it works through
   // the status entries of its members.
   config->intfPolicerIs(lag1);
   start();
   for (auto const& key : {eth1, member1, member2, member3})
      policerCountsIs(*hwCounter("a", Dir::policerDirInput_, key), six(50));
   poll();
   // Raised without a poll, so at the clear the hardware stands at 80 while totals and baselines
   // are still at 50.
   for (auto const& key : {eth1, member1, member2, member3})
      policerCountsIs(*hwCounter("a", Dir::policerDirInput_, key), six(80));

   // The clear acts as soon as the time is written. It moves the baseline to the hardware's
   // present 80, not the 50 last polled; otherwise the next poll would count 30 from before the
   // clear.
   config->intfPolicer(eth1)->clearCountersTimeIs(now());
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, eth1)), PolicerCounts{});
   EXPECT_EQ(policerCountsOf(*base("a", eth1)), six(80));
   // Same port as eth1 but another pair, so its total stays.
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member1)), six(50));

   // Made after the first clear, so the captured lines come from the LAG clear alone.
   Trace::CaptureSink capture("QosSm/8");
   // Every status entry whose LAG is Port-Channel1 is cleared, whatever its member port; member3
   // is in Port-Channel2 and keeps its count.
   config->intfPolicer(lag1)->clearCountersTimeIs(now());
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member1)), PolicerCounts{});
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member2)), PolicerCounts{});
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member3)), six(50)) << "another LAG";
   EXPECT_THAT(
       capture.texts("QosSm"),
       holdsLines({testing::EndsWith("( memberIntf: , lagIntf: Port-Channel1, policerDir: input )"),
                   testing::HasSubstr("Status match with: Ethernet")}));

   // The cleared policers have a baseline of 80 and count 85 - 80 = 5. member3 still has its
   // baseline of 50, so it goes from 50 to 50 + 35 = 85.
   for (auto const& key : {eth1, member1, member2, member3})
      policerCountsIs(*hwCounter("a", Dir::policerDirInput_, key), six(85));
   poll();
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, eth1)), six(5));
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member1)), six(5));
   EXPECT_EQ(policerCountsOf(*total(Dir::policerDirInput_, member3)), six(85));
}

TEST_F(IntfPolicerTest, AClearOfAKeyWithoutStatusWritesNothing) {
   auto const config = policingConfig();
   // The key is configured and the hardware counts it, but applied() is not called, so there is no
   // status entry to clear.
   config->intfPolicerIs(eth1);
   start();
   hwCounter("a", Dir::policerDirInput_, eth1)->pktInCountIs(9);
   config->intfPolicer(eth1)->clearCountersTimeIs(now());
   // A clear that wrote a baseline before looking for the status entry would leave one here.
   EXPECT_FALSE(shadow->sliceStatusBase("a")->intfPolicerCounter("Ethernet1"));
}

// The slice's count before the clear stays out of the total even when the
// clear comes before the slice's first poll.
TEST_F(IntfPolicerTest, AClearBeforeASlicesFirstPollMakesItsBaselineAtTheHardwareValue) {
   auto const config = policingConfig();
   config->intfPolicerIs(eth1);
   applied(Dir::policerDirInput_, eth1);
   start();
   // The slice appears while the poller runs and has not been polled, so it has no baseline for
   // this policer yet.
   hwCounter("late", Dir::policerDirInput_, eth1)->pktInCountIs(300);
   config->intfPolicer(eth1)->clearCountersTimeIs(now());
   EXPECT_EQ(base("late", eth1)->pktInCount(), 300u);
   // The poll finds 300 over a baseline of 300 and adds nothing. Without the baseline made by the
   // clear, it would take all 300 as first sight.
   poll();
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 0u);
}

TEST_F(IntfPolicerTest, ACommandLineClearClearsOneDirectionAndThePollComesAPeriodLater) {
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_})
      applied(dir, eth1);
   start();
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_})
      hwCounter("a", dir, eth1)->pktInCountIs(10);
   poll();
   // Part of the period passes, so that a timer left as it was would expire sooner than the full
   // 10 seconds expected below.
   advance(7);
   // Kept to show that the clear does not ask the hardware for fresh counts first; the request
   // time must be unchanged afterwards.
   auto const requested = qosCounterConfig->pmapCounterUpdateRequestTime();
   cliCounterConfig->clearIntfOutputPolicingCountersIs(now());
   EXPECT_EQ(total(Dir::policerDirOutput_, eth1)->pktInCount(), 0u);
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 10u);
   EXPECT_EQ(total(Dir::policerDirCpu_, eth1)->pktInCount(), 10u);
   EXPECT_EQ(qosCounterConfig->pmapCounterUpdateRequestTime(), requested) << "no poll first";
   // The clear starts the period again from now.
   EXPECT_EQ(poller->timer()->timeMin(), now() + 10);
   // The request without a direction in its name is the one for input, as the checks below show.
   cliCounterConfig->clearIntfPolicingCountersIs(now());
   cliCounterConfig->clearIntfControlPlanePolicingCountersIs(now());
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 0u);
   EXPECT_EQ(total(Dir::policerDirCpu_, eth1)->pktInCount(), 0u);
}

TEST_F(IntfPolicerTest, OnlyAChangeOfClearTimeOrAReplacedEntryClears) {
   auto const config = policingConfig();
   // Kept so that the test can change another attribute of the same entry without replacing it.
   auto const entry = config->intfPolicerIs(eth1);
   applied(Dir::policerDirInput_, eth1);
   applied(Dir::policerDirInput_, member1);
   start();
   auto const hw = hwCounter("a", Dir::policerDirInput_, eth1);
   hw->pktInCountIs(10);
   hwCounter("a", Dir::policerDirInput_, member1)->pktInCountIs(10);
   poll();
   // Another attribute of a watched entry changes, its clear time does not, so the total stays.
   entry->uniqueIdIs(Qos::UniqueId(3));
   // Adding an entry while the poller runs makes a reactor for it but must not wipe a total
   // already counted. Deleting it below drops the reactor and leaves the total as well.
   config->intfPolicerIs(member1);  // a new entry
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 10u);
   EXPECT_EQ(total(Dir::policerDirInput_, member1)->pktInCount(), 10u);
   config->intfPolicerDel(member1);
   EXPECT_EQ(total(Dir::policerDirInput_, member1)->pktInCount(), 10u);
   EXPECT_FALSE(
       poller->intfPolicerReactors().intfPolicerInfoConfigHas(Dir::policerDirInput_, member1));

   // Another policing configuration whose entry of the key is another
   // object: the reactor is re-pointed, which clears.
   auto const replacement = Qos::PolicingConfig::PolicingConfigIs("replacement");
   replacement->intfPolicerIs(eth1);
   // Both configurations hold the key eth1 with different entry objects, so the existing reactor
   // moves to the new one and clears, though no clear time was written.
   poller->policingConfigIs(replacement);
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 0u);

   // The clear left the baseline at 10, so 20 brings the total to 10, a value the last check can
   // tell from a cleared one.
   hw->pktInCountIs(20);
   poll();
   // The reactors are still there but must no longer act, so the new clear time below leaves the
   // total alone.
   poller->kivDoZombieReactors(true);
   replacement->intfPolicer(eth1)->clearCountersTimeIs(now());
   EXPECT_EQ(total(Dir::policerDirInput_, eth1)->pktInCount(), 10u) << "a zombie does not clear";
}

TEST_F(IntfPolicerTest, TheReactorsFollowTheConfigurationAndANullEntryIsRefused) {
   auto const config = policingConfig();
   // The three directions get different keys, so the lookups below show that a reactor is kept
   // under direction and key together.
   config->intfPolicerIs(eth1);
   config->intfPolicerOutputIs(member1);
   config->intfPolicerCpuIs(eth1);
   start();
   // The reference is taken once and used across the changes of configuration; the collection
   // stays the same object while its reactors change.
   auto& reactors = poller->intfPolicerReactors();
   EXPECT_TRUE(reactors.intfPolicerInfoConfigHas(Dir::policerDirInput_, eth1));
   EXPECT_TRUE(reactors.intfPolicerInfoConfigHas(Dir::policerDirOutput_, member1));
   EXPECT_TRUE(reactors.intfPolicerInfoConfigHas(Dir::policerDirCpu_, eth1));
   EXPECT_FALSE(reactors.intfPolicerInfoConfigHas(Dir::policerDirOutput_, eth1));

   auto const other = Qos::PolicingConfig::PolicingConfigIs("other");
   other->intfPolicerIs(member2);
   // The new configuration has one input entry, so the reactors of the old one must go in all
   // directions, including output, where the new one has nothing.
   poller->policingConfigIs(other);
   EXPECT_TRUE(reactors.intfPolicerInfoConfigHas(Dir::policerDirInput_, member2));
   EXPECT_FALSE(reactors.intfPolicerInfoConfigHas(Dir::policerDirInput_, eth1));
   EXPECT_FALSE(reactors.intfPolicerInfoConfigHas(Dir::policerDirOutput_, member1));

   // A null configuration is accepted and changes no reactor, unlike a null entry, which throws at
   // the end of this test.
   poller->policingConfigIs(nullptr);
   EXPECT_TRUE(reactors.intfPolicerInfoConfigHas(Dir::policerDirInput_, member2))
       << "without a configuration the reactors stay";
   // Nothing is left to hand back, because the configuration was set to null just before.
   EXPECT_EQ(poller->policingConfigDel(), nullptr);
   EXPECT_THROW(reactors.intfPolicerInfoConfigIs(Dir::policerDirInput_, nullptr, false),
                Pelko::NullPointerException);
}

}  // namespace
