// The interface-policing machine as its producer drives it: a committed
// entry becomes a request, a removed one a withdrawal of what the status
// holds; the start-up replay requests what the status lacks or holds in
// another version and withdraws the rest; the packet-size adjustment
// profiles reach the status at once; an answer withdraws exactly its own
// request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <regex>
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

// Drives the interface-policing machine through its configuration, status, request and response
// collections, or through its event handlers directly, and compares the requests it leaves and the
// lines it traces. What stands in configuration and status when the machine is built is handled by
// the start-up replay; later changes are handled as they happen. Reading the pending requests
// leaves them in place, while taking them also clears them, so a test takes them wherever the next
// expectation is to see new requests only.
class InterfacePolicingSmTest : public testing::Test, public PolicingInputs {};

TEST_F(InterfacePolicingSmTest, CommitsRequestAndRemovalsWithdrawWhatTheStatusHolds) {
   // Built while configuration and status are still empty, so the replay requests nothing and each
   // request below stems from a change.
   auto const sm = machine();
   auto const p = config->profileIs(Name("gold"));
   // Filling in the profile's values is no commit; writing the unique id is, which is why the id
   // has to be written last.
   p->profileConfigIs()->cirIs(5);
   EXPECT_THAT(pending(), IsEmpty()) << "no request before the commit";
   p->uniqueIdIs(11);
   // The same id a second time still counts as a commit and gives a second, equal request.
   p->uniqueIdIs(11);
   EXPECT_THAT(takePending(), ElementsAre("update profile gold 11", "update profile gold 11"))
       << "every commit, whatever the status holds";

   // The status never received gold, as a request alone does not change it, so there is nothing to
   // withdraw.
   config->profileDel(Name("gold"));
   EXPECT_THAT(pending(), IsEmpty()) << "nothing of it was applied";
   // The status holds silver as 7 while the configuration entry never gets an id. The withdrawal
   // carries 7, so it must be built from the status.
   status->profileIs(Name("silver"))->uniqueIdIs(7);
   config->profileIs(Name("silver"));
   config->profileDel(Name("silver"));
   EXPECT_THAT(takePending(), ElementsAre("delete profile silver 7"))
       << "the status's identity, also for an entry never committed";

   // The applied instance differs from the configured one in both profile and id. The update names
   // gold 21 and the withdrawal old 8, so neither field of a withdrawal may be taken from the
   // configuration.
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
   // Configured as 41 but applied as 40: the withdrawal has to name 40.
   appliedIntfPolicer(out, portKey("Ethernet1"), "gold", 40);
   intfPolicerDel(out, portKey("Ethernet1"));
   EXPECT_THAT(takePending(), ElementsAre("delete out Ethernet1: 40 gold/"));
}

TEST_F(InterfacePolicingSmTest, PriorityGroupInstancesWaitForTheirToggle) {
   Toggle::overrideIs("jvdPriorityGroupPolicer", false);
   // Opened before the machine is built so that the lines of the start-up replay are captured too.
   Trace::CaptureSink capture("QosSm/8");
   // With the toggle on, the replay would withdraw this entry, as it is in the status but not in
   // the configuration.
   status->priorityGroupInstanceIs(Name("stale"))->uniqueIdIs(3);
   auto const sm = machine();
   // The group is committed before the profile, yet only the profile gives a request, which also
   // shows that the machine is listening.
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
   // The unique id written to the configuration; without a value the entry does not exist there.
   std::optional<double> configured;
   // The unique id held by the status, likewise without an entry when there is no value.
   std::optional<double> applied;
   // In replay order: profile, then instance, then priority group.
   Texts requests;
};

