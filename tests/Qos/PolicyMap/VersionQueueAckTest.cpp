// The version queue against a simulated hardware agent that acknowledges
// versions late, early, twice and never: the versions the status takes and
// the held version of the machine.
#include <optional>

#include "Qos/PolicyMap/PolicyMapAclSlices.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {
namespace {

using Versions = std::vector<Pelko::U32>;

// A QoS policy-map used as an input service policy, its status at version
// 5 (committed before the hardware announced the queue) with the hardware
// having programmed it, and the version log.
class VersionQueueAckTest : public Fixture {
protected:
   VersionQueueAckTest() {
      config = configIs(Qos::mapQos_, "q");
      inputServicePolicyIs("q");
      aclHwStatus->pmapVersionQueueSupportedIs(false);
      build();
      for (int i = 0; i < 5; ++i) commit(*config);
      ack("q", 5);
      aclHwStatus->pmapVersionQueueSupportedIs(true);
      log.emplace(statusOf(Qos::mapQos_, "q"));
   }
   PolicyMapConfigSm& machine() { return *sm(Qos::mapQos_, "q"); }
   // The held version.
   Qos::Agent::PolicyMapCommit& queue() { return machine().commit(); }
   Versions const& versions() const { return log->versions(); }
   Pelko::U32 version() { return versionOf(Qos::mapQos_, "q"); }

