// Scans that yield and resume: the input scans go on from the interface
// they stopped at, the deletion scans from the output element they stopped
// at, also when that interface or element went away in the meantime.
#include <string>

#include "Qos/MapStatus/QosStatusSm0.h"
#include "tests/Qos/MapStatus/MapStatusTest.h"

namespace MapStatusTest {
namespace {

using Qos::Agent::ZundelCode::QosMapStatusSm::scanYielded;

class ResumeTest : public Fixture {
protected:
   void interfaces(int n) {
      for (int i = 1; i <= n; ++i) {
         std::string const k = std::to_string(i % 3);
         intf("Ethernet" + std::to_string(i), {"cos" + k, "dscp" + k, "exp" + k});
      }
   }
   // Steps the loop until the second pass's cos scan waits at `intf`.
   void untilSecondPassWaitsAt(std::string const& intf) {
      auto const at = Plexa::IntfId(intf);
      while (step()) {
         auto const scans = sm->qosStatusSm0();
         if (sm->initialScanDone() && scans->inputScanState0() == scanYielded &&
             scans->inputScanBookmark0() == at)
            return;
      }
      FAIL() << "the scan never waited at " << intf;
   }
   // Steps the loop until the cos deletion scan waits at the name.
   void untilDeletionScanWaitsAt(std::string const& name) {
      while (step()) {
         auto const& mark = sm->cosToTcMapConfigQosMapToIdIdOutputBookmark();
         if (sm->cosToTcMapConfigQosMapToIdIdOutputUseBookmark() && mark.k1Valid && mark.k1 == name)
            return;
      }
      FAIL() << "the deletion scan never waited at " << name;
   }
};

TEST_F(ResumeTest, YieldingScansVisitEveryInterfaceOnceEachSliceEnds) {
   interfaces(40);
   sliceIs(3);
   build();
   int waits = 0;
   while (step())
      if (sm->qosStatusSm0() && sm->qosStatusSm0()->inputScanState0() == scanYielded) ++waits;
   EXPECT_GT(waits, 10) << "the scans ran in many slices";
   EXPECT_TRUE(sm->ready());
   expectOutputsFollowTheStatus();
}

TEST_F(ResumeTest, AScanWhoseBookmarkedInterfaceWentAwayStillReachesTheRest) {
   for (bool remade : {false, true}) {
      SCOPED_TRACE(remade ? "removed and made anew" : "removed");
      sm.reset();
      status = Qos::Status::StatusIs("status");
      for (Stream s : allStreams) output(s)->qosMapToIdDelAll();
      interfaces(8);
      sliceIs(1);
      build();
      untilSecondPassWaitsAt("Ethernet4");
      intfDel("Ethernet4");
      if (remade) intf("Ethernet4", {"cosNew", {}, {}});
      run();
      EXPECT_TRUE(sm->ready());
      expectOutputsFollowTheStatus();
   }
}

TEST_F(ResumeTest, ADeletionScanWhoseBookmarkedNameWentAwayGoesOnAtTheNextName) {
   intf("Ethernet1", {"A", {}, {}});
   intf("Ethernet2", {"A", {}, {}});
   held(cos, Stream::cos, "A", {"Ethernet1", "Ethernet2", "Ethernet5"});
   held(cos, Stream::cos, "Z", {"Ethernet9"});
   sliceIs(1);
   build();
   untilDeletionScanWaitsAt("Ethernet2");
   nameIs("Ethernet2", Stream::cos, "B");  // the bookmarked name leaves A
   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_EQ(listing(Stream::cos), (Listing{{"A", {"Ethernet1"}}, {"B", {"Ethernet2"}}}));
}

TEST_F(ResumeTest, ADeletionScanWhoseBookmarkedMapWentAwayGoesOnAtTheNextMap) {
   intf("Ethernet1", {"A", {}, {}});
   intf("Ethernet2", {"A", {}, {}});
   held(cos, Stream::cos, "A", {"Ethernet1", "Ethernet2"});
   // The next map's stale names sort before and after the bookmarked name:
   // the scan goes on at the next map's first name, not at the bookmark.
   held(cos, Stream::cos, "M", {"Ethernet0", "Ethernet8"});
   sliceIs(1);
   build();
   untilDeletionScanWaitsAt("Ethernet2");
   nameIs("Ethernet1", Stream::cos, "N");
   nameIs("Ethernet2", Stream::cos, "N");  // A's entry goes
   ASSERT_FALSE(cos->qosMapToId(QosLib::QosMap("A", QosLib::QosMapType::cosToTc)));
   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_EQ(listing(Stream::cos), (Listing{{"N", {"Ethernet1", "Ethernet2"}}}));
}

TEST_F(ResumeTest, ADeletionScanStartedOutsideItsTaskHandsTheRestToItsTask) {
   intf("Ethernet1", {"A", {}, {}});
   held(cos, Stream::cos, "A", {"Ethernet1", "Ethernet5", "Ethernet6", "Ethernet7"});
   build(Zun::SmControl(nullptr, nullptr, {}, 3, Zun::SmControl::taskMode));
   // No interface scan had to yield, so both passes ran inside the
   // construction; the deletion scan went as far as one name per call.
   EXPECT_TRUE(sm->initialScanDone());
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputUseBookmark());
   ASSERT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask());
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciliationTask()->taskScheduled());
   EXPECT_FALSE(sm->ready());
   EXPECT_TRUE(cos->qosMapToId(QosLib::QosMap("A", QosLib::QosMapType::cosToTc))->id("Ethernet7"));
   run();
   EXPECT_TRUE(sm->ready());
   EXPECT_EQ(listing(Stream::cos), (Listing{{"A", {"Ethernet1"}}}));
}

}  // namespace
}  // namespace MapStatusTest
