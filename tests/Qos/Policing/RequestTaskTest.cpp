// The request task and its handshake with the interface-policing machine,
// on a scheduler the test drives: every request queued once, worked off in
// order a slice at a time, answered, withdrawn, and its answer removed;
// none lost while the two are switched off, none left at the front when
// its processor throws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Pelko/Assert.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace PolicingTest {
namespace {

using InterfacePolicing::CodefRequestPtr;
using QosTest::holdsLines;
using Texts = std::vector<std::string>;

// Every change of the request and response sets, as "request+ <record>"
// and the like, and every intake the task traces ("intake"), in the order
// they happen; subscribed before the machines, so that each change is
// noted before the reactions to it.
class HandshakeLog : public Pelko::Node, public Trace::Sink {
public:
   // The member initialisers run before the body, so levels_ holds the trace levels as they stood
   // before the body raises one, and previous_ holds the sink this object displaces. Both go back
   // in the destructor.
   explicit HandshakeLog(PolicingInputs& in)
       : in_(in),
         requestSub_(this, &onRequest),
         responseSub_(this, &onResponse),
         levels_(Trace::levelSnapshot()),
         previous_(Trace::sinkIs(this)) {
      // The intake entries depend on this level being on: line() can only note a trace that is
      // emitted, and the start-up test below captures the same line at level 3.
      Trace::facility("InterfacePolicingCodef").levelIs(3, true);
      in.requests->publisher().subscriberAdd(&requestSub_, false);
      in.responses->publisher().subscriberAdd(&responseSub_, false);
   }
   // The old sink goes back while this object is still whole, so no trace line can reach a log
   // whose members are already destroyed.
   ~HandshakeLog() override {
      Trace::sinkIs(previous_);
      Trace::levelsRestore(levels_);
   }
   void line(Trace::Facility const&, int, std::string_view text) override {
      // Matches on the handler's name at the start of the text alone, so the record named after it
      // does not matter; other trace lines are dropped.
      if (text.starts_with("QosInterfacePolicingCodefSm::handleBacklogEnqueue"))
         lines.push_back("intake");
   }
   Texts lines;

private:
   // The sign tells whether the set holds the record after the change, which gives lines such as
   // "request+ update profile gold 11".
   void note(char const* set, bool present, CodefRequestPtr const& r) {
      lines.push_back(fmt::format("{}{} {}", set, present ? "+" : "-", requestText(*r)));
   }
   static void onRequest(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId,
                         void const* key, void const*) {
      // The constructor gave the subscriber this log as its owner, so the cast back down from the
      // owner is valid.
      auto& log = *static_cast<HandshakeLog*>(s->owner());
      auto const& r = *static_cast<CodefRequestPtr const*>(key);
      // The notification is the same function for an addition and a removal, so the set itself is
      // asked: a record still in it was added, one no longer in it was withdrawn.
      log.note("request", log.in_.requests->request(r), r);
   }
   static void onResponse(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId,
                          void const* key, void const*) {
      auto& log = *static_cast<HandshakeLog*>(s->owner());
      auto const& r = *static_cast<CodefRequestPtr const*>(key);
      log.note("response", log.in_.responses->response(r), r);
   }

   PolicingInputs& in_;
   Pelko::Subscriber requestSub_;
   Pelko::Subscriber responseSub_;
   Trace::LevelSnapshot levels_;
   Trace::Sink* previous_;
};

// Neither machine nor task exists until a test calls machine() or task(), so each test decides
// what already stands when they start.
class RequestTaskTest : public testing::Test, public PolicingInputs {
protected:
   // The budget belongs to the one shared scheduler instance, not to a single task. With 1, a
   // slice ends after one record.
   static void yieldAfter(std::uint32_t records) {
      Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = records});
   }
   // One slice of every ready task.
   static void slice() { Runa::TaskSchedulerRoot::instance().runReadyTasks(); }
   // Only makes the record and adds it to no set, so a test can offer an answer without a request,
   // or a request of a type that does not exist.
   static CodefRequestPtr profileRequest(
       char const* name, double uniqueId,
       InterfacePolicing::ConfigType type = InterfacePolicing::ConfigType::configProfile_) {
      return Pelko::make<InterfacePolicing::CodefRequestProfile>(
          type, InterfacePolicing::ConfigEventType::eventUpdate_, uniqueId, Name(name));
   }
};

TEST_F(RequestTaskTest, HandshakeRunsRequestQueueAnswerWithdrawal) {
   HandshakeLog log(*this);
   auto const sm = machine();
   auto const t = task();
   profile("gold", 11);
   // The task takes the record in as soon as the request appears, but the answer waits for the
   // scheduler: before run() there is one record in the backlog and no response line.
   EXPECT_THAT(log.lines, testing::ElementsAre("request+ update profile gold 11", "intake"));
   EXPECT_EQ(t->backlogSize(), 1u);
   EXPECT_TRUE(t->taskScheduled());
   run();
   // The second intake is caused by the withdrawal. The answer makes the machine remove its
   // request, the task is told of that, finds the request gone and removes the answer, which
   // leaves both sets empty.
   EXPECT_THAT(log.lines, testing::ElementsAre("request+ update profile gold 11", "intake",
                                               "response+ update profile gold 11",
                                               "request- update profile gold 11", "intake",
                                               "response- update profile gold 11"));
   EXPECT_EQ(requests->requestSize(), 0u);
   EXPECT_EQ(responses->responseSize(), 0u);
}