TEST_F(InterfacePolicingSmTest, StartUpRequestsWhatTheStatusLacksAndWithdrawsTheRest) {
   // The ids are compared for equality only. Configured 12 over applied 11 gives one update and no
   // withdrawal of 11, since the update replaces it; 11 over 11 gives nothing.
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
      // Fresh collections for each row, apart from the fixture's own, so that no entry or request
      // of an earlier row reaches this replay.
      PolicingInputs in;
      // The three families get the same name and id, so one row checks the same rule for each of
      // them. Profile p itself is never configured; the instance is requested all the same.
      if (r.configured) {
         in.profile(r.name, *r.configured);
         in.instance(r.name, "p", *r.configured);
         in.group(r.name, {{1, "p"}}, *r.configured);
      }
      if (r.applied) {
         in.status->profileIs(Name(r.name))->uniqueIdIs(*r.applied);
         auto const i = in.status->policerInstanceIs(Name(r.name));
         // A withdrawal of an instance names the profile found in the status, so the stale row
         // needs it set here.
         i->profileNameIs(Name("p"));
         i->uniqueIdIs(*r.applied);
         in.status->priorityGroupInstanceIs(Name(r.name))->uniqueIdIs(*r.applied);
      }
      // Building the machine runs the replay, so the inputs have to be complete by now.
      auto const sm = in.machine();
      EXPECT_EQ(in.pending(), r.requests);
   }
}

