// The CoPP tables in the agent: mount completion makes the holder and the
// table manager on the agent's own connection, hands the holder to the
// counter poller, and clean-up takes the manager out first while the
// tables stay.
#include <gtest/gtest.h>

#include "Qos/Agent/Root.h"
#include "Qos/Counters/CounterPollSm.h"
#include "tests/Qos/Counters/CoppTableTestSupport.h"
#include "tests/support/QosTestSupport.h"

namespace {

class CoppAgentTest : public QosTest::AgentTest {
protected:
   QosTest::ShmNamespace ns;
};

TEST_F(CoppAgentTest, MountCompletionMakesTheTablesForTheAnnouncedWritersAndCleanUpKeepsThem) {
   QosTest::HardwareWriter fabric(ns, "fabric");
   fabric.write(QosTest::coppRecord(5, 9));
   auto const writers = Kiv::Dir::DirIs("coppCounter");
   writers->entryIs("fabric", QosTest::writerConfig("fabric", {{"bgp", 5}}));
   em->entityIs("qos/hardware/coppCounter", writers);
   em->sharedMemIs(ns.name(), false);
   start();

   auto const root = agent->qosRoot();
   auto const manager = root->tobrinTableSm();
   ASSERT_TRUE(manager);
   EXPECT_TRUE(manager->notificationActive());
   EXPECT_EQ(manager->entityManager(), em);
   EXPECT_EQ(manager->hwCoppCounterWriterConfigDir(), writers);
   auto const tables = root->coppCounterTobrinTables();
   EXPECT_EQ(manager->coppCounterTobrinTables(), tables);
   ASSERT_TRUE(tables->tableHas("fabric"));
   EXPECT_EQ(QosTest::recordsOf(*tables->table("fabric")).at(5), QosTest::coppRecord(5, 9));
   EXPECT_EQ(root->counterPollSm()->inputs().coppCounterTobrinTables, tables);

   agent->doCleanup();
   EXPECT_FALSE(root->tobrinTableSm());
   EXPECT_FALSE(manager->notificationActive());
   EXPECT_TRUE(tables->tableHas("fabric")) << "the tables stay in the holder";
   writers->entryDel("fabric");
   EXPECT_TRUE(tables->tableHas("fabric")) << "no machine follows the writers any more";
}

}  // namespace
