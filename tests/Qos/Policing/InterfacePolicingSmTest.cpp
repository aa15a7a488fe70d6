// The interface-policing machine as its producer drives it: a committed
// entry becomes a request, a removed one a withdrawal of what the status
// holds; the start-up replay requests what the status lacks or holds in
// another version and withdraws the rest; the packet-size adjustment
// profiles reach the status at once; an answer withdraws exactly its own
// request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace PolicingTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

class InterfacePolicingSmTest : public testing::Test, public PolicingInputs {};

TEST_F(InterfacePolicingSmTest, CommitsRequestAndRemovalsWithdrawWhatTheStatusHolds) {
   auto const sm = machine();
   auto const p = config->profileIs(Name("gold"));
   p->profileConfigIs()->cirIs(5);
   EXPECT_THAT(pending(), IsEmpty()) << "no request before the commit";
   p->uniqueIdIs(11);
   p->uniqueIdIs(11);
   EXPECT_THAT(takePending(), ElementsAre("update profile gold 11", "update profile gold 11"))
       << "every commit, whatever the status holds";

   config->profileDel(Name("gold"));
   EXPECT_THAT(pending(), IsEmpty()) << "nothing of it was applied";
   status->profileIs(Name("silver"))->uniqueIdIs(7);
   config->profileIs(Name("silver"));
   config->profileDel(Name("silver"));
   EXPECT_THAT(takePending(), ElementsAre("delete profile silver 7"))
       << "the status's identity, also for an entry never committed";

   auto const applied = status->policerInstanceIs(Name("shared"));
   applied->profileNameIs(Name("old"));
   applied->uniqueIdIs(8);
   instance("shared", "gold", 21);
   config->policerInstanceDel(Name("shared"));
   EXPECT_THAT(takePending(),
               ElementsAre("update instance shared of gold 21", "delete instance shared of old 8"));

   group("voice", {{5, "gold"}}, 31);
   intfPolicer(out, portKey("Ethernet1"), "gold", "", 41);
   EXPECT_THAT(takePending(),
               ElementsAre("update group voice 31", "update out Ethernet1: 41 gold/"));
   appliedIntfPolicer(out, portKey("Ethernet1"), "gold", 40);
   intfPolicerDel(out, portKey("Ethernet1"));
   EXPECT_THAT(takePending(), ElementsAre("delete out Ethernet1: 40 gold/"));
}

TEST_F(InterfacePolicingSmTest, PriorityGroupInstancesWaitForTheirToggle) {
   Toggle::overrideIs("jvdPriorityGroupPolicer", false);
   Trace::CaptureSink capture("QosSm/8");
   status->priorityGroupInstanceIs(Name("stale"))->uniqueIdIs(3);
   auto const sm = machine();
   group("voice", {{5, "gold"}}, 31);
   profile("gold", 11);
   EXPECT_THAT(pending(), ElementsAre("update profile gold 11"));
   for (auto const& text : capture.texts())
      EXPECT_THAT(text, testing::Not(testing::HasSubstr("PriorityGroup"))) << "not even traced";
}

// One name of one family at start-up: configuration and status as given,
// the request of the replay.
struct SyncRow {
   char const* name;
   std::optional<double> configured;
   std::optional<double> applied;
   Texts requests;
};

TEST_F(InterfacePolicingSmTest, StartUpRequestsWhatTheStatusLacksAndWithdrawsTheRest) {
   SyncRow const rows[] = {
       {"none", std::nullopt, std::nullopt, {}},
       {"stale",
        std::nullopt,
        3,
        {"delete profile stale 3", "delete instance stale of p 3", "delete group stale 3"}},
       {"missing",
        11,
        std::nullopt,
        {"update profile missing 11", "update instance missing of p 11",
         "update group missing 11"}},
       {"equal", 11, 11, {}},
       {"other",
        12,
        11,
        {"update profile other 12", "update instance other of p 12", "update group other 12"}},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      PolicingInputs in;
      if (r.configured) {
         in.profile(r.name, *r.configured);
         in.instance(r.name, "p", *r.configured);
         in.group(r.name, {{1, "p"}}, *r.configured);
      }
      if (r.applied) {
         in.status->profileIs(Name(r.name))->uniqueIdIs(*r.applied);
         auto const i = in.status->policerInstanceIs(Name(r.name));
         i->profileNameIs(Name("p"));
         i->uniqueIdIs(*r.applied);
         in.status->priorityGroupInstanceIs(Name(r.name))->uniqueIdIs(*r.applied);
      }
      auto const sm = in.machine();
      EXPECT_EQ(in.pending(), r.requests);
   }
}

