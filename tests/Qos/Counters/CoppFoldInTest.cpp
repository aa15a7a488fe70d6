// The CoPP step of the fold-in: each writer's record of a class over this
// agent's baseline record, its arithmetic, the writers and classes it
// passes over; then the poller folding and clearing through the tables a
// table manager mounted.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CoppCounterTest.h"

namespace {

using Interface::CpuCounter::CpuQueueStat;
using Pelko::U64;
using Qos::Agent::ClassCount;
using Qos::Agent::ClassSums;
using QosTest::coppRecord;
using QosTest::writerConfig;

constexpr U64 na = CpuQueueStat::notAvailable;
constexpr U64 top = ~U64(0);
constexpr char pmapName[] = "copp-system-policy";

Qos::CoppCounter stats(U64 key, U64 outPackets, U64 dropPackets, U64 outBytes, U64 dropBytes) {
   auto c = coppRecord(key, outPackets, dropPackets);
   c.stats.outBytes = outBytes;
   c.stats.dropBytes = dropBytes;
   return c;
}

// Writers over tables of this process alone; each announces class "bgp"
// at index 5 unless told otherwise.
struct Writers {
   Pelko::Ptr<Qos::Agent::CoppCounterTobrinTables> tables =
       Qos::Agent::CoppCounterTobrinTables::CoppCounterTobrinTablesIs();

