// The configuration state machine's policing collaborator alone, on the
// machine's inputs and a fake numbering: the interface-policing machine and
// its request task, made once the hardware is ready (or lets them start
// early) and made afresh on fresh request and response sets each time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Qos/Config/PolicingChildren.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/CollaboratorFixture.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"

namespace PolicingTest {
namespace {

class PolicingChildrenTest : public ConfigSmTest::CollaboratorFixture {
protected:
   PolicingChildrenTest() { config->policingConfigIs(); }
   ~PolicingChildrenTest() override { policing.delAll(); }

   void intfPolicer(Dir dir, Qos::IntfPairKey const& key, double uniqueId) {
      auto const e = PolicingInputs::intfPolicerEntry(*config->policingConfig(), dir, key);
      e->policerNameIs(Type::profilePolicer_, Name("gold"));
      e->uniqueIdIs(uniqueId);
   }

   Qos::Agent::PolicingChildren policing{in, numbering};
};

TEST_F(PolicingChildrenTest, TheMachinesWaitForTheHardware) {
   struct Row {
      bool ready;
      bool early;
      bool made;
   } const rows[] = {{false, false, false}, {false, true, true}, {true, false, true}};
   for (auto const& r : rows) {
      SCOPED_TRACE(testing::Message() << "ready " << r.ready << " early " << r.early);
      policing.delAll();
      hwStatus->hwInitializedIs(r.ready);
      hwStatus->intfPolicingEarlyStartIs(r.early);
      Trace::CaptureSink capture("QosSm/8");
      policing.initInterfacePolicingConfig();
      EXPECT_TRUE(status->policingStatus());
      EXPECT_TRUE(status->qosPolicingMap());
      EXPECT_EQ(bool(policing.interfacePolicingSm()), r.made);
      EXPECT_EQ(bool(policing.interfacePolicingCodefSm()), r.made);
      EXPECT_EQ(testing::Value(capture.texts(),
                               testing::Contains("hwInitialized status is not yet populated")),
                !r.made);
   }
}

TEST_F(PolicingChildrenTest, EachReadinessMakesBothAfreshAndTheOldTaskNeverRunsAgain) {
   hwStatus->intfPolicingEarlyStartIs(true);
   policing.initInterfacePolicingConfig();
   auto const first = policing.interfacePolicingSm();
   auto const firstTask = policing.interfacePolicingCodefSm();
   EXPECT_EQ(firstTask->taskPriority(), 3);
   EXPECT_EQ(firstTask->taskName(), "Schedule the job to process Interface Policing commands");
   EXPECT_EQ(firstTask->inputs().codefConfig, first->codefConfig());
   Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = 1});
   intfPolicer(PolicingTest::in, portKey("Ethernet3"), 1);
   intfPolicer(out, portKey("Ethernet3"), 2);
   ASSERT_TRUE(firstTask->taskScheduled());
   hwStatus->hwInitializedIs(true);
   policing.initInterfacePolicingSms();
   auto const second = policing.interfacePolicingSm();
   auto const secondTask = policing.interfacePolicingCodefSm();
   EXPECT_NE(second, first);
   EXPECT_NE(second->codefConfig(), first->codefConfig());
   EXPECT_NE(secondTask->inputs().codefStatus, firstTask->inputs().codefStatus);
   EXPECT_FALSE(firstTask->taskScheduled());
   EXPECT_FALSE(first->notificationActive());
   run();
   EXPECT_EQ(firstTask->taskRunCount(), 0u);
   EXPECT_EQ(secondTask->taskRunCount(), 2u) << "the new machine's replay, a record a slice";
   EXPECT_EQ(second->codefConfig()->requestSize(), 0u);
   policing.initInterfacePolicingSms();
   EXPECT_NE(policing.interfacePolicingSm(), second) << "every announcement of readiness";
}

// Without a policing configuration the machines stand on none (every status
// stale); made again once there is one, they follow it.
TEST_F(PolicingChildrenTest, AConfigurationThatComesLaterGetsMachinesOfItsOwn) {
   config->policingConfigDel();
   hwStatus->hwInitializedIs(true);
   policing.initInterfacePolicingConfig();
   auto const first = policing.interfacePolicingSm();
   ASSERT_TRUE(first);
   EXPECT_FALSE(first->config());
   config->policingConfigIs();
   policing.initInterfacePolicingSms();
   EXPECT_NE(policing.interfacePolicingSm(), first);
   EXPECT_EQ(policing.interfacePolicingSm()->config(), config->policingConfig());
   EXPECT_EQ(policing.interfacePolicingCodefSm()->inputs().policingConfig,
             config->policingConfig());
}

}  // namespace
}  // namespace PolicingTest
