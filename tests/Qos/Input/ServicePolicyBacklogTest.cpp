// The backlog task that chooses service policies: requests run in the order
// they were queued, a slice ends when the scheduler asks to yield, a request
// already waiting is not queued twice, and the configuration-version time
// comes out behind every request queued before it.
#include <gtest/gtest.h>

#include "platform/Pelko/Assert.h"
#include "tests/Qos/Input/ServicePolicyTestSupport.h"

namespace {

using namespace ServicePolicyTest;
using V = std::vector<std::string>;

// Every test starts with the input "cli" at priority 10 holding the policy "pm" without
// interfaces, already settled by start(). The backlog is therefore empty, and each later attach()
// to "pm" adds an interface and nothing else.
class ServicePolicyBacklog : public Fixture {
protected:
   void SetUp() override {
      cli = input("cli", 10);
      cli->servicePolicyConfigIs(qosIn("pm"));
      start();
   }
   Pelko::Ptr<Qos::Input::Config> cli;
};

TEST_F(ServicePolicyBacklog, RequestsRunInOrderAndAYieldLeavesTheRestForTheNextRound) {
   // With one request per round, the three queued interfaces need exactly three rounds, so the
   // output can be checked after each request.
   requestsPerRound(1);
   for (auto const* intf : {"Ethernet1", "Ethernet2", "Ethernet3"}) attach(cli, qosIn("pm"), intf);
   auto const task = backlog();
   EXPECT_EQ(task->backlogSize(), 3u);
   EXPECT_TRUE(task->taskScheduled());
   EXPECT_EQ(task->backlogFront().intfId, Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(task->backlogBack().intfId, Plexa::IntfId("Ethernet3"));
   // The start-up may already have run the task, so the runs are counted as a difference from
   // here.
   auto const runsBefore = task->taskRunCount();

   std::vector<Listing> const afterEachRound{
       {{"1:0:pm", V{"Ethernet1"}}},
       {{"1:0:pm", V{"Ethernet1", "Ethernet2"}}},
       {{"1:0:pm", V{"Ethernet1", "Ethernet2", "Ethernet3"}}},
   };
   for (auto const& expected : afterEachRound) {
      round();
      EXPECT_EQ(out(), expected);
   }
   EXPECT_EQ(task->taskRunCount() - runsBefore, 3u);
   EXPECT_EQ(task->backlogSize(), 0u);
   EXPECT_FALSE(task->taskScheduled());

   // A larger slice runs several requests, in order.
   requestsPerRound(2);
   // Two of the three requests fit into the first round: Ethernet1 and Ethernet2 leave and
   // Ethernet3 stays listed. The second round takes the last interface, and the "pm" entry goes
   // with it.
   for (auto const* intf : {"Ethernet1", "Ethernet2", "Ethernet3"}) detach(cli, qosIn("pm"), intf);
   round();
   EXPECT_EQ(out(), (Listing{{"1:0:pm", V{"Ethernet3"}}}));
   EXPECT_EQ(task->backlogSize(), 1u);
   round();
   EXPECT_EQ(out(), Listing{});
}

TEST_F(ServicePolicyBacklog, ARequestWaitingForTheSameInterfaceAndDirectionIsNotQueuedAgain) {
   auto profile = input("profile", 20);
   // Settles the arrival of the new input first, so that the sizes below count only the changes
   // made here.
   run();
   auto const task = backlog();
   // Four changes over two inputs and three policies still make one request, because a request
   // names the interface and direction and not the policy.
   attach(cli, qosIn("pm"), "Ethernet1");
   attach(profile, qosIn("pmProfile"), "Ethernet1");
   detach(profile, qosIn("pmProfile"), "Ethernet1");
   attach(cli, qosIn("pmOther"), "Ethernet1");
   EXPECT_EQ(task->backlogSize(), 1u);
   // Another direction or interface is a request of its own.
   attach(cli, key(1, 1, "pmOut"), "Ethernet1");
   attach(cli, qosIn("pm"), "Ethernet2");
   EXPECT_EQ(task->backlogSize(), 3u);
   // By now "profile" has let go of Ethernet1, so its priority of 20 counts for nothing. "cli"
   // lists the interface under both "pm" and "pmOther", and the first key in order wins.
   run();
   // The one request read the inputs as they were when it ran.
   EXPECT_EQ(out(),
             (Listing{{"1:0:pm", V{"Ethernet1", "Ethernet2"}}, {"1:1:pmOut", V{"Ethernet1"}}}));
   // Once it has run, the next change queues again.
   detach(cli, qosIn("pm"), "Ethernet1");
   EXPECT_EQ(task->backlogSize(), 1u);
   run();
   EXPECT_EQ(out(), (Listing{{"1:0:pm", V{"Ethernet2"}},
                             {"1:0:pmOther", V{"Ethernet1"}},
                             {"1:1:pmOut", V{"Ethernet1"}}}));
}

TEST_F(ServicePolicyBacklog, TheConfigurationVersionTimeComesOutBehindTheRequestsBeforeIt) {
   requestsPerRound(1);
   attach(cli, qosIn("pm"), "Ethernet1");
   attach(cli, qosIn("pm"), "Ethernet2");
   // Unlike repeated requests for one interface, two time changes both stay queued, each with its
   // own value.
   hwConfig()->configVersionUpdateTimeIs(5.0);
   hwConfig()->configVersionUpdateTimeIs(6.0);
   attach(cli, qosIn("pm"), "Ethernet3");
   auto const cfg = config();
   // One item leaves per round: Ethernet1 and Ethernet2 (still 0.0), then the times 5.0 and 6.0,
   // then Ethernet3, which leaves the time at 6.0.
   std::vector<double> const versionAfterEachRound{0.0, 0.0, 5.0, 6.0, 6.0};
   for (double const version : versionAfterEachRound) {
      round();
      EXPECT_EQ(cfg->configVersionUpdateTime(), version);
   }
   EXPECT_EQ(out(), (Listing{{"1:0:pm", V{"Ethernet1", "Ethernet2", "Ethernet3"}}}));
   EXPECT_EQ(backlog()->backlogSize(), 0u);
}

TEST_F(ServicePolicyBacklog, TheTaskIsMadeOnceAndAnEmptyBacklogAnswersTheDefaultRecord) {
   auto const task = backlog();
   ASSERT_TRUE(task);
   EXPECT_EQ(task->taskName(), "Finding the service policy with the highest priority");
   EXPECT_EQ(task->taskPriority(), 3);
   // Reading or dequeuing an empty backlog is allowed and yields a default key, and processing it
   // reports 0 requests.
   EXPECT_EQ(task->backlogFront(), Qos::BacklogRequestKey{});
   EXPECT_EQ(task->backlogBack(), Qos::BacklogRequestKey{});
   EXPECT_EQ(task->backlogDeq(), Qos::BacklogRequestKey{});
   EXPECT_EQ(task->processBacklog(Pelko::infinity()), 0u);

   // One waiting request shows that the second creation call below neither replaces the task nor
   // drops its queue, although scheduler, priority and name all differ.
   attach(cli, qosIn("pm"), "Ethernet1");
   auto other = Runa::TaskScheduler::TaskSchedulerIs("other");
   auto const again = selector()->servicePolicyBacklogSmIs(other, 1, "other", selector().ptr());
   EXPECT_EQ(again, task);
   EXPECT_EQ(again->backlogSize(), 1u);
   selector()->handleInput();
   EXPECT_EQ(selector()->servicePolicyBacklogSm(), task);

   Qos::BacklogRequestKey bad;
   // 7 is cast in as a request type the helper does not handle. It must throw, so the line after
   // the call is reached only when the check is absent.
   bad.requestType = Qos::BacklogRequestType(7);
   try {
      task->processBacklogHelper(bad);
      ADD_FAILURE() << "no fatal assertion";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, std::string(" invalid backlogRequestType 7"));
      EXPECT_EQ(e.failure.unit, "QosInputSelectorSm");
   }
}

}  // namespace