TEST_F(InterfacePolicingSmTest, TheReplayRunsFamilyByFamilyDeletionsFirst) {
   Trace::CaptureSink capture("QosSm/8");
   profile("new", 1);
   status->profileIs(Name("old"))->uniqueIdIs(2);
   intfPolicer(in, portKey("Ethernet1"), "new", "", 3);
   group("g", {{1, "new"}}, 4);
   instance("i", "new", 5);
   auto const sm = machine();
   EXPECT_THAT(pending(), ElementsAre("delete profile old 2", "update profile new 1",
                                      "update instance i of new 5", "update in Ethernet1: 3 new/",
                                      "update group g 4"));
   EXPECT_THAT(capture.texts(),
               QosTest::holdsLines(
                   {sm->printedForm() + "handleInitialized( )",
                    "void Qos::Agent::InterfacePolicingSm::doPolicerProfileSync(): ()",
                    "void Qos::Agent::InterfacePolicingSm::doPolicerInstanceSync(): ()",
                    "void Qos::Agent::InterfacePolicingSm::doIntfPolicerSync(): ()",
                    "void Qos::Agent::InterfacePolicingSm::doIntfPolicerOutputSync(): ()",
                    "void Qos::Agent::InterfacePolicingSm::doIntfPolicerCpuSync(): ()",
                    "void Qos::Agent::InterfacePolicingSm::doPriorityGroupInstanceSync(): ()"}));
}

TEST_F(InterfacePolicingSmTest, PacketSizeAdjustmentProfilesReachTheStatusAtOnce) {
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   auto const valueOf = [&](char const* name) -> std::optional<int> {
      auto const e = status->policerPktSizeAdjProfile(PktName(name));
      if (!e) return std::nullopt;
      return e->policerPktSizeAdj();
   };
   status->policerPktSizeAdjProfileIs(PktName("stale"))->policerPktSizeAdjIs(4);
   config->policerPktSizeAdjProfileIs(PktName("default-pkt-size-adj-profile"))
       ->policerPktSizeAdjIs(0);
   config->policerPktSizeAdjProfileIs(PktName("kept"))->policerPktSizeAdjIs(8);
   auto const sm = machine();
   EXPECT_EQ(valueOf("stale"), std::nullopt);
   EXPECT_EQ(valueOf("kept"), 8);
   EXPECT_EQ(valueOf("default-pkt-size-adj-profile"), 0) << "no name is special";

   config->policerPktSizeAdjProfileIs(PktName("ipg"))->policerPktSizeAdjIs(20);
   EXPECT_EQ(valueOf("ipg"), 20);
   config->policerPktSizeAdjProfile(PktName("ipg"))->policerPktSizeAdjIs(-4);
   EXPECT_EQ(valueOf("ipg"), -4);
   config->policerPktSizeAdjProfileDel(PktName("ipg"));
   EXPECT_EQ(valueOf("ipg"), std::nullopt);
   EXPECT_THAT(pending(), IsEmpty()) << "no request is made for them";
}

TEST_F(InterfacePolicingSmTest, AnAnswerWithdrawsItsOwnRecordOnly) {
   auto const sm = machine();
   profile("gold", 11);
   profile("gold", 11);
   auto const first = *requests->requestFirstKey();
   responses->responseIs(first);
   EXPECT_FALSE(requests->request(first));
   EXPECT_EQ(requests->requestSize(), 1u) << "the equal request stays";
   responses->responseDel(first);
   EXPECT_EQ(requests->requestSize(), 1u);
}

TEST_F(InterfacePolicingSmTest, SwitchedOffItStillRequestsButMirrorsAndWithdrawsNothing) {
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   auto const sm = machine();
   sm->hasNotificationActiveIs(false);
   profile("gold", 11);
   EXPECT_THAT(pending(), ElementsAre("update profile gold 11"));
   responses->responseIs(*requests->requestFirstKey());
   EXPECT_EQ(requests->requestSize(), 1u);
   auto const ipg = config->policerPktSizeAdjProfileIs(PktName("ipg"));
   EXPECT_FALSE(status->policerPktSizeAdjProfile(PktName("ipg")))
       << "the collection's own change is not heard";
   ipg->policerPktSizeAdjIs(21);
   EXPECT_EQ(status->policerPktSizeAdjProfile(PktName("ipg"))->policerPktSizeAdj(), 21)
       << "the entry's follower is";
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(requests->requestSize(), 0u) << "the answered request withdrawn on switching on";
}

// Without a configuration every status entry is stale; without a status
// or request set nothing is compared or requested.
TEST_F(InterfacePolicingSmTest, AbsentInputsAreSkipped) {
   status->profileIs(Name("gold"))->uniqueIdIs(1);
   appliedIntfPolicer(in, portKey("Ethernet1"), "gold", 2);
   Qos::Agent::InterfacePolicingSm::Inputs noConfig;
   noConfig.configSm = &owner;
   noConfig.status = status;
   noConfig.codefConfig = requests;
   noConfig.codefStatus = responses;
   auto const unconfigured = Qos::Agent::InterfacePolicingSm::InterfacePolicingSmIs(noConfig);
   EXPECT_THAT(takePending(), ElementsAre("delete profile gold 1", "delete in Ethernet1: 2 gold/"));
   profile("gold", 3);
   Qos::Agent::InterfacePolicingSm::Inputs configOnly;
   configOnly.configSm = &owner;
   configOnly.config = config;
   auto const blind = Qos::Agent::InterfacePolicingSm::InterfacePolicingSmIs(configOnly);
   config->profile(Name("gold"))->uniqueIdIs(4);
   EXPECT_THAT(pending(), IsEmpty());
}

}  // namespace
}  // namespace PolicingTest