   Pelko::Ptr<Qos::AllCoppCounters> add(std::string const& name,
                                        std::vector<std::pair<std::string, U64>> classes = {
                                            {"bgp", 5}}) {
      auto current = Qos::AllCoppCounters::AllCoppCountersIs(name + "/current");
      tables->writerConfigIs(name, writerConfig(name, classes));
      tables->shadowIs(name, Qos::AllCoppCounters::AllCoppCountersIs(name + "/shadow"));
      tables->tableIs(name, current);
      return current;
   }
   ClassSums fold(std::string const& cmap = "bgp") {
      ClassSums sums;
      tables->foldClass(pmapName, QosTest::copp, QosTest::in, {cmap, QosTest::in}, sums);
      return sums;
   }
   Qos::CoppCounter baseline(std::string const& writer, U64 key) const {
      auto const shadow = tables->shadow(writer);
      bool found = false;
      Qos::CoppCounter scratch;
      return shadow->counter().lookup(key, found, scratch);
   }
};

struct Sums {
   U64 out, drop, outBytes, dropBytes;
   friend bool operator==(Sums const&, Sums const&) = default;
};
Sums sumsOf(ClassSums const& s) {
   EXPECT_EQ(s[ClassCount::yellowCount], 0u);
   EXPECT_EQ(s[ClassCount::yellowBytes], 0u);
   return {s[ClassCount::outCount], s[ClassCount::dropCount], s[ClassCount::outBytes],
           s[ClassCount::dropBytes]};
}

TEST(CoppFoldIn, GrowthOverTheBaselineAndTheBaselineACopyOfTheRecord) {
   struct Case {
      char const* what;
      Qos::CoppCounter current;
      std::optional<Qos::CoppCounter> baseline;
      Sums growth;
   };
   Case const cases[] = {
       {"packets", stats(5, 1000, 10, na, na), stats(5, 900, 10, na, na), {100, 0, 0, 0}},
       {"packets wrapped", stats(5, 5, 0, na, na), stats(5, top - 4, 0, na, na), {10, 0, 0, 0}},
       {"bytes", stats(5, 0, 0, 300, 20), stats(5, 0, 0, 100, 5), {0, 0, 200, 15}},
       {"bytes modulo 2^63",
        stats(5, 0, 0, 50, 0),
        stats(5, 0, 0, (U64(1) << 63) - 10, 0),
        {0, 0, 60, 0}},
       {"bytes not available now", stats(5, 1, 1, na, na), stats(5, 0, 0, 100, 100), {1, 1, 0, 0}},
       {"a baseline that never saw bytes",
        stats(5, 0, 0, 70, 7),
        stats(5, 0, 0, na, na),
        {0, 0, 70, 7}},
       {"no baseline yet", stats(5, 40, 4, 4000, na), std::nullopt, {40, 4, 4000, 0}},
   };
   for (auto const& c : cases) {
      Writers w;
      w.add("a")->counterIs(c.current);
      if (c.baseline) w.tables->shadow("a")->counterIs(*c.baseline);
      EXPECT_EQ(sumsOf(w.fold()), c.growth) << c.what;
      EXPECT_EQ(w.baseline("a", 5), c.current) << c.what;
   }
}

TEST(CoppFoldIn, EveryWriterThatCountsTheClassAddsToTheSameSums) {
   Writers w;
   w.add("a")->counterIs(stats(5, 10, 1, na, na));
   w.add("b", {{"bgp", 9}})->counterIs(stats(9, 32, 2, na, na));
   EXPECT_EQ(sumsOf(w.fold()), (Sums{42, 3, 0, 0}));
   EXPECT_EQ(sumsOf(w.fold()), (Sums{0, 0, 0, 0}));
}

TEST(CoppFoldIn, AWriterWithoutTheClassOrItsRecordIsPassedOverWithItsLine) {
   Writers w;
   w.add("a", {{"ospf", 6}})->counterIs(stats(6, 10, 0, na, na));
   w.add("b")->counterIs(stats(4, 10, 0, na, na));  // not the class's index
   w.add("c")->counterIs(stats(5, 7, 0, na, na));
   Trace::CaptureSink capture("QosSm/8");
   EXPECT_EQ(sumsOf(w.fold()), (Sums{7, 0, 0, 0}));
   EXPECT_EQ(capture.texts("QosSm"),
             (std::vector<std::string>{
                 "Tobrin index is missing for pmap copp-system-policy/cmap bgp in table a",
                 "Tobrin entry is missing for pmap copp-system-policy/cmap bgp ( index: 5 )"}));
   EXPECT_EQ(w.tables->shadow("b")->counter().size(), 0u) << "the baseline is not touched";
}

// A clear of one policy-map leaves the baselines of the others' classes
// where their last fold left them: their growth since is still counted.
TEST(CoppFoldIn, AClearMovesOnlyThatPolicyMapsBaselines) {
   Writers w;
   auto const a = w.add("a");
   auto config = writerConfig("a", {{"bgp", 5}});
   config->tobrinIndexIs(
       {"other-policy", QosTest::copp, QosTest::in, "Default", "arp", QosTest::in},
       Qos::PolicyClassMapTobrinIndex(77));
   w.tables->writerConfigIs("a", config);
   a->counterIs(stats(5, 10, 0, na, na));
   a->counterIs(stats(77, 3, 0, na, na));
   w.add("b", {{"bgp", 9}})->counterIs(stats(9, 32, 2, na, na));
   w.tables->baselinesToCurrent(pmapName);
   EXPECT_EQ(w.baseline("a", 5), stats(5, 10, 0, na, na));
   EXPECT_EQ(w.baseline("b", 9), stats(9, 32, 2, na, na));
   EXPECT_EQ(w.baseline("a", 77), Qos::CoppCounter()) << "another policy-map's record";
   EXPECT_EQ(sumsOf(w.fold()), (Sums{0, 0, 0, 0}));
}

// The poller with the holder a table manager fills, the writer a hardware
// agent of its own: its counts reach the class, a clear moves the baseline,
// and a writer that comes back after going starts from a baseline of its
// own records.
using CoppCounters = QosTest::CoppCounterTest;

TEST_F(CoppCounters, TheWritersCountsReachTheClassAndAClearMovesTheBaseline) {
   QosTest::HardwareWriter fabric(ns, "fabric");
   fabric.write(stats(5, 100, 1, 6400, na));
   announce();
   auto const manager = agent.makeMachine();
   pmap(QosTest::copp, pmapName);
   cls(QosTest::copp, pmapName, "bgp");
   startPoller();
   EXPECT_EQ(bgp(), (QosTest::Counts{.outCount = 100, .outBytes = 6400, .dropCount = 1}));

   fabric.write(stats(5, 150, 1, 9600, na));
   poll();
   EXPECT_EQ(bgp().outCount, 150u);
   EXPECT_EQ(agent.tables->shadow("fabric")->counter().size(), 1u);

   cliCounterConfig->clearCoppCountersIs(now());
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(bgp().outCount, 0u);
   fabric.write(stats(5, 160, 1, 10240, na));
   poll();
   EXPECT_EQ(bgp().outCount, 10u);
   EXPECT_EQ(bgp().outBytes, 640u);

   // The writer goes and comes back with its hardware counts from zero.
   agent.dir->entryDel("fabric");
   poll();
   EXPECT_EQ(bgp().outCount, 10u);
   fabric.restart(true);
   fabric.write(stats(5, 3, 0, 192, na));
   announce();
   poll();
   EXPECT_EQ(bgp().outCount, 13u);
}

}  // namespace