TEST_F(RequestTaskTest, SlicesTakeRecordsInOrderAndYieldBetweenThem) {
   auto const sm = machine();
   auto const t = task();
   yieldAfter(1);
   Trace::CaptureSink capture("InterfacePolicingCodef/8");
   for (char const* name : {"a", "b", "c"}) profile(name, 1);
   EXPECT_EQ(t->backlogSize(), 3u);
   slice();
   EXPECT_EQ(t->backlogSize(), 2u) << "one record a slice";
   EXPECT_EQ(requests->requestSize(), 2u) << "the first answered and withdrawn";
   EXPECT_TRUE(t->taskScheduled()) << "due again while records wait";
   run();
   // One run from slice() for "a" and two inside run() for "b" and "c", at one record each.
   EXPECT_EQ(t->taskRunCount(), 3u);
   EXPECT_THAT(capture.texts(),
               holdsLines({testing::HasSubstr("processProfileConfigBacklog Type: configProfile_"),
                           testing::HasSubstr("Profile: a"), testing::HasSubstr("Profile: b"),
                           testing::HasSubstr("Profile: c")}));
   EXPECT_FALSE(t->taskScheduled());
   EXPECT_EQ(t->processBacklog(0), 0u) << "an empty backlog";
}

TEST_F(RequestTaskTest, RecordsQueueOnceAndAWithdrawnOneTakesItsAnswerAlong) {
   // No interface-policing machine is made here, so nothing but the test itself adds or withdraws
   // requests.
   auto const t = task();
   auto const r = profileRequest("gold", 11);
   requests->requestIs(r);
   requests->requestIs(r);
   EXPECT_EQ(t->backlogSize(), 1u) << "a record added again waits once";
   // This record never enters the request set, so to the task it looks like one already withdrawn:
   // the intake drops its answer instead of queueing it, and the backlog stays at the one record
   // of "gold".
   auto const gone = profileRequest("silver", 12);
   responses->responseIs(gone);
   t->handleBacklogEnqueue(gone);
   EXPECT_EQ(responses->responseSize(), 0u) << "its request is withdrawn: its answer goes";
   EXPECT_EQ(t->backlogSize(), 1u);
}

// An earlier task answered "a" and the machine, switched off, has not
// withdrawn it yet; "stale" answers a request long gone.
TEST_F(RequestTaskTest, StartUpDropsOldAnswersAndQueuesEveryRequestOnce) {
   auto const sm = machine();
   for (char const* name : {"a", "b", "c"}) profile(name, 1);
   // Switched off, the machine does not react to the answer put in next, so the request of the
   // first record stays in place beside its answer.
   sm->hasNotificationActiveIs(false);
   responses->responseIs(*requests->requestFirstKey());
   responses->responseIs(profileRequest("stale", 3));
   Trace::CaptureSink capture("InterfacePolicingCodef/3");
   // Making the task does the clean-up. Both answers go, the stale one and the one whose request
   // still stands, and that request is queued again with the other two, hence 0 answers and 3
   // records.
   auto const t = task();
   EXPECT_EQ(responses->responseSize(), 0u);
   EXPECT_EQ(t->backlogSize(), 3u);
   EXPECT_EQ(t->backlogFront()->uniqueId(), requests->requestFirstKey()->ptr()->uniqueId());
   auto const texts = capture.texts();
   auto const intake = std::count_if(texts.begin(), texts.end(), [](std::string const& text) {
      return text.starts_with("QosInterfacePolicingCodefSm::handleBacklogEnqueue");
   });
   EXPECT_EQ(intake, 3) << "one intake line a request";
   // The task is ready once, however many records wait in its backlog.
   EXPECT_EQ(Runa::TaskSchedulerRoot::instance().readyTasks(), 1u);
   sm->hasNotificationActiveIs(true);
   run();
   // All three records fit in one slice here, as this test sets no budget of one record.
   EXPECT_EQ(t->taskRunCount(), 1u);
   EXPECT_EQ(requests->requestSize(), 0u);
}

