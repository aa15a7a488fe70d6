// Interface-policer requests by the LAG rules. Ethernet1 and Ethernet2 are
// in Port-Channel1, Ethernet3 is in no LAG; a LAG's policer is requested
// per member, or once for the LAG while aggregated; a member's own policer
// waits; a withdrawal takes exactly what the status holds, and an input
// policer's counter baseline with it. Keys of no form are passed over; a
// peer port in a LAG is fatal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Pelko/Assertion.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace PolicingTest {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Texts = std::vector<std::string>;

// Checks how a key of a member half and a LAG half turns into interface-policer requests. The
// fixture sets up the LAG membership and one configured policer per interface, then each test
// builds a machine and calls its change or deletion handler with a key. Building the machine
// already makes requests for that configuration, so tests clear them before the call where they
// compare the whole list. Changes are resolved through the configuration and the membership,
// deletions through the status.
class IntfPolicerRequestsTest : public testing::Test, public PolicingInputs {
protected:
   IntfPolicerRequestsTest() {
      member("Ethernet1", "Port-Channel1");
      member("Ethernet2", "Port-Channel1");
      member("Ethernet3", "");
      // Port-Channel2 and Ethernet4 are left out on purpose: a change of a key without a
      // configured policer must request nothing.
      for (char const* key : {"Port-Channel1", "Port-Channel1.7", "Ethernet1", "Ethernet1.5",
                              "Ethernet3", "Ethernet3.5"}) {
         // The first letter decides the half: a Port-Channel name goes into the LAG half, an
         // Ethernet name into the member half, and the other half stays empty.
         auto const k = Qos::IntfPairKey(*key == 'P' ? Plexa::IntfId() : Plexa::IntfId(key),
                                         *key == 'P' ? Plexa::IntfId(key) : Plexa::IntfId());
         intfPolicer(in, k, "gold", "shared", 41);
      }
   }
};

struct ChangeRow {
   Qos::IntfPairKey key;
   // Whether the machine requests a LAG's policer once, with an empty member half.
   bool aggregate;
   Texts requests;
};

TEST_F(IntfPolicerRequestsTest, AChangeRequestsWhatTheKeyStandsFor) {
   // A key of member and LAG has no entry of its own and finds the policer under the LAG; when
   // aggregated it gives the LAG's single request. Port-Channel1.7 expands over the members of its
   // parent Port-Channel1 but keeps its own name in the request. Ethernet1.5 waits because its
   // parent is in a LAG.
   ChangeRow const rows[] = {
       {lagKey("Port-Channel1"),
        false,
        {"update in Ethernet1:Port-Channel1 41 gold/shared",
         "update in Ethernet2:Port-Channel1 41 gold/shared"}},
       {lagKey("Port-Channel1"), true, {"update in :Port-Channel1 41 gold/shared"}},
       {lagKey("Port-Channel1.7"),
        false,
        {"update in Ethernet1:Port-Channel1.7 41 gold/shared",
         "update in Ethernet2:Port-Channel1.7 41 gold/shared"}},
       {memberKey("Ethernet1", "Port-Channel1"),
        false,
        {"update in Ethernet1:Port-Channel1 41 gold/shared"}},
       {memberKey("Ethernet1", "Port-Channel1"), true, {"update in :Port-Channel1 41 gold/shared"}},
       {portKey("Ethernet1"), false, {}},
       {portKey("Ethernet1.5"), true, {}},
       {portKey("Ethernet3"), false, {"update in Ethernet3: 41 gold/shared"}},
       {portKey("Ethernet3.5"), false, {"update in Ethernet3.5: 41 gold/shared"}},
       {portKey("Ethernet4"), false, {}},
       {lagKey("Port-Channel2"), false, {}},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(keyText(r.key) + (r.aggregate ? " aggregated" : ""));
      requests->requestDelAll();
      auto const sm = machine(r.aggregate);
      // Drops what the start-up replay requested, leaving just the requests of the change.
      requests->requestDelAll();
      sm->events().handleIntfPolicerChange(r.key, in);
      EXPECT_EQ(pending(), r.requests);
   }
}

