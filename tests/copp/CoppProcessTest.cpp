// The CoPP tables across processes: a writer process fills its current
// table, and the agent's shadow and class counters follow it through the
// writer's restarts, a clear and the writer going and coming back; and
// qos-agent itself attaches to a table a writer process made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/Qos/Counters/CoppCounterTest.h"
#include "tests/host/e2e/AgentProcess.h"
#include "tests/support/QosTestSupport.h"

namespace {

using QosTest::shellWord;

// The writer process run to its end: its status and what it printed.
std::pair<int, std::string> writer(QosTest::ShmNamespace const& ns, std::string const& args) {
   std::string const cmd = shellWord(COPP_TEST_WRITER) + " " + shellWord(ns.name()) + " " + args;
   std::string out;
   FILE* p = ::popen(cmd.c_str(), "r");
   if (!p) return {-1, ""};
   char buf[256];
   while (std::fgets(buf, sizeof buf, p)) out += buf;
   int const raw = ::pclose(p);
   return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

using CoppProcesses = QosTest::CoppCounterTest;

TEST_F(CoppProcesses, TheAgentFollowsAWriterProcessThroughRestartsAClearAndItsReturn) {
   EXPECT_EQ(writer(ns, "fabric 5=100/1/6400"),
             (std::pair<int, std::string>{0, "generation 1 records 1\n"}));
   announce();
   auto const manager = agent.makeMachine();
   pmap(QosTest::copp, pmapName);
   cls(QosTest::copp, pmapName, "bgp");
   startPoller();
   EXPECT_EQ(bgp(), (QosTest::Counts{.outCount = 100, .outBytes = 6400, .dropCount = 1}));
   auto const shadow = agent.tables->shadow("fabric");
   EXPECT_EQ(QosTest::recordsOf(*shadow).at(5).stats.outPackets, 100u);

   // A new writer process takes the table over; the counts go on.
   EXPECT_EQ(writer(ns, "fabric 5=150/1/9600").first, 0);
   poll();
   EXPECT_EQ(bgp().outCount, 150u);
   EXPECT_EQ(bgp().outBytes, 9600u);

   cliCounterConfig->clearCoppCountersIs(now());
   Kiv::EventLoop::instance().runUntilIdle();
   EXPECT_EQ(bgp().outCount, 0u);
   EXPECT_EQ(writer(ns, "fabric 5=160/1/10240").first, 0);
   poll();
   EXPECT_EQ(bgp().outCount, 10u);

   // The writer goes with its table and comes back counting from zero; the
   // baseline it left waits for it.
   agent.dir->entryDel("fabric");
   EXPECT_EQ(writer(ns, "fabric gone").first, 0);
   EXPECT_EQ(ns.objects(), std::vector<std::string>{"counters/copp/fabric/shadow"});
   EXPECT_EQ(writer(ns, "fabric drop 5=3/0/192").first, 0);
   announce();
   poll();
   EXPECT_EQ(bgp().outCount, 13u);
   EXPECT_EQ(QosTest::recordsOf(*agent.tables->shadow("fabric")).at(5).stats.outPackets, 3u);
}

TEST_F(CoppProcesses, QosAgentAttachesToATableAWriterProcessMade) {
   EXPECT_EQ(writer(ns, "fabric 5=100 6=7").first, 0);
   QosTest::EnvGuard nameSpace("TOBRIN_NAMESPACE");
   nameSpace.set(ns.name());
   QosTest::AgentFolder folder;
   auto const state = folder.write("state.json", R"({
  "qos/hardware/coppCounter": {
    "type": "Kiv::Dir",
    "value": {
      "fabric": {
        "type": "Qos::CoppCounterWriterConfig",
        "value": {"tobrinIndex": {"copp-system-policy:0:0:Default:copp-system-bgp:0": 5}}
      }
    }
  }
})");
   auto const r = folder.run("--state " + shellWord(state.string()) +
                             " --trace '*/5' --dump qos/hardware/coppCounter");
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_NE(r.err.find("reading /" + ns.name() +
                        "@counters:copp:fabric:current (generation 1, 4096 slots, 2 records)"),
             std::string::npos)
       << r.err;
   // The shadow table the agent wrote stays, the agent's alone.
   struct stat st {};
   ASSERT_EQ(::stat(("/dev/shm" + ns.shmName("counters/copp/fabric/shadow")).c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A state file's table that no hardware agent could write stops qos-agent
// before the agent starts, naming the place.
TEST(CoppStateTables, TablesThatCannotBeAreRefusedWithTheirPlace) {
   struct Case {
      std::string entry;
      std::string message;
   };
   Case const cases[] = {
       {R"("counters/copp/a b/current": {"type": "Qos::AllCoppCounters"})",
        "holds a character other than"},
       {R"("counters/copp/a/current": {"type": "Qos::Status"})",
        "expected {\"type\": \"Qos::AllCoppCounters\""},
       {R"("counters/copp/a/current": {"type": "Qos::AllCoppCounters", "value": {"counter": {"x": {}}}})",
        "attribute \"counter/x\""},
       {R"("counters/copp/a/current": {"type": "Qos::AllCoppCounters",
           "value": {"counter": {"5": {"stats": {"outPackets": -1}}}}})",
        "attribute \"counter/5/stats/outPackets\""},
       {R"("counters/copp/a/current": {"type": "Qos::AllCoppCounters",
           "value": {"counter": {"5": {"key": 6}}}})",
        "expected the record's table index, 5"},
   };
   QosTest::AgentFolder folder;
   for (auto const& c : cases) {
      auto const state = folder.write("state.json", "{" + c.entry + "}");
      auto const r = folder.run("--state " + shellWord(state.string()));
      EXPECT_EQ(r.status, 2) << c.entry;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
   }
}

}  // namespace
