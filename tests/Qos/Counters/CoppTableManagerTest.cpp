// The CoPP table manager: writers appearing, going and coming back to the
// baseline they left, the names it refuses, mounts that yield nothing,
// switching, restarts, and the root's holder and machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Agent/Root.h"
#include "model/QosEntities.h"
#include "platform/Pelko/Assert.h"
#include "platform/PlatformEntities.h"
#include "platform/Tobrin/SharedTable.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CoppTableTestSupport.h"

namespace {

using Qos::Agent::TobrinTableSm;
using QosTest::coppRecord;
using QosTest::HardwareWriter;
using QosTest::recordsOf;
using QosTest::writerConfig;

// The handler's full signature begins its trace lines. The tests below compare captured text with
// it, so a change to that signature has to be made here too.
constexpr char handler[] =
    "void Qos::Agent::TobrinTableSm::handleHwCoppCounterWriterConfigDir(const String&)";

class CoppTables : public testing::Test {
protected:
   // Keeps the collection's own order instead of sorting, so the comparisons below check that
   // order as well: a writer that leaves and returns moves from the front of live() to its end.
   std::vector<std::string> names(auto const& coll) const {
      std::vector<std::string> out;
      for (auto const& [name, p] : coll) out.push_back(name);
      return out;
   }
   std::vector<std::string> live() const { return names(agent.tables->table()); }
   std::vector<std::string> shadows() const { return names(agent.tables->shadow()); }
   std::vector<std::string> configs() const { return names(agent.tables->writerConfig()); }
   using Names = std::vector<std::string>;

