// The CoPP step of the fold-in: each writer's record of a class over this
// agent's baseline record, its arithmetic, the writers and classes it
// passes over; then the poller folding and clearing through the tables a
// table manager mounted.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "platform/Tobrin/SharedTable.h"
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
       // A count below its baseline: the writer restarted its counters, and
       // counts from zero again.
       {"packets restarted", stats(5, 5, 3, na, na), stats(5, top - 4, 900, na, na), {5, 3, 0, 0}},
       {"bytes", stats(5, 0, 0, 300, 20), stats(5, 0, 0, 100, 5), {0, 0, 200, 15}},
       {"bytes restarted",
        stats(5, 0, 0, 50, 2),
        stats(5, 0, 0, (U64(1) << 63) - 10, 9),
        {0, 0, 50, 2}},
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

   // Sums that would pass 2^64 - 1 stay there: a's 10 again (its baseline
   // back at 0) and c's 2^64 - 2.
   w.tables->shadow("a")->counterIs(stats(5, 0, 0, na, na));
   w.add("c", {{"bgp", 11}})->counterIs(stats(11, top - 1, 0, na, na));
   EXPECT_EQ(sumsOf(w.fold()).out, top);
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
// and a writer that comes back after going is counted from the baseline it
// left.
class CoppCounters : public QosTest::CoppCounterTest {
protected:
   // Writer "fabric" has counted class "bgp" when the poller starts.
   void startCountingBgp() {
      fabric.write(stats(5, 100, 1, 6400, na));
      announce();
      manager = agent.makeMachine();
      pmap(QosTest::copp, pmapName);
      cls(QosTest::copp, pmapName, "bgp");
      startPoller();
   }
   QosTest::HardwareWriter fabric{ns, "fabric"};
   Pelko::Ptr<Qos::Agent::TobrinTableSm> manager;
};

TEST_F(CoppCounters, TheWritersCountsReachTheClassAndAClearMovesTheBaseline) {
   startCountingBgp();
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
}

// A writer that withdraws keeps its baseline until it announces itself
// again, also when it withdrew while the agent was down: a table that
// stayed as it was adds nothing, one that counts from zero again adds its
// new counts (a count below its baseline is a restart).
struct ReturnCase {
   char const* name;
   bool agentRestartsMeanwhile;
   bool newTableFromZero;
   QosTest::Counts want;
   friend void PrintTo(ReturnCase const& c, std::ostream* os) { *os << c.name; }
};

class CoppWriterReturns : public CoppCounters, public testing::WithParamInterface<ReturnCase> {};

TEST_P(CoppWriterReturns, IsCountedFromItsOldBaseline) {
   auto const& c = GetParam();
   startCountingBgp();
   ASSERT_EQ(bgp().outCount, 100u);
   agent.dir->entryDel("fabric");
   poll();
   if (c.agentRestartsMeanwhile) {
      stop();
      manager.reset();
      agent.processGone(ns);
      manager = agent.makeMachine();
      startPoller();
      EXPECT_EQ(ns.objects(), (std::vector<std::string>{"counters/copp/fabric/current",
                                                        "counters/copp/fabric/shadow"}))
          << "the baseline stays in shared memory";
   }
   if (c.newTableFromZero) {
      fabric.gone();
      fabric.restart(true);
      fabric.write(stats(5, 3, 0, 192, na));
   }
   announce();
   poll();
   EXPECT_EQ(bgp(), c.want);
   poll();
   EXPECT_EQ(bgp(), c.want) << "and nothing more while the writer stands still";
}

constexpr QosTest::Counts asBefore{.outCount = 100, .outBytes = 6400, .dropCount = 1};
constexpr QosTest::Counts plusNew{.outCount = 103, .outBytes = 6592, .dropCount = 1};

INSTANTIATE_TEST_SUITE_P(Cases, CoppWriterReturns,
                         testing::Values(ReturnCase{"unchanged", false, false, asBefore},
                                         ReturnCase{"fromZero", false, true, plusNew},
                                         ReturnCase{"unchangedAfterARestart", true, false,
                                                    asBefore},
                                         ReturnCase{"fromZeroAfterARestart", true, true, plusNew}),
                         [](auto const& info) { return std::string(info.param.name); });