TEST_F(InterfacePolicingSmTest, TheReplayRunsFamilyByFamilyDeletionsFirst) {
   Trace::CaptureSink capture("QosSm/8");
   // The entries are written in another order than the expected requests: the interface policer
   // and the group come before the instance. The order seen below is therefore the replay's own,
   // in which a profile is requested ahead of what refers to it.
   profile("new", 1);
   status->profileIs(Name("old"))->uniqueIdIs(2);
   intfPolicer(in, portKey("Ethernet1"), "new", "", 3);
   group("g", {{1, "new"}}, 4);
   instance("i", "new", 5);
   auto const sm = machine();
   // The old profile is withdrawn before the new one is requested, and both come before the next
   // family starts.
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

// The line each operation writes (facility "QosSm", level 8), the machine's
// address standing as "<sm>" and a request's as "<req>". Ethernet1 is in
// Port-Channel1, Ethernet3 in no LAG.
struct TraceRow {
   char const* name;
   // Whether the machine of this row requests a LAG's policer once for the LAG instead of per
   // member.
   bool aggregate;
   // Calls a handler directly, so no collection has to change to reach it.
   std::function<void(Qos::Agent::InterfacePolicingSm&)> operation;
   // The complete list in order; an empty one means the operation must trace nothing.
   Texts lines;
};

TEST_F(InterfacePolicingSmTest, EachOperationTracesItsLine) {
   using Sm = Qos::Agent::InterfacePolicingSm;
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   // Makes Ethernet1.5 count as part of a LAG through its parent, while Ethernet3 can have a
   // policer of its own.
   member("Ethernet1", "Port-Channel1");
   member("Ethernet3", "");
   profile("gold", 11);
   instance("shared", "gold", 21);
   group("voice", {{5, "gold"}}, 31);
   intfPolicer(in, portKey("Ethernet3"), "gold", "", 41);
   intfPolicer(in, portKey("Ethernet1.5"), "gold", "", 42);
   config->policerPktSizeAdjProfileIs(PktName("ipg"))->policerPktSizeAdjIs(20);
   // A deletion goes on only for what the status holds, so the entries to be deleted are applied
   // here. Silver is left out and its deletion traces nothing.
   status->profileIs(Name("gold"))->uniqueIdIs(10);
   status->policerInstanceIs(Name("shared"))->uniqueIdIs(20);
   status->priorityGroupInstanceIs(Name("voice"))->uniqueIdIs(30);
   appliedIntfPolicer(in, portKey("Ethernet1.5"), "gold", 40);
   // Ethernet3 is applied for output only: its input deletion stops after the first line, while
   // its output deletion enqueues a request and then leaves the input counter baseline alone.
   appliedIntfPolicer(out, portKey("Ethernet3"), "gold", 40);
   Name const gold("gold");
   Name const shared("shared");
   Name const voice("voice");
   std::string const enqueued = "<sm>operator() enqueueing codefReq <req> for ";
   // A LAG member's own policer is ignored on a change but still withdrawn on deletion, because
   // the status may hold it from before the port joined. A packet-size profile traces a second
   // line only while it is configured, which is how ipg and gone differ.
   TraceRow const rows[] = {
       {"profile change",
        false,
        [&](Sm& sm) { sm.events().handleProfileConfigChange(gold); },
        {"<sm>handleProfileConfigChange ( gold )"}},
       {"profile deletion",
        false,
        [&](Sm& sm) { sm.events().handleProfileDeletion(gold); },
        {"<sm>handleProfileDeletion ( gold )"}},
       {"profile deletion without status",
        false,
        [&](Sm& sm) { sm.events().handleProfileDeletion(Name("silver")); },
        {}},
       {"instance change",
        false,
        [&](Sm& sm) { sm.events().handlePolicerInstanceChange(shared); },
        {"<sm>handlePolicerInstanceChange ( shared )"}},
       {"instance deletion",
        false,
        [&](Sm& sm) { sm.events().handlePolicerInstanceDeletion(shared); },
        {"<sm>handlePolicerInstanceDeletion ( shared )"}},
       {"group change",
        false,
        [&](Sm& sm) { sm.events().handlePriorityGroupInstanceChange(voice); },
        {"<sm>handlePriorityGroupInstanceChange ( voice )"}},
       {"group deletion",
        false,
        [&](Sm& sm) { sm.events().handlePriorityGroupInstanceDeletion(voice); },
        {"<sm>handlePriorityGroupInstanceDeletion ( voice )"}},
       {"interface policer change",
        false,
        [&](Sm& sm) { sm.events().handleIntfPolicerChange(portKey("Ethernet3"), in); },
        {"<sm>handleIntfPolicerChange( memberIntf: Ethernet3, lagIntf:  )",
         enqueued + "( memberIntf: Ethernet3, lagIntf:  )"}},
       {"change of a LAG member's own policer",
        false,
        [&](Sm& sm) { sm.events().handleIntfPolicerChange(portKey("Ethernet1.5"), in); },
        {"<sm>handleIntfPolicerChange( memberIntf: Ethernet1.5, lagIntf:  )",
         "IntfId: Ethernet1.5 with parentIntf: Ethernet1, is a member of Port-Channel1. Ignoring "
         "the config..."}},
       {"deletion of a LAG member's own policer",
        false,
        [&](Sm& sm) { sm.events().handleIntfPolicerDeletion(portKey("Ethernet1.5"), in); },
        {"<sm>handleIntfPolicerDeletion( intfPairKey: (Ethernet1.5,  ) )",
         "IntfId: Ethernet1.5 with parentIntf: Ethernet1, is a member of Port-Channel1. Deleting "
         "the config...",
         enqueued + "( memberIntf: Ethernet1.5, lagIntf:  )",
         "<sm>handleIntfPolicingShadowDeletion( intfPairKey: (Ethernet1.5,  ) )"}},
       {"deletion without status",
        false,
        [&](Sm& sm) { sm.events().handleIntfPolicerDeletion(portKey("Ethernet3"), in); },
        {"<sm>handleIntfPolicerDeletion( intfPairKey: (Ethernet3,  ) )"}},
       {"aggregated LAG deletion without status",
        true,
        [&](Sm& sm) { sm.events().handleIntfPolicerDeletion(lagKey("Port-Channel1"), in); },
        {"<sm>handleIntfPolicerDeletion( intfPairKey: (, Port-Channel1 ) )",
         "intfPolicerStatus not found for Port-Channel1"}},
       {"output deletion: no input baseline",
        false,
        [&](Sm& sm) { sm.events().handleIntfPolicerDeletion(portKey("Ethernet3"), out); },
        {"<sm>handleIntfPolicerDeletion( intfPairKey: (Ethernet3,  ) )",
         enqueued + "( memberIntf: Ethernet3, lagIntf:  )",
         "<sm>handleIntfPolicingShadowDeletion( intfPairKey: (Ethernet3,  ) )",
         "handleIntfPolicingShadowDeletion policerDir is not input, returning ! "}},
       {"packet-size profile configured",
        false,
        [&](Sm& sm) { sm.events().handlePolicerPktSizeAdjProfile(PktName("ipg")); },
        {"<sm>handlePolicerPktSizeAdjProfile ( ipg )",
         "<sm>handlePolicerPktSizeAdjChange ( ipg )"}},
       {"packet-size profile gone",
        false,
        [&](Sm& sm) { sm.events().handlePolicerPktSizeAdjProfile(PktName("gone")); },
        {"<sm>handlePolicerPktSizeAdjProfile ( gone )"}},
   };
   // Request addresses differ from run to run, so they are replaced by a fixed word before
   // comparing.
   std::regex const request("codefReq 0x[0-9a-f]+");
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      auto const sm = machine(r.aggregate);
      // Opened only after the machine is built; otherwise the lines of its start-up replay would
      // precede those of the operation.
      Trace::CaptureSink capture("QosSm/8");
      r.operation(*sm);
      Texts lines;
      // Taken by value because the text is rewritten below.
      for (std::string text : capture.texts()) {
         // Only a leading address is replaced, so a line that does not begin with the machine's
         // printed form must be expected without the marker.
         if (text.starts_with(sm->printedForm())) text.replace(0, sm->printedForm().size(), "<sm>");
         lines.push_back(std::regex_replace(text, request, "codefReq <req>"));
      }
      EXPECT_EQ(lines, r.lines);
   }
}