// While both are off the machine still makes requests and the task takes
// none; the task answers while the machine is off. Switched on again, the
// machine withdraws what was answered and the task queues the rest.
TEST_F(RequestTaskTest, RequestsMadeWhileSwitchedOffAreNotLost) {
   auto const sm = machine();
   auto const t = task();
   profile("answered", 1);
   sm->hasNotificationActiveIs(false);
   // The task is still on and answers, but the machine that would withdraw the request is off, so
   // request and answer both remain.
   run();
   EXPECT_EQ(responses->responseSize(), 1u) << "answered, not yet withdrawn";
   t->hasNotificationActiveIs(false);
   profile("missed", 2);
   EXPECT_EQ(t->backlogSize(), 0u);
   EXPECT_THAT(pending(),
               testing::ElementsAre("update profile answered 1", "update profile missed 2"));
   // Switching on makes the machine look at the answers already there, so "answered" goes without
   // a new notification.
   sm->hasNotificationActiveIs(true);
   EXPECT_THAT(pending(), testing::ElementsAre("update profile missed 2"));
   // Switching the task on does two things at once: the leftover answer, whose request is now
   // gone, is removed, and "missed" is queued.
   t->hasNotificationActiveIs(true);
   EXPECT_EQ(responses->responseSize(), 0u);
   EXPECT_EQ(t->backlogSize(), 1u);
   run();
   EXPECT_EQ(requests->requestSize(), 0u);
}

// Throws from the trace sink where the first processor traces its entry.
class ThrowingSink : public Trace::Sink {
public:
   explicit ThrowingSink(std::string trigger)
       : trigger_(std::move(trigger)), previous_(Trace::sinkIs(this)) {}
   ~ThrowingSink() override { Trace::sinkIs(previous_); }
   // The text is stored before the throw, so the line that triggers it is kept too. The flag is
   // set first and limits the sink to one throw, which lets the task trace the failure and go on
   // to the next record.
   void line(Trace::Facility const&, int, std::string_view text) override {
      texts.emplace_back(text);
      if (text.find(trigger_) != std::string_view::npos && !thrown) {
         thrown = true;
         throw std::runtime_error("thrown in the processor");
      }
   }
   Texts texts;
   bool thrown = false;

private:
   std::string trigger_;
   Trace::Sink* previous_;
};

TEST_F(RequestTaskTest, AProcessorThatThrowsIsAnsweredAndTheNextRecordRuns) {
   auto const sm = machine();
   auto const t = task();
   Trace::LevelSnapshot const levels = Trace::levelSnapshot();
   Trace::facility("InterfacePolicingCodef").levelsIs(Trace::allLevels);
   // The sink must be in place before the profiles are made and processed, and all levels must be
   // on, or the trigger line would not reach it.
   ThrowingSink sink(" Profile: first");
   profile("first", 1);
   profile("second", 2);
   run();
   Trace::levelsRestore(levels);
   EXPECT_TRUE(sink.thrown);
   EXPECT_THAT(sink.texts, holdsLines({testing::HasSubstr("failed: thrown in the processor"),
                                       testing::HasSubstr(" Profile: second")}));
   // A throw does not hold back the answer: "first" is answered like "second", so the machine
   // withdraws both.
   EXPECT_EQ(requests->requestSize(), 0u) << "both answered and withdrawn";
   EXPECT_EQ(t->backlogSize(), 0u);
}

TEST_F(RequestTaskTest, WithoutAStatusToWriteRequestsAreStillAnswered) {
   auto const sm = machine();
   // Only the request and response sets are filled in, so the task can carry on the handshake but
   // has no status to write its results to.
   Qos::Agent::QosInterfacePolicingCodefSm::Inputs handshakeOnly;
   handshakeOnly.codefConfig = requests;
   handshakeOnly.codefStatus = responses;
   auto const t = Qos::Agent::QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSmIs(
       scheduler, 3, "task", handshakeOnly);
   profile("gold", 11);
   intfPolicer(in, portKey("Ethernet1"), "gold", "", 12);
   run();
   EXPECT_EQ(requests->requestSize(), 0u);
   EXPECT_EQ(status->profileSize(), 0u);
}

TEST_F(RequestTaskTest, ARecordOfNoKnownKindIsFatal) {
   auto const t = task();
   requests->requestIs(profileRequest("odd", 1, static_cast<InterfacePolicing::ConfigType>(7)));
   // Unlike the std::runtime_error of the throwing sink, which the task absorbs, the fatal
   // assertion comes out of run(). FAIL() reports the case where nothing is thrown.
   try {
      run();
      FAIL() << "the run goes on";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.message, "Undefined config type: 7");
   }
   // The record leaves the backlog before its type is examined, so even a fatal one is not met
   // again at the front.
   EXPECT_EQ(t->backlogSize(), 0u) << "taken out before it ran";
}

TEST_F(RequestTaskTest, AGoneTaskIsNeverRun) {
   auto t = task();
   requests->requestIs(profileRequest("gold", 11));
   ASSERT_TRUE(t->taskScheduled());
   // Letting go of the task while it is scheduled must also take it off the scheduler's ready
   // list; the later run() then finds nothing to call and no answer appears.
   t.reset();
   EXPECT_EQ(Runa::TaskSchedulerRoot::instance().readyTasks(), 0u);
   run();
   EXPECT_EQ(responses->responseSize(), 0u);
}

}  // namespace
}  // namespace PolicingTest