   Pelko::Ptr<Qos::PolicyMapConfig> config;
   std::optional<VersionLog> log;
};

TEST_F(VersionQueueAckTest, FirstCommitIsNeverHeld) {
   auto fresh = configIs(Qos::mapQos_, "fresh");
   inputServicePolicyIs("fresh");
   commit(*fresh);
   EXPECT_EQ(versionOf(Qos::mapQos_, "fresh"), 1u);
}

TEST_F(VersionQueueAckTest, AcknowledgedOnTimePublishesAtOnce) {
   commit(*config);
   EXPECT_EQ(versions(), (Versions{6}));
   ack("q", 6);
   commit(*config);
   EXPECT_EQ(versions(), (Versions{6, 7}));
}

TEST_F(VersionQueueAckTest, LateAcknowledgementReleasesEveryHeldCommit) {
   commit(*config);  // 6, and the hardware has not programmed it yet
   commit(*config);
   EXPECT_TRUE(queue().hasPendingVersion());
   EXPECT_EQ(queue().pendingVersion(), 6u);
   commit(*config);
   EXPECT_EQ(queue().pendingVersion(), 7u);
   ack("q", 5);  // a repeat of an old report releases nothing
   EXPECT_EQ(queue().pendingVersion(), 7u);
   EXPECT_EQ(versions(), (Versions{6}));
   ack("q", 6);
   EXPECT_EQ(versions(), (Versions{6, 8}));
   EXPECT_FALSE(queue().hasPendingVersion());
   ack("q", 6);  // twice: nothing is held any more
   EXPECT_EQ(versions(), (Versions{6, 8}));
}

// The hardware writes the version and then the valid flag: two reports,
// each checked, of which a stale one puts the held version back.
TEST_F(VersionQueueAckTest, HoldsAndReleasesAreTraced) {
   Trace::CaptureSink capture("QosSm/8");
   commit(*config);  // 6
   commit(*config);
   commit(*config);
   ack("q", 5);
   ack("q", 6);
   std::vector<std::string> lines;
   for (auto const& t : capture.texts("QosSm")) {
      if (t.find("ending") == std::string::npos) continue;
      auto const at = t.find("::");
      lines.push_back(at == std::string::npos ? t.substr(t.find("handle")) : t.substr(at + 2));
   }
   std::string const commitLine = "updatePolicyMapStatusVersion";
   std::string const revert = "handleHwSliceStatusVersion Reverting Pending Version to 7";
   EXPECT_EQ(lines,
             (std::vector<std::string>{
                 commitLine + " Pending Version 6", commitLine + " Pending Version 7",
                 commitLine + " Pending Version 8", revert, commitLine + " Pending Version 8",
                 revert, commitLine + " ( version from pending: 8 ) ",
                 "handleHwSliceStatusVersion Updating Pending Version 7"}));
}

// A report beyond the held counter releases nothing: the current version
// stays and so does the held one; the next commit, which finds the
// hardware at least at the current version, publishes what was held.
TEST_F(VersionQueueAckTest, ReportBeyondTheHeldCounterReleasesNothing) {
   struct Case {
      Pelko::U32 current;
      Pelko::U32 report;
   };
   for (Case const c : {Case{2, 5}, Case{5, 9}}) {
      std::string const name = fmt::format("r{}", c.current);
      SCOPED_TRACE(name);
      auto const cfg = configIs(Qos::mapQos_, name);
      inputServicePolicyIs(name);
      for (Pelko::U32 v = 0; v < c.current; ++v) {
         ack(name, v);
         commit(*cfg);
      }
      commit(*cfg);
      commit(*cfg);
      PolicyMapConfigSm& held = *sm(Qos::mapQos_, name);
      EXPECT_EQ(held.commit().pendingVersion(), c.current + 1);
      ack(name, c.report);
      EXPECT_EQ(versionOf(Qos::mapQos_, name), c.current);
      EXPECT_TRUE(held.commit().hasPendingVersion());
      EXPECT_EQ(held.commit().pendingVersion(), c.current + 1);
      commit(*cfg);
      EXPECT_EQ(versionOf(Qos::mapQos_, name), c.current + 2);
      EXPECT_FALSE(held.commit().hasPendingVersion());
   }
}

TEST_F(VersionQueueAckTest, NeverAcknowledgedStaysHeld) {
   commit(*config);
   for (int i = 0; i < 3; ++i) commit(*config);
   hwEntryIs("q")->validIs(false);
   hwEntryIs("q")->versionIs(6);
   EXPECT_EQ(versions(), (Versions{6}));
   EXPECT_EQ(queue().pendingVersion(), 8u);
}

TEST_F(VersionQueueAckTest, EarlyAcknowledgementOfAVersionNotYetWrittenIsHarmless) {
   ack("q", 9);
   EXPECT_EQ(versions(), Versions{});
   commit(*config);
   commit(*config);
   EXPECT_EQ(versions(), (Versions{6, 7})) << "the hardware reports at least the current";
}

// C = 5 with 5 held; three commits off the queue's path (no input service
// policy); the next change, queued again, must still reach the hardware.
TEST_F(VersionQueueAckTest, HeldVersionIsNotStrandedByCommitsOffThePath) {
   ack("q", 4);
   commit(*config);
   EXPECT_EQ(queue().pendingVersion(), 5u);
   inputServicePolicyIs("q", false);
   queue().handleVersionQueueConditions();
   EXPECT_EQ(versions(), (Versions{6})) << "released as soon as the queue no longer applies";
   commit(*config);
   commit(*config);
   EXPECT_EQ(version(), 8u);
   EXPECT_FALSE(queue().hasPendingVersion());

   inputServicePolicyIs("q");
   commit(*config);  // the hardware is at 4: held as 8
   EXPECT_EQ(queue().pendingVersion(), 8u);
   ack("q", 8);
   EXPECT_EQ(versions(), (Versions{6, 7, 8, 9}));
}

TEST_F(VersionQueueAckTest, CapabilityWithdrawnReleasesAtOnce) {
   ack("q", 4);
   commit(*config);
   commit(*config);
   aclHwStatus->pmapVersionQueueSupportedIs(false);
   EXPECT_EQ(versions(), (Versions{7}));
   EXPECT_FALSE(queue().hasPendingVersion());
   commit(*config);
   EXPECT_EQ(versions(), (Versions{7, 8}));
}

TEST_F(VersionQueueAckTest, QueueOffIgnoresReports) {
   for (bool toggleOff : {true, false}) {
      Toggle::reset();
      if (toggleOff) Toggle::overrideIs("PmapVersionQueue", false);
      aclHwStatus->pmapVersionQueueSupportedIs(!toggleOff);
      ack("q", 1);
      commit(*config);
      ack("q", version());
      EXPECT_FALSE(queue().hasPendingVersion());
   }
   EXPECT_EQ(versions(), (Versions{6, 7}));
}

TEST_F(VersionQueueAckTest, MissingGlobalHardwareStatusMeansNoQueue) {
   aclHwStatus = nullptr;
   typeSms.clear();
   log.reset();
   build();
   ack("q", 1);
   commit(*config);
   EXPECT_EQ(version(), 6u);
}

// An entry that comes already programmed (a new slice, or one replaced
// under its key) acknowledges at once.
TEST_F(VersionQueueAckTest, EntryCreatedAlreadyAcknowledgedReleases) {
   aclSliceDir->entryDel("slice0");
   commit(*config);
   EXPECT_EQ(queue().pendingVersion(), 5u);
   auto slice = Qos::AclSliceHwStatus::AclSliceHwStatusIs("slice0");
   auto entry = slice->pmapTypeIs(Qos::mapQos_)
                    ->pmapIs(Qos::PolicyMapHwStatusKey{Qos::Direction::directionInput_, "q"});
   entry->versionIs(5);
   entry->validIs(true);
   aclSliceDir->entryIs("slice0", slice);
   EXPECT_EQ(versions(), (Versions{6}));
   EXPECT_FALSE(queue().hasPendingVersion());
}

TEST_F(VersionQueueAckTest, SlicesFurthestBehindGatesTheRelease) {
   commit(*config);  // 6
   ack("q", 6);
   ack("q", 5, "slice1");
   commit(*config);
   EXPECT_TRUE(queue().hasPendingVersion()) << "a second slice is not fatal";
   ack("q", 6);
   EXPECT_TRUE(queue().hasPendingVersion());
   ack("q", 6, "slice1");
   EXPECT_EQ(versions(), (Versions{6, 7}));
}

TEST_F(VersionQueueAckTest, RemovedSliceKeepsTheHeldVersion) {
   ack("q", 4);
   commit(*config);
   aclSliceDir->entryDel("slice0");
   EXPECT_FALSE(machine().slices().aclSliceHwStatusSm("slice0"));
   EXPECT_EQ(queue().pendingVersion(), 5u);
   ack("q", 5);
   EXPECT_EQ(versions(), (Versions{6}));
}

}  // namespace
}  // namespace PolicyMapTest