TEST_F(IntfPolicerRequestsTest, WhatATraceNamesOfAChange) {
   auto const sm = machine();
   takePending();
   Trace::CaptureSink capture("QosSm/8");
   // One request per member, hence two enqueueing lines, both naming the key as it was given and
   // not the member.
   sm->events().handleIntfPolicerChange(lagKey("Port-Channel1.7"), in);
   sm->events().handleIntfPolicerChange(portKey("Ethernet1.5"), in);
   std::string const form = sm->printedForm();
   EXPECT_THAT(capture.texts(),
               QosTest::holdsLines(
                   {form + "handleIntfPolicerChange( memberIntf: , lagIntf: Port-Channel1.7 )",
                    "Port-Channel1.7 is a sub-intf of Port-Channel1",
                    testing::AllOf(HasSubstr(form + "operator() enqueueing codefReq 0x"),
                                   HasSubstr(" for ( memberIntf: , lagIntf: Port-Channel1.7 )")),
                    testing::AllOf(HasSubstr("operator() enqueueing codefReq"),
                                   HasSubstr(" for ( memberIntf: , lagIntf: Port-Channel1.7 )")),
                    "IntfId: Ethernet1.5 with parentIntf: Ethernet1, is a member of "
                    "Port-Channel1. Ignoring the config..."}));
}

TEST_F(IntfPolicerRequestsTest, AnAggregatedLagAppliedOnceIsNotRequestedForItsMembers) {
   // Applied with the id that is configured, 41. Without this entry the same change would request
   // the policer for the whole LAG.
   appliedIntfPolicer(in, lagKey("Port-Channel1"), "gold", 41);
   auto const sm = machine(true);
   takePending();
   Trace::CaptureSink capture("QosSm/8");
   sm->events().handleIntfPolicerChange(memberKey("Ethernet2", "Port-Channel1"), in);
   EXPECT_THAT(pending(), IsEmpty());
   EXPECT_THAT(capture.texts(),
               testing::Contains("Policer on LAG intf Port-Channel1 was previously applied "
                                 "successfully"));
}

struct DeletionRow {
   Qos::IntfPairKey key;
   bool aggregate;
   Texts requests;
};

// The status as an earlier run may have left it: Ethernet9 has left
// Port-Channel1 since, and an entry of the LAG itself is left over.
TEST_F(IntfPolicerRequestsTest, ADeletionWithdrawsWhatTheStatusHoldsUnderTheKey) {
   // The ids all differ, so a withdrawal shows which entry it was made from.
   appliedIntfPolicer(in, memberKey("Ethernet1", "Port-Channel1"), "gold", 10);
   // The empty profile name is applied as such and appears as nothing before the slash.
   appliedIntfPolicer(in, memberKey("Ethernet9", "Port-Channel1"), "", 11);
   appliedIntfPolicer(in, lagKey("Port-Channel1"), "gold", 12);
   appliedIntfPolicer(in, memberKey("Ethernet1", "Port-Channel1.7"), "gold", 13);
   appliedIntfPolicer(in, portKey("Ethernet1"), "gold", 14);
   // Without aggregation a LAG key takes every entry with exactly that LAG half, so
   // Port-Channel1.7 is left alone. With aggregation it takes the LAG's own entry only, and a key
   // of member and LAG takes nothing. A plain port key is withdrawn even though Ethernet1 is in a
   // LAG.
   DeletionRow const rows[] = {
       {lagKey("Port-Channel1"),
        false,
        {"delete in Ethernet1:Port-Channel1 10 gold/", "delete in Ethernet9:Port-Channel1 11 /",
         "delete in :Port-Channel1 12 gold/"}},
       {lagKey("Port-Channel1"), true, {"delete in :Port-Channel1 12 gold/"}},
       {lagKey("Port-Channel2"), true, {}},
       {memberKey("Ethernet1", "Port-Channel1.7"),
        false,
        {"delete in Ethernet1:Port-Channel1.7 13 gold/"}},
       {memberKey("Ethernet1", "Port-Channel1.7"), true, {}},
       {portKey("Ethernet1"), true, {"delete in Ethernet1: 14 gold/"}},
       {portKey("Ethernet3"), false, {}},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(keyText(r.key) + (r.aggregate ? " aggregated" : ""));
      auto const sm = machine(r.aggregate);
      // The replay withdraws stale entries itself. The requests do not alter the status, so the
      // rows can share one.
      requests->requestDelAll();
      sm->events().handleIntfPolicerDeletion(r.key, in);
      EXPECT_EQ(pending(), r.requests);
   }
}