TEST_F(InterfacePolicingSmTest, PacketSizeAdjustmentProfilesReachTheStatusAtOnce) {
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   // An absent entry gives no value, which keeps it apart from an entry whose adjustment is 0.
   auto const valueOf = [&](char const* name) -> std::optional<int> {
      auto const e = status->policerPktSizeAdjProfile(PktName(name));
      if (!e) return std::nullopt;
      return e->policerPktSizeAdj();
   };
   // In the status only, so the start-up replay has to remove it.
   status->policerPktSizeAdjProfileIs(PktName("stale"))->policerPktSizeAdjIs(4);
   config->policerPktSizeAdjProfileIs(PktName("default-pkt-size-adj-profile"))
       ->policerPktSizeAdjIs(0);
   config->policerPktSizeAdjProfileIs(PktName("kept"))->policerPktSizeAdjIs(8);
   auto const sm = machine();
   EXPECT_EQ(valueOf("stale"), std::nullopt);
   EXPECT_EQ(valueOf("kept"), 8);
   EXPECT_EQ(valueOf("default-pkt-size-adj-profile"), 0) << "no name is special";

   // Created after the start: the value is expected in the status right after the write, without
   // running an event loop.
   config->policerPktSizeAdjProfileIs(PktName("ipg"))->policerPktSizeAdjIs(20);
   EXPECT_EQ(valueOf("ipg"), 20);
   // Changes the value of an existing entry, which leaves the collection itself unchanged; the
   // machine therefore has to follow each entry as well. Negative adjustments are mirrored
   // unaltered.
   config->policerPktSizeAdjProfile(PktName("ipg"))->policerPktSizeAdjIs(-4);
   EXPECT_EQ(valueOf("ipg"), -4);
   config->policerPktSizeAdjProfileDel(PktName("ipg"));
   EXPECT_EQ(valueOf("ipg"), std::nullopt);
   EXPECT_THAT(pending(), IsEmpty()) << "no request is made for them";
}

