// The CoPP counters in shared memory: one poll of n control-plane classes
// that one writer counts in its current table (every record grown before
// each poll), its time per record, and the ratio of that time at 1,000
// records to the time at 64; and the rate at which a reader's copies of a
// slot are taken again while a writer writes the table without pause.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench/WorkCounts.h"
#include "platform/Tobrin/SharedTable.h"
#include "tests/Qos/Counters/CoppTableTestSupport.h"
#include "tests/Qos/Counters/CounterWorld.h"

namespace {

constexpr char pmapName[] = "copp-system-policy";

// n classes of the CoPP policy-map, each with its record in the writer's
// table; the table manager and the poller started on them.
struct CoppWorld {
   explicit CoppWorld(int n) : writer(ns, "fabric") {
      std::vector<std::pair<std::string, Pelko::U64>> classes;
      world.pmap(QosTest::copp, pmapName);
      for (int c = 1; c <= n; ++c) {
         std::string const name = "c" + std::to_string(c);
         world.cls(QosTest::copp, pmapName, name);
         classes.emplace_back(name, c);
      }
      agent.dir->entryIs("fabric", QosTest::writerConfig("fabric", classes));
      manager = agent.makeMachine();
      records = n;
      grow();
      auto in = world.inputs();
      in.coppCounterTobrinTables = agent.tables;
      world.poller = Qos::Agent::CounterPollSm::CounterPollSmIs(in);
   }
   ~CoppWorld() { world.stop(); }

   void grow() {
      ++round;
      for (int c = 1; c <= records; ++c) writer.write(QosTest::coppRecord(c, round * 10, round));
   }
   void poll() { world.poller->handleTimer(); }

   QosTest::ShmNamespace ns;
   QosTest::CounterWorld world;
   QosTest::CoppAgentSide agent{ns};
   QosTest::HardwareWriter writer;
   Pelko::Ptr<Qos::Agent::TobrinTableSm> manager;
   int records = 0;
   Pelko::U64 round = 0;
};

double pollSeconds(CoppWorld& w) {
   w.grow();
   auto const begin = std::chrono::steady_clock::now();
   w.poll();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_CoppFold(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   CoppWorld w(n);
   for (auto _ : state) {
      state.PauseTiming();
      w.grow();
      state.ResumeTiming();
      w.poll();
   }
   state.counters["perRecord"] = benchmark::Counter(
       n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoppFold)->Arg(64)->Arg(1000)->Unit(benchmark::kMillisecond);

// The time per record of a poll at 1,000 records over that at 64; the goal
// is at most 1.2.
void BM_CoppFoldPerRecordRatio(benchmark::State& state) {
   CoppWorld small(64), large(1000);
   double smallTime = 0, largeTime = 0;
   for (auto _ : state) {
      for (int i = 0; i < 16; ++i) smallTime += pollSeconds(small);
      largeTime += pollSeconds(large);
   }
   state.counters["x1000vs64"] = (largeTime / 1000) / (smallTime / 16 / 64);
}
BENCHMARK(BM_CoppFoldPerRecordRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

// The size checks of the writer's table in one poll: one where the fold
// begins, however many records it reads.
bool const sizeChecks =
    QosBench::workCountCheck("CoppFold/TableSizeChecksPerPoll", {64, 1000}, [](int n) {
       CoppWorld w(n);
       w.grow();
       return Pelko::workOf(Tobrin::sizeChecks(), [&] { w.poll(); });
    });

// Retries per slot copy of a reader of n records while a writer thread
// rewrites them one after another without pause, and the copies given up.
void BM_CoppTornReadRate(benchmark::State& state) {
   QosTest::ShmNamespace ns;
   auto const name = ns.shmName("counters/copp/bench/current");
   auto const records = static_cast<Pelko::U64>(state.range(0));
   auto w = Tobrin::SharedTable::openWriter(name, {"Qos::AllCoppCounters", 96, 4096}, false);
   std::string bytes;
   Qos::CoppCounterCodec::encode(QosTest::coppRecord(0, 0), bytes);
   for (Pelko::U64 k = 0; k < records; ++k) w->put(k, bytes);
   auto const r = Tobrin::SharedTable::openReader(name, "Qos::AllCoppCounters");
   std::atomic<bool> stop{false};
   std::thread writer([&] {
      std::string b;
      for (Pelko::U64 i = 0; !stop; ++i) {
         Qos::CoppCounterCodec::encode(QosTest::coppRecord(i % records, i), b);
         w->put(i % records, b);
      }
   });
   Tobrin::readCountsReset();
   Pelko::U64 given = 0;
   std::string out;
   for (auto _ : state) {
      for (Pelko::U64 k = 0; k < records; ++k) {
         try {
            r->read(k, out);
         } catch (Pelko::CorruptionDetectedException const&) {
            ++given;
         }
      }
   }
   stop = true;
   writer.join();
   auto const counts = Tobrin::readCounts();
   state.counters["retriesPerRead"] =
       counts.reads ? static_cast<double>(counts.retries) / static_cast<double>(counts.reads) : 0;
   state.counters["givenUp"] = static_cast<double>(given);
}
BENCHMARK(BM_CoppTornReadRate)->Arg(64)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
