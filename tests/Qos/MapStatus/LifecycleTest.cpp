// The machine switched off and on, retracting everything, a status object
// replaced under the same interface, the readiness flags, and tear-down in
// the middle of the start-up.
#include <string>
#include <vector>

#include "Qos/Sm/SmDispatch.h"
#include "tests/Qos/MapStatus/MapStatusTest.h"

namespace MapStatusTest {
namespace {

using Runa::TaskSchedulerRoot;

// Takes the machine through its start-up over a few interface statuses, disturbs it from outside,
// and checks both what stays in the outputs and which publishers still have a subscriber. Statuses
// are set before build() makes the machine, and run() drives the start-up until nothing is due.
// Changes to a ready machine are checked without another run(), so their effect has to arrive
// within the call that makes them.
class LifecycleTest : public Fixture {
protected:
   void start() {
      build();
      run();
      ASSERT_TRUE(sm->ready());
   }
};

TEST_F(LifecycleTest, SwitchedOffItMissesChangesAndFollowsTheNextOnceOnAgain) {
   intf("Ethernet1", {"A", {}, {}});
   start();
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(status->publisher().subscribers(), 1u) << "switching on twice follows once";
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(status->publisher().subscribers(), 0u);
   nameIs("Ethernet1", Stream::cos, "B");
   intf("Ethernet2", {"C", {}, {}});
   EXPECT_EQ(listing(Stream::cos), (Listing{{"A", {"Ethernet1"}}}));
   sm->hasNotificationActiveIs(true);
   // The entry for A has to go although the status last held B, so the old name must come from the
   // machine's own record. Ethernet2, added while the machine was off, stays unlisted.
   nameIs("Ethernet1", Stream::cos, "D");
   EXPECT_EQ(listing(Stream::cos), (Listing{{"D", {"Ethernet1"}}}));
}

TEST_F(LifecycleTest, DeleteAllTakesEveryInterfaceOutOfEveryOutput) {
   intf("Ethernet1", {"A", "D", "E"});
   intf("Ethernet2", {"A", {}, "E"});
   start();
   // The statuses still hold their names here, so the listings are checked for being empty and not
   // against expected().
   sm->doDeleteAll();
   for (Stream s : allStreams) EXPECT_TRUE(listing(s).empty()) << streamName(s);
   EXPECT_EQ(sm->qosStatusSm0()->childSmIntfStatusQosIntfStatusPtrConstSize(), 0u);
   sm->qosStatusSm0Del();
   sm->doDeleteAll();  // no input machine: nothing to do
   EXPECT_FALSE(sm->qosStatusSm0());
}

// A writer ahead of the machine makes an interface's status anew while its
// removal is still on the way to the machine: the machine meets a new
// status object under an interface it knows.
TEST_F(LifecycleTest, AStatusMadeAnewUnderTheSameInterfaceReplacesItsMachine) {
   struct Remaker : Pelko::Node {
      Pelko::Ptr<Qos::Status> status;
      Pelko::Subscriber sub{this, &Remaker::dispatch};
      static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                           void const* key, void const*) {
         auto* self = static_cast<Remaker*>(s->owner());
         auto const intfId = Qos::Agent::keyOf<Plexa::IntfId>(key);
         // An addition finds the status present and stops here, including the one made on the next
         // line, which notifies this subscriber again from within itself.
         if (attr != Qos::Status::Attr::intfStatus || self->status->intfStatus(intfId)) return;
         auto const again = self->status->intfStatusIs(intfId);
         again->cosToTcProfileNameIs(Qos::CosToTcProfileName("B"));
      }
   };
   auto const remaker = Pelko::make<Remaker>();
   remaker->status = status;
   status->publisher().subscriberAdd(&remaker->sub);
   intf("Ethernet1", {"A", "D", {}});
   intf("Ethernet2", {"A", {}, {}});
   start();
   auto const before =
       sm->qosStatusSm0()->childSmIntfStatusQosIntfStatusPtrConst(Plexa::IntfId("Ethernet1"));