   // ns stands before agent because agent's initializer takes it. Members are destroyed in reverse
   // order, so the namespace also outlives the agent side.
   QosTest::ShmNamespace ns;
   QosTest::CoppAgentSide agent{ns};
};

TEST_F(CoppTables, EachWriterGetsAShadowAndACurrentTableOfItsOwn) {
   HardwareWriter a(ns, "a");
   HardwareWriter b(ns, "b");
   a.write(coppRecord(1, 100));
   b.write(coppRecord(1, 7));
   agent.dir->entryIs("a", writerConfig("a"));
   agent.dir->entryIs("b", writerConfig("b"));
   auto const sm = agent.makeMachine();

   EXPECT_EQ(live(), (Names{"a", "b"}));
   EXPECT_EQ(shadows(), (Names{"a", "b"}));
   EXPECT_EQ(configs(), (Names{"a", "b"}));
   EXPECT_EQ(agent.tables->writerConfig("b"), agent.dir->entry("b"));
   EXPECT_EQ(ns.objects(), (Names{"counters/copp/a/current", "counters/copp/a/shadow",
                                  "counters/copp/b/current", "counters/copp/b/shadow"}));
   EXPECT_EQ(recordsOf(*agent.tables->table("a")).at(1), coppRecord(1, 100));
   EXPECT_EQ(recordsOf(*agent.tables->table("b")).at(1), coppRecord(1, 7));
   auto const shadow = agent.tables->shadow("a");
   EXPECT_TRUE(shadow->counter().writable());
   EXPECT_EQ(shadow->counter().mountStatus(), Tobrin::mountMounted_);
   EXPECT_FALSE(agent.tables->table("a")->counter().writable());
   // What the shadow gets is shared memory another process can read.
   shadow->counterIs(coppRecord(1, 100));
   auto const reader = Tobrin::SharedTable::openReader(ns.shmName("counters/copp/a/shadow"),
                                                       "Qos::AllCoppCounters");
   std::string bytes;
   EXPECT_TRUE(reader->read(1, bytes));
}

TEST_F(CoppTables, HandlerLinesNameTheWriter) {
   Trace::CaptureSink capture("QosSm/8");
   agent.dir->entryIs("a", writerConfig("a"));
   auto const sm = agent.makeMachine();
   agent.dir->entryDel("a");
   EXPECT_EQ(
       capture.texts("QosSm"),
       (Names{std::string(handler) + ":  agentName: a", std::string(handler) + ":  agentName: a",
              std::string(handler) + ":  agentName: a is not in Vantor yet or was removed"}));
}

TEST_F(CoppTables, AnEntryOfAnotherTypeCountsAsAbsent) {
   agent.dir->entryIs("a", writerConfig("a"));
   auto const sm = agent.makeMachine();
   // The name stays in the directory and only the type under it changes, so looking for the key
   // alone would not show that the writer has gone.
   agent.dir->entryIs("a", Kiv::Dir::DirIs("a"));
   EXPECT_EQ(live(), Names{});
   EXPECT_EQ(configs(), Names{"a"}) << "as a writer that went, it keeps its baseline";
}

// A writer that goes is no longer read; its baseline (the shadow table,
// in shared memory too, and its configuration) waits for it to come back.
TEST_F(CoppTables, AWriterThatGoesKeepsItsBaselineUntilItComesBack) {
   HardwareWriter a(ns, "a");
   agent.dir->entryIs("a", writerConfig("a"));
   // "b" has no hardware writer here. It still counts as live, but the namespace holds just its
   // shadow, which is why no current table for "b" is listed below.
   agent.dir->entryIs("b", writerConfig("b"));
   auto const sm = agent.makeMachine();
   auto const oldShadow = agent.tables->shadow("a");
   oldShadow->counterIs(coppRecord(1, 50));

   agent.dir->entryDel("a");
   EXPECT_EQ(live(), Names{"b"});
   EXPECT_EQ(shadows(), (Names{"a", "b"}));
   EXPECT_EQ(configs(), (Names{"a", "b"}));
   EXPECT_EQ(ns.objects(), (Names{"counters/copp/a/current", "counters/copp/a/shadow",
                                  "counters/copp/b/shadow"}));
   EXPECT_EQ(oldShadow->counter().mountStatus(), Tobrin::mountMounted_);

   // Back again: both tables mounted again, the configuration replaced, the
   // baseline the one it left.
   auto const config = writerConfig("a", {{"copp-system-bgp", 1}});
   agent.dir->entryIs("a", config);
   EXPECT_EQ(live(), (Names{"b", "a"}));
   EXPECT_EQ(agent.tables->shadow("a"), oldShadow);
   EXPECT_EQ(recordsOf(*oldShadow).at(1), coppRecord(1, 50));
   EXPECT_EQ(agent.tables->writerConfig("a"), config);
}

TEST_F(CoppTables, AWriterAnnouncedAgainHasItsTablesMountedAgain) {
   HardwareWriter a(ns, "a");
   a.write(coppRecord(2, 20));
   agent.dir->entryIs("a", writerConfig("a"));
   auto const sm = agent.makeMachine();
   agent.tables->shadow("a")->counterIs(coppRecord(2, 20));
   // The writer restarts with fresh records and announces itself again.
   a.restart(true);
   a.write(coppRecord(3, 1));
   auto const config = writerConfig("a");
   // The key is already present, so it is the new configuration object under it that sets off the
   // remount. The current table then shows key 3 alone, key 2 having gone with the restart that
   // dropped the records.
   agent.dir->entryIs("a", config);
   EXPECT_EQ(agent.tables->writerConfig("a"), config);
   auto const current = recordsOf(*agent.tables->table("a"));
   EXPECT_EQ(current.size(), 1u);
   EXPECT_EQ(current.at(3), coppRecord(3, 1));
   // This agent's own baseline stays what it wrote.
   EXPECT_EQ(recordsOf(*agent.tables->shadow("a")).at(2), coppRecord(2, 20));
}

TEST_F(CoppTables, NamesThatCannotNameSharedMemoryAreRefused) {
   Trace::CaptureSink capture("QosSm/2");
   // The directory takes these configurations whatever their names; refusing them is left to the
   // machine. The 65 letters are plain ones, so just the length can rule that name out.
   for (std::string const& bad :
        std::vector<std::string>{"..", "a/../b", "x y", "", std::string(65, 'w')})
      agent.dir->entryIs(bad, writerConfig(bad));
   auto const sm = agent.makeMachine();
   EXPECT_EQ(live(), Names{});
   EXPECT_EQ(configs(), Names{});
   EXPECT_EQ(ns.objects(), Names{});
   auto const lines = capture.texts("QosSm");
   // Stops the test on a mismatch, because lines[0] is read next. There is one line for each
   // refused name, in the order announced, hence ".." first.
   ASSERT_EQ(lines.size(), 5u);
   EXPECT_EQ(lines[0],
             std::string(handler) + ":  agentName refused: \"..\" holds \"..\" or is \".\"");
}

TEST_F(CoppTables, AMountThatYieldsNoTableIsTracedAndTheWriterLeftOut) {
   // Replaces the namespace that the agent side set in its constructor, so the mount yields
   // nothing although the name "a" itself is acceptable.
   agent.em->sharedMemIs("no@namespace", false);
   // Level 2 leaves out the line with the bare writer name that level 8 shows, so the single line
   // expected below is the complaint itself.
   Trace::CaptureSink capture("QosSm/2");
   agent.dir->entryIs("a", writerConfig("a"));
   auto const sm = agent.makeMachine();
   EXPECT_EQ(live(), Names{});
   EXPECT_EQ(shadows(), Names{});
   ASSERT_EQ(capture.texts("QosSm").size(), 1u);
   // rfind with position 0 matches at the very start or not at all, which makes this a prefix
   // test; whatever follows the shadow's path is left open.
   EXPECT_EQ(capture.texts("QosSm")[0].rfind(
                 std::string(handler) + ":  agentName: a: no table at counters/copp/a/shadow", 0),
             0u);
}

TEST_F(CoppTables, WithoutADirectoryNothingIsFollowedOrMounted) {
   // Made directly, since makeMachine() passes the fixture's directory. With a null one the
   // machine still finishes starting up, but has nothing to subscribe to.
   auto const sm = TobrinTableSm::TobrinTableSmIs(nullptr, agent.tables, agent.em);
   EXPECT_TRUE(sm->initialized());
   EXPECT_FALSE(sm->subscribed());
   EXPECT_EQ(live(), Names{});
}

TEST_F(CoppTables, SwitchingOffAndOnMountsNothingByItself) {
   auto const sm = agent.makeMachine();
   // "a" is announced while notifications are off, and turning them on replays nothing, so just
   // the later "b" is mounted.
   sm->hasNotificationActiveIs(false);
   agent.dir->entryIs("a", writerConfig("a"));
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(live(), Names{});
   agent.dir->entryIs("b", writerConfig("b"));
   EXPECT_EQ(live(), Names{"b"});
   // This stops the reactions as well: "c" is ignored, while "b", mounted before, stays in the
   // holder.
   sm->kivDoZombieReactors(true);
   agent.dir->entryIs("c", writerConfig("c"));
   EXPECT_EQ(live(), Names{"b"});
}

// A writer that left while this agent was down finds its baseline when it
// comes back, as one that left while it ran does.
TEST_F(CoppTables, ARestartKeepsTheBaselinesOfEveryWriter) {
   HardwareWriter a(ns, "a");
   HardwareWriter b(ns, "b");
   agent.dir->entryIs("a", writerConfig("a"));
   agent.dir->entryIs("b", writerConfig("b"));
   auto sm = agent.makeMachine();
   agent.tables->shadow("a")->counterIs(coppRecord(1, 11));
   agent.tables->shadow("b")->counterIs(coppRecord(1, 22));
   // The machine goes first, since processGone() unmounts the tables it works on and gives the
   // agent side a new holder. The directory is kept, as the next machine starts from it.
   sm.reset();
   agent.processGone(ns);
   // "b" leaves while this agent is down.
   agent.dir->entryDel("b");
   sm = agent.makeMachine();
   EXPECT_EQ(live(), Names{"a"});
   EXPECT_EQ(recordsOf(*agent.tables->shadow("a")).at(1), coppRecord(1, 11));
   // "b" is not live in the new holder, yet its shadow is still in the namespace; the count of 22
   // read at the end comes from there.
   EXPECT_EQ(ns.objects(), (Names{"counters/copp/a/current", "counters/copp/a/shadow",
                                  "counters/copp/b/current", "counters/copp/b/shadow"}));
   agent.dir->entryIs("b", writerConfig("b"));
   EXPECT_EQ(recordsOf(*agent.tables->shadow("b")).at(1), coppRecord(1, 22));
}

TEST_F(CoppTables, StartingUpTwiceIsFatal) {
   auto const sm = agent.makeMachine();
   try {
      // The machine has already run this while being made. If the second call returned, FAIL()
      // would end the test; the expression checked below ties the exception to this one assertion.
      sm->handleInitialized();
      FAIL();
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "!initialized()");
   }
}

