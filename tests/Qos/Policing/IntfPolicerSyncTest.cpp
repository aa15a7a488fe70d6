// The interface-policer start-up sync as one table: the configuration and
// the status an earlier run left, the LAG membership now, the requests the
// replay makes and the calls it makes for them, as their entry lines tell.
// A stale entry is withdrawn through the deletion operation where that
// withdraws exactly it, directly where it would withdraw more (a LAG key
// while members are policed one by one: the members too) or nothing (a
// member key while the LAG is policed as a whole); a LAG member lacking
// its status is requested through its own member key. Ethernet1 and
// Ethernet2 are in Port-Channel1, Ethernet3 is in no LAG, Port-Channel2
// has no member; Ethernet9 has left Port-Channel1 while the agent was away.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"

namespace PolicingTest {
namespace {

using Texts = std::vector<std::string>;
using Keyed = std::vector<std::pair<Qos::IntfPairKey, double>>;

// Drives the policing machine's start-up replay from a table. A row's configured and applied
// entries go into fresh inputs, the machine is made in the row's LAG mode, and the outcome is read
// back twice: as the requests left pending and as the handler entry lines in the trace. Both are
// compared as ordered lists, so a row fixes the order as well as the content. Rows are written for
// the "in" direction, and the test puts the direction under test into the expected requests.
struct SyncRow {
   char const* name;
   bool aggregate;
   // The number beside a key is the entry's unique id. An applied id that differs from the
   // configured one makes the status outdated: with 5 applied and 6 configured, Ethernet3 is
   // requested again with 6.
   Keyed configured;
   Keyed applied;
   Texts requests;
   // An empty list beside a delete request is a check of its own: the entry had to go without
   // either handler being entered. The reverse occurs too: the handler is entered for Ethernet1.5,
   // whose parent port is in a LAG, and no request follows.
   Texts calls;
};

// Must match the trace letter for letter, since whole strings are compared. An empty name leaves
// its place empty, so deletion("Ethernet3", "") has two spaces between the comma and the bracket.
std::string deletion(char const* member, char const* lag) {
   return fmt::format("handleIntfPolicerDeletion( intfPairKey: ({}, {} ) )", member, lag);
}
std::string change(char const* member, char const* lag) {
   return fmt::format("handleIntfPolicerChange( memberIntf: {}, lagIntf: {} )", member, lag);
}

// Membership is not part of a row: the test sets up the same ports for all of them, so a new row
// has to build on those. In "a LAG both members lack", Ethernet1 holds id 4 against the configured
// 5 and Ethernet2 holds nothing, so both need the update and each may be listed once.
std::vector<SyncRow> const rows{
    {"status without configuration",
     false,
     {},
     {{portKey("Ethernet3"), 1}},
     {"delete in Ethernet3: 1 p/"},
     {deletion("Ethernet3", "")}},
    {"a member that left its LAG",
     false,
     {{lagKey("Port-Channel1"), 5}},
     {{memberKey("Ethernet9", "Port-Channel1"), 5},
      {memberKey("Ethernet1", "Port-Channel1"), 5},
      {memberKey("Ethernet2", "Port-Channel1"), 5}},
     {"delete in Ethernet9:Port-Channel1 5 p/"},
     {deletion("Ethernet9", "Port-Channel1")}},
    {"a member now in another LAG",
     false,
     {{lagKey("Port-Channel2"), 5}},
     {{memberKey("Ethernet1", "Port-Channel2"), 5}},
     {"delete in Ethernet1:Port-Channel2 5 p/"},
     {deletion("Ethernet1", "Port-Channel2")}},
    {"a LAG's own entry while members are policed: it alone goes",
     false,
     {{lagKey("Port-Channel1"), 5}},
     {{lagKey("Port-Channel1"), 5},
      {memberKey("Ethernet1", "Port-Channel1"), 5},
      {memberKey("Ethernet2", "Port-Channel1"), 5}},
     {"delete in :Port-Channel1 5 p/"},
     {}},
    {"a port without status",
     false,
     {{portKey("Ethernet3"), 5}},
     {},
     {"update in Ethernet3: 5 p/"},
     {change("Ethernet3", "")}},
    {"a port up to date", false, {{portKey("Ethernet3"), 5}}, {{portKey("Ethernet3"), 5}}, {}, {}},
    {"a port in another version",
     false,
     {{portKey("Ethernet3"), 6}},
     {{portKey("Ethernet3"), 5}},
     {"update in Ethernet3: 6 p/"},
     {change("Ethernet3", "")}},
    {"a port that joined a LAG, with status",
     false,
     {{portKey("Ethernet1"), 5}},
     {{portKey("Ethernet1"), 5}},
     {"delete in Ethernet1: 5 p/"},
     {deletion("Ethernet1", "")}},
    {"a port that joined a LAG, without",
     false,
     {{portKey("Ethernet1.5"), 5}},
     {},
     {},
     {change("Ethernet1.5", "")}},
    {"a LAG whose members are up to date",
     false,
     {{lagKey("Port-Channel1"), 5}},
     {{memberKey("Ethernet1", "Port-Channel1"), 5}, {memberKey("Ethernet2", "Port-Channel1"), 5}},
     {},
     {}},
    {"a LAG one member lacks: that member alone",
     false,
     {{lagKey("Port-Channel1"), 5}},
     {{memberKey("Ethernet1", "Port-Channel1"), 5}},
     {"update in Ethernet2:Port-Channel1 5 p/"},
     {change("Ethernet2", "Port-Channel1")}},
    {"a LAG both members lack: each once",
     false,
     {{lagKey("Port-Channel1"), 5}},
     {{memberKey("Ethernet1", "Port-Channel1"), 4}},
     {"update in Ethernet1:Port-Channel1 5 p/", "update in Ethernet2:Port-Channel1 5 p/"},
     {change("Ethernet1", "Port-Channel1"), change("Ethernet2", "Port-Channel1")}},
    {"a LAG sub-interface",
     false,
     {{lagKey("Port-Channel1.7"), 5}},
     {{memberKey("Ethernet1", "Port-Channel1.7"), 5}},
     {"update in Ethernet2:Port-Channel1.7 5 p/"},
     {change("Ethernet2", "Port-Channel1.7")}},
    {"a LAG without members", false, {{lagKey("Port-Channel2"), 5}}, {}, {}, {}},
    {"aggregated: a LAG without configuration",
     true,
     {},
     {{lagKey("Port-Channel1"), 5}},
     {"delete in :Port-Channel1 5 p/"},
     {deletion("", "Port-Channel1")}},
    {"aggregated: a LAG without members still gets its status",
     true,
     {{lagKey("Port-Channel2"), 5}},
     {},
     {"update in :Port-Channel2 5 p/"},
     {change("", "Port-Channel2")}},
    {"aggregated: the LAG key up to date, no request per member",
     true,
     {{lagKey("Port-Channel1"), 5}},
     {{lagKey("Port-Channel1"), 5}},
     {},
     {}},
    {"aggregated: a member's own entry is of the other mode",
     true,
     {{lagKey("Port-Channel1"), 5}},
     {{memberKey("Ethernet1", "Port-Channel1"), 5}},
     {"delete in Ethernet1:Port-Channel1 5 p/", "update in :Port-Channel1 5 p/"},
     {change("", "Port-Channel1")}},
    {"aggregated: a member's own entry beside the LAG's: it alone goes",
     true,
     {{lagKey("Port-Channel1"), 5}},
     {{lagKey("Port-Channel1"), 5}, {memberKey("Ethernet1", "Port-Channel1"), 5}},
     {"delete in Ethernet1:Port-Channel1 5 p/"},
     {}},
    {"aggregated: a member without configuration",
     true,
     {},
     {{memberKey("Ethernet9", "Port-Channel1"), 5}},
     {"delete in Ethernet9:Port-Channel1 5 p/"},
     {}},
};

TEST(IntfPolicerSyncTest, StartUpWithdrawsExactlyTheStaleAndRequestsTheMissing) {
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      for (Dir dir : {in, out, cpu}) {
         // New inputs for each direction keep the entries and requests of one from showing up in
         // the next.
         PolicingInputs s;
         s.member("Ethernet1", "Port-Channel1");
         s.member("Ethernet2", "Port-Channel1");
         s.member("Ethernet3", "");
         for (auto const& [key, id] : r.configured) s.intfPolicer(dir, key, "p", "", id);
         for (auto const& [key, id] : r.applied) s.appliedIntfPolicer(dir, key, "p", id);
         // The sink has to exist before the machine, because the replay runs while the machine is
         // being made.
         Trace::CaptureSink capture("QosSm/8");
         auto const sm = s.machine(r.aggregate);
         Texts want;
         // Both "delete " and "update " are seven characters long, so the direction stands at
         // position 7 and its two letters "in" are replaced. The loop copies the text because the
         // table is const.
         for (std::string text : r.requests) want.push_back(text.replace(7, 2, dirText(dir)));
         EXPECT_EQ(s.pending(), want) << dirText(dir);
         Texts calls;
         std::string const form = sm->printedForm();
         for (auto const& text : capture.texts()) {
            // Lines that do not start with this machine's own printed form come from elsewhere and
            // are passed over. Of the rest, just the two handler entry lines count, so other trace
            // output may change without touching the table.
            if (!text.starts_with(form)) continue;
            std::string const rest = text.substr(form.size());
            if (rest.starts_with("handleIntfPolicerDeletion(") ||
                rest.starts_with("handleIntfPolicerChange("))
               calls.push_back(rest);
         }
         EXPECT_EQ(calls, r.calls) << dirText(dir);
      }
   }
}

}  // namespace
}  // namespace PolicingTest