TEST_F(IntfPolicerRequestsTest, AnInputWithdrawalDropsTheCounterBaselineOfEverySlice) {
   for (char const* slice : {"Linecard3/0", "Linecard4/1"}) {
      auto const s = owner.shadow->sliceStatusBaseIs(slice);
      // Baselines are kept under the text of the key, input and output apart; the second member
      // and the output counter are there to show that they survive.
      s->intfPolicerCounterIs("Ethernet1:Port-Channel1");
      s->intfPolicerCounterIs("Ethernet2:Port-Channel1");
      s->intfPolicerOutputCounterIs("Ethernet1:Port-Channel1");
   }
   appliedIntfPolicer(in, memberKey("Ethernet1", "Port-Channel1"), "gold", 10);
   appliedIntfPolicer(out, memberKey("Ethernet1", "Port-Channel1"), "gold", 10);
   auto const sm = machine();
   // The output withdrawal goes first and must leave both kinds of counter as they are.
   sm->events().handleIntfPolicerDeletion(memberKey("Ethernet1", "Port-Channel1"), out);
   sm->events().handleIntfPolicerDeletion(memberKey("Ethernet1", "Port-Channel1"), in);
   owner.shadow->sliceStatusBaseForEach([&](Pelko::String const& name, auto const& s) {
      SCOPED_TRACE(name);
      EXPECT_FALSE(s->intfPolicerCounter("Ethernet1:Port-Channel1"));
      EXPECT_TRUE(s->intfPolicerCounter("Ethernet2:Port-Channel1"));
      EXPECT_TRUE(s->intfPolicerOutputCounter("Ethernet1:Port-Channel1"));
   });
   // From here on there is no place to look for baselines, and a deletion has to cope with that.
   owner.shadow = nullptr;
   // Nothing is applied for Ethernet3 yet, so this call ends without a withdrawal; the same call
   // after the next line makes one.
   sm->events().handleIntfPolicerDeletion(portKey("Ethernet3"), in);
   appliedIntfPolicer(in, portKey("Ethernet3"), "gold", 10);
   sm->events().handleIntfPolicerDeletion(portKey("Ethernet3"), in);
   EXPECT_THAT(pending(), testing::Contains("delete in Ethernet3: 10 gold/"))
       << "withdrawn without a baseline to clear";
}

// Written by others: a key whose LAG half is no LAG, a key of two empty
// halves.
TEST_F(IntfPolicerRequestsTest, KeysOfNoFormArePassedOver) {
   intfPolicer(in, memberKey("Ethernet1", "Ethernet2"), "gold", "", 50);
   appliedIntfPolicer(in, Qos::IntfPairKey(), "gold", 51);
   // Opened before the machine is built, so the replay's own encounters with these keys are
   // captured as well.
   Trace::CaptureSink capture("QosSm/8");
   auto const sm = machine();
   requests->requestDelAll();
   sm->events().handleIntfPolicerChange(memberKey("Ethernet1", "Ethernet2"), in);
   // This entry is in the status, so it is the form of the key and not a missing entry that
   // prevents the withdrawal.
   sm->events().handleIntfPolicerDeletion(Qos::IntfPairKey(), in);
   EXPECT_THAT(pending(), IsEmpty());
   EXPECT_THAT(
       capture.texts(),
       QosTest::holdsLines({"Unknown type of intfPairKey: ( Ethernet1, Ethernet2 ): passed over",
                            "Unknown type of intfPairKey: ( ,  ): passed over"}));
}

// The LAG input lists no peer-Ethernet port (the LAG membership machine
// stops the agent on one too): a LAG's expansion meeting one is fatal.
TEST_F(IntfPolicerRequestsTest, APeerPortInALagIsFatal) {
   auto const sm = machine();
   // Added only after the machine is built, because the start-up replay expands Port-Channel1 as
   // well and would meet the port outside the try block.
   member("PeerEthernet1", "Port-Channel1");
   requests->requestDelAll();
   try {
      sm->events().handleIntfPolicerChange(lagKey("Port-Channel1"), in);
      // Reached only if the expansion returns; it ends the test as failed.
      FAIL() << "expanded over a peer port";
   } catch (Pelko::FatalAssertion const& e) {
      // Compares the failed condition itself, so that another fatal assertion on the way does not
      // pass for this one.
      EXPECT_EQ(e.failure.expression, "!isPeerEthernet( iter.key() )");
   }
}

}  // namespace
}  // namespace PolicingTest