// Each record stands under its own key: one whose key is another's, or
// that holds no key, is corruption, reported to its table and passed over
// like any record that does not read.
TEST_F(CoppCounters, ARecordUnderAnotherKeyOrNoneIsReportedAndPassedOver) {
   auto const raw = Tobrin::SharedTable::openWriter(
       ns.shmName(Qos::Agent::TobrinTableSm::currentPath("raw")),
       {"Qos::AllCoppCounters", Qos::CoppCounterCodec::maxBytes, 4096}, false);
   auto const put = [&](U64 slot, Qos::CoppCounter const& c, bool withKey = true) {
      std::string bytes;
      Qos::CoppCounterCodec::encode(c, bytes);
      if (!withKey) {
         // Length, then the key's tag (3 bytes) and its value 0 (1 byte):
         // the message without them.
         ASSERT_EQ(c.key.value(), 0u);
         bytes.erase(1, 4);
         bytes[0] = static_cast<char>(bytes[0] - 4);
      }
      raw->put(slot, bytes);
   };
   put(5, stats(6, 100, 0, na, na));
   put(6, stats(0, 100, 0, na, na), false);
   put(7, stats(7, 100, 0, na, na));
   agent.dir->entryIs("raw", writerConfig("raw", {{"bgp", 5}, {"lacp", 6}, {"ospf", 7}}));
   manager = agent.makeMachine();
   pmap(QosTest::copp, pmapName);
   for (auto const* cmap : {"bgp", "lacp", "ospf"}) cls(QosTest::copp, pmapName, cmap);
   startPoller();
   EXPECT_EQ(bgp().outCount, 0u);
   EXPECT_EQ(cls(QosTest::copp, pmapName, "lacp")->outCount(), 0u);
   EXPECT_EQ(cls(QosTest::copp, pmapName, "ospf")->outCount(), 100u);
   auto const& current = agent.tables->table("raw")->counter();
   EXPECT_GT(current.corruptionReports(), 0u);
   EXPECT_NE(current.lastCorruption().find("the record under key 6 holds key 0"), std::string::npos)
       << current.lastCorruption();
   EXPECT_EQ(QosTest::recordsOf(*agent.tables->shadow("raw")).size(), 1u)
       << "no baseline for the records passed over";
}

// Each class's rates average once per poll what it grew: a steady flow on a
// control-plane class, from the CoPP table or from an ACL slice, reads as
// its bytes over the period, as the same flow on a QoS class does.
TEST_F(CoppCounters, ASteadyFlowReadsAsItsRateOnEveryMapType) {
   config->loadIntervalIs(Qos::LoadInterval(60));
   pmap(QosTest::qos, "pm");
   auto const fromAcl = hwClass(*aclSlice("s0"), QosTest::copp, pmapName, "arp");
   auto const qosFromAcl = hwClass(*aclSlice("s0"), QosTest::qos, "pm", "c1");
   cls(QosTest::copp, pmapName, "arp");
   cls(QosTest::qos, "pm", "c1");
   startCountingBgp();
   constexpr U64 bytesPerPoll = 12800;
   for (U64 n = 1; n <= 60; ++n) {
      fabric.write(stats(5, 100 + n, 1, 6400 + n * bytesPerPoll, na));
      fromAcl->outBytesIs(n * bytesPerPoll);
      qosFromAcl->outBytesIs(n * bytesPerPoll);
      poll();
   }
   double const steady = bytesPerPoll * 8 / 10.0;
   EXPECT_NEAR(cls(QosTest::copp, pmapName, "bgp")->outRate(), steady, 1) << "from the CoPP table";
   EXPECT_NEAR(cls(QosTest::copp, pmapName, "arp")->outRate(), steady, 1) << "from an ACL slice";
   EXPECT_NEAR(cls(QosTest::qos, "pm", "c1")->outRate(), steady, 1);
}

// A clear that comes between polls (a control-plane service policy's)
// folds each writer's growth since the last poll into the running totals
// before the baselines move to the current records.
TEST_F(CoppCounters, AClearBetweenPollsKeepsTheWritersGrowthInTheRunningTotals) {
   startCountingBgp();
   auto const running = this->running(QosTest::copp, pmapName, "bgp");
   ASSERT_EQ(running->outCount(), 100u);

   fabric.write(stats(5, 150, 3, 9600, na));
   poller->clears().clearCounters(QosTest::copp, pmapName);
   EXPECT_EQ(bgp(), QosTest::Counts{});
   EXPECT_EQ(QosTest::countsOf(*running),
             (QosTest::Counts{.outCount = 150, .outBytes = 9600, .dropCount = 3}));

   fabric.write(stats(5, 160, 3, 10240, na));
   poll();
   EXPECT_EQ(bgp().outCount, 10u);
   EXPECT_EQ(running->outCount(), 160u);
   EXPECT_EQ(running->outBytes(), 10240u);
}

}  // namespace