TEST_F(CoppTables, TheRootKeepsOneHolderAndRemakesTheMachineForAnotherConnection) {
   agent.dir->entryIs("a", writerConfig("a"));
   auto const root =
       Qos::Agent::Root::RootIs("qosRoot", {.hwCoppCounterWriterConfigDir = agent.dir});
   EXPECT_FALSE(root->coppCounterTobrinTablesDel());
   EXPECT_FALSE(root->tobrinTableSmDel());
   auto const holder = root->coppCounterTobrinTablesIs();
   EXPECT_EQ(root->coppCounterTobrinTablesIs(), holder);
   auto const first = root->tobrinTableSmIs(agent.em);
   EXPECT_TRUE(first->notificationActive());
   EXPECT_EQ(first->coppCounterTobrinTables(), holder);
   EXPECT_TRUE(holder->tableHas("a"));
   EXPECT_EQ(root->tobrinTableSmIs(agent.em), first);

   auto const otherConnection = Vantor::EntityManager::EntityManagerIs();
   otherConnection->sharedMemIs(ns.name(), false);
   // The other connection uses the same namespace, so the old entry for "a" would satisfy the
   // check below. Emptying the holder first means that only the second machine can have put it
   // back.
   holder->tableDelAll();
   auto const second = root->tobrinTableSmIs(otherConnection);
   EXPECT_NE(second, first);
   // The test still holds the replaced machine, so it is not destroyed here. Left switched on, it
   // would follow the same directory into the same holder as its successor.
   EXPECT_FALSE(first->notificationActive());
   EXPECT_TRUE(holder->tableHas("a")) << "the new machine replays the directory";

   EXPECT_EQ(root->tobrinTableSmDel(), second);
   EXPECT_FALSE(second->notificationActive());
   EXPECT_FALSE(root->tobrinTableSm());
   EXPECT_EQ(root->coppCounterTobrinTablesDel(), holder);
   EXPECT_FALSE(root->coppCounterTobrinTables());
}

}  // namespace