TEST_F(InterfacePolicingSmTest, AnAnswerWithdrawsItsOwnRecordOnly) {
   auto const sm = machine();
   profile("gold", 11);
   // The second commit makes an equal request under a key of its own, so a withdrawal that went by
   // content would take both.
   profile("gold", 11);
   auto const first = *requests->requestFirstKey();
   // The response carries the key of the request it answers, and its arrival alone withdraws that
   // request.
   responses->responseIs(first);
   EXPECT_FALSE(requests->request(first));
   EXPECT_EQ(requests->requestSize(), 1u) << "the equal request stays";
   // Removing the answer neither brings the request back nor touches the remaining one.
   responses->responseDel(first);
   EXPECT_EQ(requests->requestSize(), 1u);
}

TEST_F(InterfacePolicingSmTest, SwitchedOffItStillRequestsButMirrorsAndWithdrawsNothing) {
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   auto const sm = machine();
   // Stops the notifications to the machine itself; the followers it holds on single entries go on
   // working.
   sm->hasNotificationActiveIs(false);
   profile("gold", 11);
   EXPECT_THAT(pending(), ElementsAre("update profile gold 11"));
   // The answer comes in while the machine is switched off, so the request stays until later.
   responses->responseIs(*requests->requestFirstKey());
   EXPECT_EQ(requests->requestSize(), 1u);
   auto const ipg = config->policerPktSizeAdjProfileIs(PktName("ipg"));
   EXPECT_FALSE(status->policerPktSizeAdjProfile(PktName("ipg")))
       << "the collection's own change is not heard";
   // The write reaches the status through the entry's own follower, which creates the status entry
   // that the unheard addition did not.
   ipg->policerPktSizeAdjIs(21);
   EXPECT_EQ(status->policerPktSizeAdjProfile(PktName("ipg"))->policerPktSizeAdj(), 21)
       << "the entry's follower is";
   // Switching on has to go through the answers already there, as no new notification comes for
   // them.
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(requests->requestSize(), 0u) << "the answered request withdrawn on switching on";
}

// Without a configuration every status entry is stale, the packet-size
// adjustment profiles too; without a status or request set nothing is
// compared or requested.
TEST_F(InterfacePolicingSmTest, AbsentInputsAreSkipped) {
   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   status->profileIs(Name("gold"))->uniqueIdIs(1);
   appliedIntfPolicer(in, portKey("Ethernet1"), "gold", 2);
   status->policerPktSizeAdjProfileIs(PktName("ipg"))->policerPktSizeAdjIs(20);
   // The configuration is left unset; the other inputs are the fixture's, so the withdrawals show
   // up in its request set.
   Qos::Agent::InterfacePolicingSm::Inputs noConfig;
   noConfig.configSm = &owner;
   noConfig.status = status;
   noConfig.codefConfig = requests;
   noConfig.codefStatus = responses;
   auto const unconfigured = Qos::Agent::InterfacePolicingSm::InterfacePolicingSmIs(noConfig);
   // Taken rather than read, so that the last expectation starts from an empty request set.
   EXPECT_THAT(takePending(), ElementsAre("delete profile gold 1", "delete in Ethernet1: 2 gold/"));
   EXPECT_FALSE(status->policerPktSizeAdjProfile(PktName("ipg")));
   profile("gold", 3);
   // Neither status nor request set is given, so the replay has nothing to compare with and
   // nowhere to put a request.
   Qos::Agent::InterfacePolicingSm::Inputs configOnly;
   configOnly.configSm = &owner;
   configOnly.config = config;
   auto const blind = Qos::Agent::InterfacePolicingSm::InterfacePolicingSmIs(configOnly);
   // A commit the second machine can hear, after its replay; it must get by without a request set
   // here too.
   config->profile(Name("gold"))->uniqueIdIs(4);
   EXPECT_THAT(pending(), IsEmpty());
}

}  // namespace
}  // namespace PolicingTest