   // When this returns, Ethernet1 exists again with only the cos name B. Its dscp name D is gone,
   // so the dscp output must drop it too.
   intfDel("Ethernet1");
   auto const after =
       sm->qosStatusSm0()->childSmIntfStatusQosIntfStatusPtrConst(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(after);
   EXPECT_NE(after, before);
   EXPECT_EQ(after->intfStatus(), status->intfStatus(Plexa::IntfId("Ethernet1")));
   EXPECT_FALSE(before->parent()) << "the old machine is cut off";
   expectOutputsFollowTheStatus();
   EXPECT_EQ(listing(Stream::cos), (Listing{{"A", {"Ethernet2"}}, {"B", {"Ethernet1"}}}));

   nameIs("Ethernet1", Stream::dscp, "D2");  // the new status is followed
   expectOutputsFollowTheStatus();
   // The status is a fixture member and outlives the remaker, so the subscription is ended while
   // both exist.
   remaker->sub.unsubscribe();
}

TEST_F(LifecycleTest, ReadyIsPublishedBeforeTheOutputFlagThatCompletesIt) {
   struct Recorder : Pelko::Node {
      std::vector<Pelko::FieldId> ids;
      Pelko::Subscriber sub{this, &Recorder::dispatch};
      static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                           void const*, void const*) {
         static_cast<Recorder*>(s->owner())->ids.push_back(attr);
      }
   };
   using A = QosMapStatusSm::OutputState::Attr;
   for (char const* i : {"Ethernet1", "Ethernet2", "Ethernet3"}) intf(i, {"A", {}, {}});
   auto const recorder = Pelko::make<Recorder>();
   build();
   // Fits only between build() and run(): the output state comes with the machine, and the flags
   // are published during the run.
   sm->outputState()->publisher().subscriberAdd(&recorder->sub);
   run();
   // The cos output is the last to finish: ready goes out first and the cos flag follows, which
   // makes four records.
   EXPECT_EQ(recorder->ids,
             (std::vector<Pelko::FieldId>{A::expToTcMapConfigQosMapToIdIdOutputReady,
                                          A::dscpToTcMapConfigQosMapToIdIdOutputReady, A::ready,
                                          A::cosToTcMapConfigQosMapToIdIdOutputReady}));
   sm->handleCosToTcMapConfigQosMapToIdIdOutputInputReady();
   EXPECT_EQ(recorder->ids.size(), 4u) << "a ready output only traces";
   recorder->sub.unsubscribe();

   EXPECT_TRUE(sm->outputStateDel());
   EXPECT_FALSE(sm->ready());
   EXPECT_FALSE(sm->idle());
}

TEST_F(LifecycleTest, GoingAwayInTheMiddleOfTheStartUpLeavesNothingScheduledOrFollowed) {
   for (int i = 1; i <= 20; ++i) intf("Ethernet" + std::to_string(i), {"A", "D", "E"});
   held(cos, Stream::cos, "stale", {"Ethernet30", "Ethernet31", "Ethernet32"});
   sliceIs(1);
   build();
   for (int i = 0; i < 12; ++i) step();
   // Twenty interfaces at one yield check per slice should outlast twelve steps. A start-up
   // already finished would make the checks below prove nothing.
   ASSERT_FALSE(sm->ready());
   sm.reset();
   EXPECT_FALSE(TaskSchedulerRoot::instance().hasReadyTask());
   EXPECT_EQ(status->publisher().subscribers(), 0u);
   EXPECT_EQ(status->intfStatus(Plexa::IntfId("Ethernet1"))->publisher().subscribers(), 0u);
   // Whatever the broken-off start-up wrote is the baseline, as it need not match the status.
   auto const left = listing(Stream::cos);
   intf("Ethernet1", {"B", {}, {}});
   run();
   EXPECT_EQ(listing(Stream::cos), left);
}

}  // namespace
}  // namespace MapStatusTest
