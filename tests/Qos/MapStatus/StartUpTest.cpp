// Start-up of the map status machine: its tasks and traces under the
// agent's control block, the two scan passes, the reconciliation of what
// the outputs held, and the synchronous mode.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/MapStatus/MapStatusTest.h"

namespace MapStatusTest {
namespace {

using Runa::TaskSchedulerRoot;

// Builds the machine under various control blocks, statuses and leftover outputs, and looks at it
// before and after the event loop has run. Interfaces and leftovers are set first, build() starts
// the machine, and step() or run() then drives its tasks, so an assertion right after build() may
// see start-up half done. Small slices make the scans yield early, which opens moments between
// steps where some tests change names. Once ready() holds, the outputs are compared with what the
// interfaces' names call for.
class StartUpTest : public Fixture {
protected:
   // Interfaces on named and default maps of every kind.
   void someInterfaces() {
      intf("Ethernet1", {"cosA", "dscpA", "expA"});
      intf("Ethernet2", {"cosA", "default-map", "global-profile"});
      intf("Ethernet3", {"global-profile", "dscpB", "expA"});
      // No names at all, so this interface must appear in none of the outputs.
      intf("Ethernet4");
   }
   // Needs a built machine. Names come in the order exp, dscp, cos, and an output without a task
   // adds none, so the size of the result tells how many tasks are left. Each task found is also
   // checked for its priority and scheduler.
   std::vector<std::string> reconciliationTaskNames() const {
      std::vector<std::string> names;
      for (auto const* t : {sm->expToTcMapConfigQosMapToIdIdOutputReconciliationTask().ptr(),
                            sm->dscpToTcMapConfigQosMapToIdIdOutputReconciliationTask().ptr(),
                            sm->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask().ptr()}) {
         if (!t) continue;
         names.push_back(t->taskName());
         EXPECT_EQ(t->taskPriority(), 3);
         EXPECT_EQ(t->taskScheduler(), TaskSchedulerRoot::findOrCreateScheduler());
      }
      return names;
   }
};

TEST_F(StartUpTest, AgentControlBlockRunsNamedTasksAtPriorityThreeOnTheProcessScheduler) {
   someInterfaces();
   // Opened before build(), because the handleInitialized traces are emitted while the machine is
   // being made.
   Trace::CaptureSink capture("QosMapStatusSm/8-9");
   build();
   EXPECT_EQ(sm->zundelControl().scheduler(), TaskSchedulerRoot::findOrCreateScheduler())
       << "the scheduler found is kept in the machine's control block";
   EXPECT_EQ(reconciliationTaskNames(),
             (std::vector<std::string>{"QosMapStatusSm-expToTcMapConfigQosMapToIdIdOutputTask",
                                       "QosMapStatusSm-dscpToTcMapConfigQosMapToIdIdOutputTask",
                                       "QosMapStatusSm-cosToTcMapConfigQosMapToIdIdOutputTask"}));
   // Held to the end of the test, where this same object must show that its three tasks are gone.
   auto const scans = sm->qosStatusSm0();
   ASSERT_TRUE(scans);
   std::vector<std::string> scanTasks;
   for (auto const* t : {scans->task0().ptr(), scans->task1().ptr(), scans->task2().ptr()}) {
      ASSERT_TRUE(t);
      EXPECT_EQ(t->taskPriority(), 3);
      scanTasks.push_back(t->taskName());
   }
   EXPECT_EQ(scanTasks,
             (std::vector<std::string>{"Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask0",
                                       "Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask1",
                                       "Qos::Agent::QosMapStatusSm-QosStatusSm0InputScanTask2"}));
   EXPECT_FALSE(sm->ready());
   EXPECT_TRUE(listing(Stream::cos).empty()) << "the scans run in their tasks";

   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_TRUE(sm->idle());
   // Ethernet3 has global-profile for cos and Ethernet4 has no name, so neither is listed.
   // Ethernet2 drops out of the other two outputs in the same way, through default-map for dscp
   // and global-profile for exp.
   EXPECT_EQ(listing(Stream::cos), (Listing{{"cosA", {"Ethernet1", "Ethernet2"}}}));
   EXPECT_EQ(listing(Stream::dscp), (Listing{{"dscpA", {"Ethernet1"}}, {"dscpB", {"Ethernet3"}}}));
   EXPECT_EQ(listing(Stream::exp), (Listing{{"expA", {"Ethernet1", "Ethernet3"}}}));
   EXPECT_FALSE(scans->task0() || scans->task1() || scans->task2())
       << "the input tasks go after the second pass";
   EXPECT_EQ(reconciliationTaskNames().size(), 3u) << "outputs without a deletion scan keep theirs";

   auto const texts = capture.texts("QosMapStatusSm");
   // Each line is looked up by itself, so other traces in between and the order of the lines do
   // not matter.
   for (std::string const line :
        {"QosMapStatusSm::handleInitialized",
         "QosMapStatusSm::handleInitialized Reconciling expToTcMapConfigQosMapToIdIdOutput: false",
         "QosMapStatusSm::handleInitialized Reconciling cosToTcMapConfigQosMapToIdIdOutput: false",
         "QosMapStatusSm::handleInitialized initialized"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
}

TEST_F(StartUpTest, ValuesOfTheFirstPassChangeNothingAndComeAgainInTheSecond) {
   someInterfaces();
   // One unit per slice stretches the first pass over several steps, so that the loop below can
   // look in between them.
   sliceIs(1);
   build();
   bool changed = false;
   // The step comes before the check, so the body sees only states in which the first pass is
   // still unfinished. In all of them the outputs and the cached cos names must be empty.
   while (step() && !sm->initialScanDone()) {
      for (Stream s : allStreams) EXPECT_TRUE(listing(s).empty());
      EXPECT_EQ(sm->cacheAttrSize(Stream::cos), 0u);
      if (!changed) {
         nameIs("Ethernet4", Stream::dscp, "dscpC");  // a live change, ignored for now
         intf("Ethernet5", {"cosB", {}, {}});
         changed = true;
      }
   }
   ASSERT_TRUE(sm->initialScanDone());
   run();
   EXPECT_TRUE(sm->ready());
   expectOutputsFollowTheStatus();
   // Ethernet4 began without names, so this entry can only stem from the change made during the
   // first pass, whose value the second pass read again.
   EXPECT_EQ(listing(Stream::dscp).at("dscpC"), std::set<std::string>{"Ethernet4"});
}

// A stream's flag says its scan of the pass in progress is complete: the
// second pass starts with every flag down, so that no output is reconciled
// before the names of its own stream have all come again.
TEST_F(StartUpTest, AStreamFlagStandsOnlyForAScanCompleteInThePassInProgress) {
   using namespace Qos::Agent::ZundelCode::QosMapStatusSm;
   someInterfaces();
   sliceIs(1);
   build();
   // Streams caught with their flag down during the second pass. Without this record the test
   // would also pass if the flags of the first pass were simply left standing between the passes
   // and never seen waiting.
   std::set<std::string> waitedInTheSecondPass;
   // The body comes first so that the state left by build() is examined before any step is taken.
   do {
      auto const scans = sm->qosStatusSm0();
      auto const flags = sm->inputSmScanState();
      // In a do-while loop `continue` goes to the condition, so the loop still takes its next step
      // when there is nothing to examine.
      if (!scans || !flags) continue;
      // A finished scan shows a different state in each pass. A flag carried over from the first
      // pass would therefore meet a scan that is not yet scanComplete, and fail the comparison
      // below.
      Pelko::U8 const done = sm->initialScanDone() ? scanComplete : scanCompleteFirstPass;
      for (Stream s : allStreams) {
         if (flags->streamScan(s))
            EXPECT_EQ(scans->inputScanState(s), done) << streamName(s);
         else if (sm->initialScanDone())
            waitedInTheSecondPass.insert(streamName(s));
      }
   } while (step());
   EXPECT_EQ(waitedInTheSecondPass, (std::set<std::string>{"cos", "dscp", "exp"}));
   EXPECT_TRUE(sm->ready());
   expectOutputsFollowTheStatus();
}

TEST_F(StartUpTest, OutputsLeftByAnEarlierRunKeepOnlyWhatTheInterfacesUse) {
   someInterfaces();
   // Only Ethernet1 still uses cosA: Ethernet3 has moved to global-profile and Ethernet9 does not
   // exist. Ethernet2 is missing and has to be added, so the entry must end as Ethernet1 and
   // Ethernet2.
   held(cos, Stream::cos, "cosA", {"Ethernet1", "Ethernet3", "Ethernet9"});
   held(cos, Stream::cos, "gone", {"Ethernet1"});
   held(cos, Stream::cos, "empty", {});
   // A default map's name gets no entry in the outputs, so this one has to go, whichever interface
   // it lists.
   held(cos, Stream::cos, "global-profile", {"Ethernet4"});
   held(cos, Stream::dscp, "cosA", {"Ethernet1"});  // another kind's map type
   // An element of no map, where every interface's first event comes from:
   // what that event leaves behind is nothing to keep.
   cos->qosMapToIdIs(QosLib::QosMap())->idIs("Ethernet1");
   // Ethernet1 does use expA, yet this output is reconciled too: holding something at the start is
   // enough, right or wrong.
   held(exp, Stream::exp, "expA", {"Ethernet1"});
   Trace::CaptureSink capture("QosMapStatusSm/9");
   sliceIs(2);
   build();
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciling());
   // The dscp-typed entry above was put into the cos output, so the dscp output itself started
   // empty.
   EXPECT_FALSE(sm->dscpToTcMapConfigQosMapToIdIdOutputReconciling());
   EXPECT_TRUE(sm->expToTcMapConfigQosMapToIdIdOutputReconciling());
   auto const texts = capture.texts("QosMapStatusSm");
   for (std::string const line :
        {"QosMapStatusSm::handleInitialized Reconciling expToTcMapConfigQosMapToIdIdOutput: true",
         "QosMapStatusSm::handleInitialized Reconciling dscpToTcMapConfigQosMapToIdIdOutput: false",
         "QosMapStatusSm::handleInitialized Reconciling cosToTcMapConfigQosMapToIdIdOutput: true"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;

   run();
   EXPECT_TRUE(sm->ready());
   expectOutputsFollowTheStatus();
   EXPECT_FALSE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciling());
   EXPECT_EQ(sm->cosToTcMapConfigQosMapToIdIdOutputSeenSize(), 0u) << "emptied once ready";
   EXPECT_FALSE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask())
       << "the task goes with the end of its deletion scan";
}

TEST_F(StartUpTest, WhatIsWrittenWhileTheDeletionScanWaitsStays) {
   someInterfaces();
   held(dscp, Stream::dscp, "stale", {"Ethernet7", "Ethernet8", "Ethernet9"});
   held(dscp, Stream::dscp, "dscpA", {"Ethernet6"});
   sliceIs(1);
   build();
   // Ends when the deletion scan has stopped at a bookmark or when no step is left; the assertion
   // after the loop tells the two apart.
   while (!sm->dscpToTcMapConfigQosMapToIdIdOutputUseBookmark() && step()) {
   }
   ASSERT_TRUE(sm->dscpToTcMapConfigQosMapToIdIdOutputUseBookmark());
   // Ethernet9 under "stale" was due for deletion until this write made it wanted. The resumed
   // scan must spare it and still remove Ethernet7 and Ethernet8 from the same map.
   intf("Ethernet9", {{}, "stale", {}});
   // Here the leftover, Ethernet6 under dscpA, stays unwanted although the interface now exists,
   // because its name is dscpB.
   intf("Ethernet6", {{}, "dscpB", {}});
   run();
   EXPECT_TRUE(sm->ready());
   expectOutputsFollowTheStatus();
   EXPECT_EQ(listing(Stream::dscp).at("stale"), std::set<std::string>{"Ethernet9"});
}

TEST_F(StartUpTest, AStatusWithoutInterfacesIsReadyAtOnce) {
   held(exp, Stream::exp, "expA", {"Ethernet1"});
   // Task mode, yet no run() follows: both empty passes and the removal of the single leftover
   // name end inside build(), and no task is left waiting.
   build(Zun::SmControl(nullptr, nullptr, {}, 3, Zun::SmControl::taskMode));
   EXPECT_TRUE(sm->ready()) << "no scan has anything to yield for";
   EXPECT_TRUE(sm->idle());
   EXPECT_TRUE(listing(Stream::exp).empty());
   EXPECT_FALSE(TaskSchedulerRoot::instance().hasReadyTask());
}

TEST_F(StartUpTest, SynchronousModeScansAndReconcilesWithoutTasks) {
   someInterfaces();
   held(cos, Stream::cos, "gone", {"Ethernet1"});
   // The loop is not turned in this test, so everything asserted below, the removal of "gone"
   // included, was done within this call.
   build(synchronousControl());
   EXPECT_TRUE(sm->synchronous());
   EXPECT_FALSE(sm->zundelControl().scheduler()) << "no scheduler is looked up";
   EXPECT_FALSE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask());
   EXPECT_FALSE(sm->qosStatusSm0()->task0());
   EXPECT_FALSE(TaskSchedulerRoot::instance().hasReadyTask());
   EXPECT_TRUE(sm->ready());
   EXPECT_TRUE(sm->idle());
   expectOutputsFollowTheStatus();
}

TEST_F(StartUpTest, ANamedDebugHandlerTakesTheTraces) {
   // Both handlers are captured, to show that the traces go to the named one and not to the usual
   // one as well.
   Trace::CaptureSink capture("MapStatusTestSink/8,QosMapStatusSm/8");
   build(Zun::SmControl(nullptr, nullptr, "MapStatusTestSink", 3, 0));
   EXPECT_EQ(sm->traceHandler()->name(), "MapStatusTestSink");
   // The exact comparison holds because level 8 brings just this line; the Reconciling lines need
   // level 9.
   EXPECT_EQ(capture.texts("MapStatusTestSink"),
             std::vector<std::string>{"QosMapStatusSm::handleInitialized"});
   EXPECT_TRUE(capture.texts("QosMapStatusSm").empty());
}

// An absent mount must not stop the agent: an absent status is one without
// interfaces, an absent output is left out.
TEST_F(StartUpTest, AbsentEntitiesAreToleratedAndTheRestIsServed) {
   someInterfaces();
   held(cos, Stream::cos, "gone", {"Ethernet1"});
   // The interfaces are in `status`, which this machine is not given. For it no map is in use, so
   // the leftover "gone" is deleted.
   sm = QosMapStatusSm::QosMapStatusSmIs(nullptr, cos, dscp, exp, agentControl());
   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_TRUE(listing(Stream::cos).empty()) << "no interface uses any map";

   // The new machine is made before the assignment lets go of the old one.
   sm = QosMapStatusSm::QosMapStatusSmIs(status, nullptr, dscp, nullptr, agentControl());
   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_EQ(listing(Stream::dscp), expected(Stream::dscp));
   // A change in a stream that has no output must pass without effect on the one output that is
   // served.
   nameIs("Ethernet4", Stream::cos, "cosB");
   EXPECT_EQ(listing(Stream::dscp), expected(Stream::dscp));
}

}  // namespace
}  // namespace MapStatusTest
