// The policing configuration of the resolved configuration follows the
// command line's, record by record, as each record is committed by its
// `uniqueId`; other inputs only make the command line's records be looked
// at again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/PolicingSyncFixture.h"

namespace PolicingTest {
namespace {

using PolicingSyncTest = SyncFixture;

// The records are in place before start() and no run() comes between it and the check, so the copy
// has to be made by the start itself and not by a later event.
TEST_F(PolicingSyncTest, TheCommandLinesRecordsAreCopiedWithEveryFieldAtStartUp) {
   cliRecords(7);
   // A profile's colour actions are not copied.
   cli()->profile(Name("p1"))->profileConfig()->greenActionsIs(Qos::ActionType(1));
   // The colour action and `named` are set on the input before start(), so the agent could have
   // read them. The expected text still has "greenActions" empty and "named" false: neither field
   // is carried over.
   cli()->profile(Name("p1"))->profileConfig()->namedIs(true);
   start();
   // The rates follow commitProfile's pattern for cir 1000: bc 1001, pir 1002, be 1003, cirMax
   // 1004, pirMax 1005, and colorAware false because 1000 is even. The whole configuration is
   // compared, so a record too many fails as well as a wrong field.
   EXPECT_EQ(outJson(), nlohmann::json::parse(R"({
      "profile": {"p1": {"profileName": "p1", "uniqueId": 7.0, "profileConfig": {
         "cir": 1000, "bc": 1001, "pir": 1002, "be": 1003, "named": false,
         "cirUnit": 1, "bcUnit": 1, "pirUnit": 2, "beUnit": 3,
         "cirMax": 1004, "pirMax": 1005, "cirMaxUnit": 3, "pirMaxUnit": 4,
         "colorAware": false, "couplingFlag": true,
         "greenActions": {}, "yellowActions": {}, "redActions": {}}}},
      "policerInstance": {"i1": {"instanceName": "i1", "profileName": "p1", "uniqueId": 7.0}},
      "priorityGroupInstance": {"g1": {"instanceName": "g1", "profile": {"1": "p1", "3": "p2"},
                                       "uniqueId": 7.0}},
      "intfPolicer": {"Ethernet1": {"key": {"memberIntf": "Ethernet1", "lagIntf": ""},
                      "policerName": {"1": "p1", "2": "i1"},
                      "uniqueId": 7.0, "clearCountersTime": 0.0}},
      "intfPolicerOutput": {"Ethernet2": {"key": {"memberIntf": "Ethernet2", "lagIntf": ""},
                            "policerName": {"2": "i1"},
                            "uniqueId": 7.0, "clearCountersTime": 0.0}},
      "intfPolicerCpu": {"Ethernet3": {"key": {"memberIntf": "Ethernet3", "lagIntf": ""},
                         "policerName": {"1": "p1"},
                         "uniqueId": 7.0, "clearCountersTime": 0.0}},
      "policerPktSizeAdjProfile": {"adj": {"profileName": "adj", "policerPktSizeAdj": 12}}
   })"));
}

// A record comes into the output only with its commit marker; a
// packet-size adjustment profile has none and comes at once.
TEST_F(PolicingSyncTest, ARecordAddedLaterWaitsForItsUniqueId) {
   start();
   auto const pc = cli();
   // Lets the agent take up the still empty configuration first, so that the records below reach
   // it as events and not through the sync at start-up.
   run();
   pc->profileIs(Name("p1"))->profileConfigIs()->cirIs(5);
   pc->policerInstanceIs(Name("i1"))->profileNameIs(Name("p1"));
   pc->priorityGroupInstanceIs(Name("g1"))->profileIs(Qos::ProfilePriority(2), Name("p1"));
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_})
      intfPolicerIs(*pc, dir, port("Ethernet1"))->policerNameIs(Type::profilePolicer_, Name("p1"));
   pktSizeAdjIs(*pc, "adj", -4);
   run();
   auto const o = out();
   // The sizes are counts, so a sum of 0 means that each of the six collections with a marker is
   // empty.
   EXPECT_EQ(o->profileSize() + o->policerInstanceSize() + o->priorityGroupInstanceSize() +
                 o->intfPolicerSize() + o->intfPolicerOutputSize() + o->intfPolicerCpuSize(),
             0u);
   ASSERT_TRUE(o->policerPktSizeAdjProfile(PktName("adj")));
   EXPECT_EQ(o->policerPktSizeAdjProfile(PktName("adj"))->policerPktSizeAdj(), -4);

   // Writing the marker alone releases the data written before the previous run(): the copy reads
   // the record as it now stands, so cir 5 and the name p1 arrive together with uniqueId 1.
   pc->profile(Name("p1"))->uniqueIdIs(1);
   pc->policerInstance(Name("i1"))->uniqueIdIs(1);
   pc->priorityGroupInstance(Name("g1"))->uniqueIdIs(1);
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_})
      intfPolicerIs(*pc, dir, port("Ethernet1"))->uniqueIdIs(1);
   run();
   ASSERT_TRUE(o->profile(Name("p1")));
   EXPECT_EQ(o->profile(Name("p1"))->profileConfig()->cir(), 5u);
   EXPECT_EQ(o->policerInstance(Name("i1"))->profileName(), Name("p1"));
   EXPECT_EQ(*o->priorityGroupInstance(Name("g1"))->profile(Qos::ProfilePriority(2)), Name("p1"));
   for (auto const dir : {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_}) {
      ASSERT_TRUE(intfPolicer(*o, dir, port("Ethernet1")));
      EXPECT_EQ(*intfPolicer(*o, dir, port("Ethernet1"))->policerName(Type::profilePolicer_),
                Name("p1"));
   }

   // Data written without a new marker stays out of the output.
   pc->profile(Name("p1"))->profileConfig()->cirIs(6);
   // The input now holds cir 6 and the name p9 under the unchanged uniqueId 1, while the output
   // has to keep cir 5 and p1.
   pc->policerInstance(Name("i1"))->profileNameIs(Name("p9"));
   run();
   EXPECT_EQ(o->profile(Name("p1"))->profileConfig()->cir(), 5u);
   EXPECT_EQ(o->policerInstance(Name("i1"))->profileName(), Name("p1"));
   pktSizeAdjIs(*pc, "adj", 9);
   run();
   EXPECT_EQ(o->policerPktSizeAdjProfile(PktName("adj"))->policerPktSizeAdj(), 9);
}

// Readers of the output react to the marker, so it must come after every
// field of its record, the profile's nested rates included.
TEST_F(PolicingSyncTest, AWriteLogOfTheOutputShowsEveryFieldBeforeTheUniqueId) {
   // These records reach the output before the log is attached, so the copies made at start-up are
   // not counted. The second commit is the one measured, and g2, new in that round, covers a
   // record that the log has to pick up as it appears.
   cliRecords(1);
   start();
   WriteLog log(out());
   cliRecords(2);
   commitGroup(*cli(), "g2", {{4, "p1"}}, 2);
   run();
   for (std::string const record :
        {"profile/p1", "policerInstance/i1", "priorityGroupInstance/g1", "priorityGroupInstance/g2",
         "intfPolicer/Ethernet1", "intfPolicerOutput/Ethernet2", "intfPolicerCpu/Ethernet3"}) {
      SCOPED_TRACE(record);
      auto const writes = log.of(record);
      ASSERT_GE(writes.size(), 2u) << "some data, then the marker";
      EXPECT_FALSE(writes.back().nested);
      // The profile's attribute id is compared for the other record types too, so this check
      // relies on `uniqueId` having the same id in each of them.
      EXPECT_EQ(writes.back().attr, InterfacePolicing::PolicerProfile::Attr::uniqueId);
      // Nested writes are left out because the marker belongs to the record itself. A second
      // marker would make a reader of the output react twice to one commit.
      EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                              [](auto const& w) { return !w.nested && w.attr == 260; }),
                1)
          << "one marker per copy";
   }
   // The fourteen are the setters commitProfile calls on the profile's configuration: four rates
   // and sizes with their four units, two maximum rates with their two units, and two flags. With
   // the marker that makes 15.
   EXPECT_GE(log.of("profile/p1").size(), 15u) << "fourteen fields and the marker";
}

TEST_F(PolicingSyncTest, APriorityGroupInstanceTakesExactlyTheCommandLinesPriorities) {
   auto const pc = cli();
   commitGroup(*pc, "g1", {{0, "a"}, {5, "b"}}, 1);
   commitGroup(*pc, "g2", {{1, "a"}}, 1);
   start();
   // Priority 0 changes its profile, 5 goes and 3 is new. A copy that merely added or overwrote
   // entries would leave 5 behind and fail the exact comparison below.
   commitGroup(*pc, "g1", {{0, "c"}, {3, "d"}}, 2);
   // The group loses its profiles but still gets uniqueId 2, so the agent sees a committed record
   // that happens to be empty, which is different from a deleted one.
   commitGroup(*pc, "g2", {}, 2);
   run();
   auto const g1 = out()->priorityGroupInstance(Name("g1"));
   ASSERT_TRUE(g1);
   EXPECT_EQ(Kiv::entityToJson(*g1)["value"]["profile"],
             nlohmann::json::parse(R"({"0": "c", "3": "d"})"));
   EXPECT_EQ(g1->uniqueId(), Qos::UniqueId(2));
   auto const g2 = out()->priorityGroupInstance(Name("g2"));
   ASSERT_TRUE(g2) << "an empty group stays, emptied";
   EXPECT_EQ(g2->profileSize(), 0u);
}

// Deleting in the command line deletes in the output, whatever names the
// record there.
TEST_F(PolicingSyncTest, ARecordDeletedOnTheCommandLineLeavesTheOutputAtOnce) {
   cliRecords(1);
   start();
   auto const pc = cli();
   // A deletion has no marker to wait for. One record goes from each of the seven collections, p1
   // first, although i1 still names it at that moment.
   pc->profileDel(Name("p1"));
   pc->policerInstanceDel(Name("i1"));
   pc->priorityGroupInstanceDel(Name("g1"));
   pc->intfPolicerDel(port("Ethernet1"));
   pc->intfPolicerOutputDel(port("Ethernet2"));
   pc->intfPolicerCpuDel(port("Ethernet3"));
   pc->policerPktSizeAdjProfileDel(PktName("adj"));
   run();
   expectCliRecords(false);
}

// Other inputs never supply a record; their events make the command
// line's record of the key be copied again, and their records going
// leaves the command line's in place.
TEST_F(PolicingSyncTest, AnotherInputsRecordsNeitherReachNorRemoveTheOutput) {
   cliRecords(1);
   auto const other = policing("other");
   // The rates and the uniqueId differ from the command line's (cir 77 against 1000, marker 9
   // against 1), so a value leaking from this input would show in the output. "onlyOther" tests
   // the other case, a name that the command line does not have.
   commitProfile(*other, "p1", 77, 9);
   commitProfile(*other, "onlyOther", 77, 9);
   commitIntfPolicer(*other, Dir::policerDirInput_, port("Ethernet1"), "x", "y", 9);
   commitIntfPolicer(*other, Dir::policerDirOutput_, port("Ethernet9"), "x", "y", 9);
   commitGroup(*other, "g1", {{7, "x"}}, 9);
   pktSizeAdjIs(*other, "adj", 99);
   pktSizeAdjIs(*other, "onlyOtherAdj", 99);
   start();
   auto const expected = outJson();
   EXPECT_FALSE(out()->profile(Name("onlyOther")));
   EXPECT_FALSE(out()->intfPolicerOutput(port("Ethernet9")));
   EXPECT_FALSE(out()->policerPktSizeAdjProfile(PktName("onlyOtherAdj")));
   EXPECT_EQ(out()->profile(Name("p1"))->profileConfig()->cir(), 1000u);

   // Kept to tell a new entry from an updated one: the contents will be equal, so the identity of
   // the object is the one visible sign that a copy took place.
   auto const before = out()->intfPolicer(port("Ethernet1"));
   // The new marker 10 makes the agent look at these keys again. For p1 and Ethernet1 it finds the
   // command line's record and copies that; for Ethernet9 in the output direction the command line
   // has none, so nothing may appear.
   commitProfile(*other, "p1", 78, 10);
   commitIntfPolicer(*other, Dir::policerDirInput_, port("Ethernet1"), "x", "", 10);
   commitIntfPolicer(*other, Dir::policerDirOutput_, port("Ethernet9"), "x", "", 10);
   pktSizeAdjIs(*other, "adj", 98);
   run();
   EXPECT_EQ(outJson(), expected) << "the command line's records, copied again";
   EXPECT_NE(out()->intfPolicer(port("Ethernet1")), before) << "made anew";

   // These keys are still held by the command line, so the deletions must not be carried through
   // to the output as the command line's own would be.
   other->profileDel(Name("p1"));
   other->intfPolicerDel(port("Ethernet1"));
   other->priorityGroupInstanceDel(Name("g1"));
   other->policerPktSizeAdjProfileDel(PktName("adj"));
   run();
   EXPECT_EQ(outJson(), expected);

   // Gives the input freshly committed records on keys shared with the command line, so that it
   // leaves while its reactors for them are still in place.
   commitInstance(*other, "i1", "x", 11);
   commitIntfPolicer(*other, Dir::policerDirCpu_, port("Ethernet3"), "x", "", 11);
   run();
   inputDel("other");
   run();
   EXPECT_EQ(outJson(), expected) << "nor does the input leaving";
}

// A record whose producer wrote it before this agent saw it come in (here
// a writer that fills each new profile as it is made) is copied as its
// reactor is made.
TEST_F(PolicingSyncTest, ARecordArrivingCommittedIsCopiedWhenItsReactorIsMade) {
   auto const pc = cli();
   // Plays the producer: it writes into the configuration from inside the notification that a
   // record was added. The record therefore already has its marker by the time the agent makes a
   // reactor for it, and no later marker write will come to trigger the copy.
   struct Filler : Pelko::Subscriber {
      explicit Filler(Qos::PolicingConfig& pc) : Pelko::Subscriber(nullptr, &fill), pc(pc) {}
      static void fill(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                       void const* key, void const*) {
         auto& self = *static_cast<Filler*>(sub);
         // The key arrives as an untyped pointer whose real type depends on the attribute, so the
         // attribute has to be tested before the cast.
         if (attr == Qos::PolicingConfig::Attr::profile) {
            auto const& name = *static_cast<Name const*>(key);
            if (self.pc.profile(name)) commitProfile(self.pc, name.value(), 40, 3);
         }
         if (attr == Qos::PolicingConfig::Attr::intfPolicerCpu) {
            auto const& k = *static_cast<Qos::IntfPairKey const*>(key);
            // Fills the entry while its uniqueId is still the default. Once commitIntfPolicer has
            // written 3 the condition is false, so a further notification for the key does not
            // fill it again.
            if (auto const e = self.pc.intfPolicerCpu(k); e && e->uniqueId() == Qos::UniqueId())
               commitIntfPolicer(self.pc, Dir::policerDirCpu_, k, "p", "", 3);
         }
      }
      Qos::PolicingConfig& pc;
   } filler(*pc);
   // Has to come before start(), so that the filler is listening before the agent attaches to the
   // same configuration.
   pc->publisher().subscriberAdd(&filler, false);
   start();
   // The test itself writes no field into these two records; the cir of 40 and the uniqueId of 3
   // checked below can come from the filler alone.
   pc->profileIs(Name("early"));
   pc->intfPolicerCpuIs(port("Ethernet5"));
   run();
   ASSERT_TRUE(out()->profile(Name("early")));
   EXPECT_EQ(out()->profile(Name("early"))->profileConfig()->cir(), 40u);
   EXPECT_EQ(out()->profile(Name("early"))->uniqueId(), Qos::UniqueId(3));
   ASSERT_TRUE(out()->intfPolicerCpu(port("Ethernet5")));
   // The filler is a local object that the publisher refers to by address, so it is taken off
   // while both still exist.
   filler.unsubscribe();
}

// The command line's configuration replaced: what it held before goes,
// packet-size adjustment profiles too, and the new one is followed.
TEST_F(PolicingSyncTest, AReplacedPolicingConfigurationIsReconciledWholly) {
   auto const old = cli();
   commitProfile(*old, "common", 1, 1);
   commitProfile(*old, "oldOnly", 1, 1);
   commitIntfPolicer(*old, Dir::policerDirInput_, port("Ethernet1"), "common", "", 1);
   pktSizeAdjIs(*old, "commonAdj", 1);
   pktSizeAdjIs(*old, "oldAdj", 1);
   start();

   auto const cliInput = inputAt("cli");
   // The removal and the replacement happen without a run() in between, and the input itself stays
   // where it is; just the policing configuration under it is another object.
   cliInput->policingConfigDel();
   auto const fresh = cliInput->policingConfigIs();
   // "common" changes its cir from 1 to 2 but keeps uniqueId 1, and the same goes for the
   // Ethernet1 policer with its new name. Comparing uniqueIds alone would leave the old data in
   // place and fail the comparison at the end.
   commitProfile(*fresh, "common", 2, 1);
   commitProfile(*fresh, "newOnly", 2, 1);
   commitIntfPolicer(*fresh, Dir::policerDirInput_, port("Ethernet1"), "renamed", "", 1);
   pktSizeAdjIs(*fresh, "commonAdj", 2);
   pktSizeAdjIs(*fresh, "newAdj", 2);
   run();
   // Input and output can be compared as a whole because the commit helpers set no field that the
   // agent leaves out of its copy, such as `named` or the colour actions.
   EXPECT_EQ(Kiv::entityToJson(*out())["value"], Kiv::entityToJson(*fresh)["value"]);
}

// A machine pointed at another configuration: the reactors of keys in both
// follow the new records and have the command line's copied at once; those
// of keys only in the old one go without taking the command line's records
// with them.
TEST_F(PolicingSyncTest, ReactorsPointedAtAnotherConfigurationCopyAtOnce) {
   auto const pc = cli();
   commitProfile(*pc, "common", 1, 1);
   commitProfile(*pc, "cliOnly", 1, 1);
   commitIntfPolicer(*pc, Dir::policerDirCpu_, port("Ethernet1"), "d", "", 1);
   start();
   auto const expected = outJson();
   auto const machine = selector()->inputConfigSm("cli");
   using Profiles = Qos::Agent::PolicingFamily::Profile;

   // This configuration belongs to no input. The selector still takes records from the command
   // line's own, so the values 9 written here must not show up in the output.
   auto const elsewhere = Qos::PolicingConfig::PolicingConfigIs("elsewhere");
   commitProfile(*elsewhere, "common", 9, 9);
   commitProfile(*elsewhere, "elsewhereOnly", 9, 9);
   commitIntfPolicer(*elsewhere, Dir::policerDirCpu_, port("Ethernet1"), "x", "", 9);
   // Attached just before the change, so that it holds no writes but those the change causes.
   WriteLog log(out());
   // No run() follows this call or the one that points the machine back, so the reactors have to
   // be exchanged and the copies made before the call returns.
   machine->policing().policingConfigIs(elsewhere);
   EXPECT_EQ(outJson(), expected);
   EXPECT_FALSE(log.of("profile/common").empty()) << "copied again from the command line";
   EXPECT_FALSE(log.of("intfPolicerCpu/Ethernet1").empty());
   // An untouched record leaves the log empty, but so would a deleted one, since the log holds
   // field writes and not removals. The comparison with `expected` above is what rules out the
   // deletion.
   EXPECT_TRUE(log.of("profile/cliOnly").empty());
   // The two are "common", kept and pointed at the new record, and "elsewhereOnly", newly made.
   EXPECT_EQ(machine->policing().size<Profiles>(), 2u);
   EXPECT_FALSE(machine->policing().reactor<Profiles>(Name("cliOnly")));

   // The way back runs the same exchange in reverse: "elsewhereOnly" loses its reactor, "cliOnly"
   // gets one again, and the output stays equal throughout.
   machine->policing().policingConfigIs(pc);
   EXPECT_EQ(outJson(), expected);
   EXPECT_TRUE(machine->policing().reactor<Profiles>(Name("cliOnly")));
}

TEST_F(PolicingSyncTest, ANullCommandLineConfigurationEmptiesTheOutput) {
   cliRecords(1);
   start();
   expectCliRecords(true);
   // The input stays and loses its policing configuration, so there are no single deletions to
   // react to; the agent has to empty the output because there is nothing left to follow.
   inputAt("cli")->policingConfigDel();
   run();
   expectCliRecords(false);
   EXPECT_EQ(outJson()["policerPktSizeAdjProfile"], nlohmann::json::object());

   // Records committed after the gap must arrive as before, which shows that the agent takes up a
   // policing configuration created later on an input it already knows.
   cliRecords(2);
   run();
   expectCliRecords(true);
}

TEST_F(PolicingSyncTest, TheToggleOffLeavesPriorityGroupInstancesAndMaximumRatesAlone) {
   Toggle::overrideIs("jvdPriorityGroupPolicer", false);
   auto const pc = cli();
   commitGroup(*pc, "g1", {{1, "p"}}, 1);
   commitProfile(*pc, "p1", 100, 1);
   // Planted in the output without a counterpart on the command line. A sync that covered this
   // collection would delete it, as the one at start-up does with profiles the command line lacks.
   config()->policingConfigIs()->priorityGroupInstanceIs(Name("stale"));
   start();
   EXPECT_FALSE(out()->priorityGroupInstance(Name("g1")));
   EXPECT_TRUE(out()->priorityGroupInstance(Name("stale"))) << "the sync leaves them alone";
   // The input has cirMax 104 (cir plus 4) and pirMaxUnit pps_, so 0 and bps_ in the output show
   // that the maximum rates and their units were not copied, while the plain cir was.
   auto const rates = out()->profile(Name("p1"))->profileConfig();
   EXPECT_EQ(rates->cir(), 100u);
   EXPECT_EQ(rates->cirMax(), 0u);
   EXPECT_EQ(rates->pirMaxUnit(), Qos::RateUnit::bps_);

   Trace::CaptureSink capture("QosSm/0-9");
   // Runs through the events that could touch the collection: a commit, a deletion, another input
   // bringing a record named like the stale one, and that input leaving. None may change the
   // output or leave a trace line about it.
   commitGroup(*pc, "g2", {{1, "p"}}, 2);
   pc->priorityGroupInstanceDel(Name("g1"));
   policing("other")->priorityGroupInstanceIs(Name("stale"));
   inputDel("other");
   run();
   EXPECT_FALSE(out()->priorityGroupInstance(Name("g2")));
   EXPECT_TRUE(out()->priorityGroupInstance(Name("stale")));
   for (auto const& line : capture.texts("QosSm"))
      EXPECT_EQ(line.find("PriorityGroupInstance"), std::string::npos) << line;
   // g1 has been deleted and g2 added, so one reactor remains. The toggle governs what reaches the
   // output and not whether the input's records are followed.
   EXPECT_EQ(selector()
                 ->inputConfigSm("cli")
                 ->policing()
                 .size<Qos::Agent::PolicingFamily::PriorityGroupInstance>(),
             1u)
       << "the reactors exist all the same";

   // With the toggle off, removing the whole configuration is still carried out: "stale", which
   // outlived the start and the events above, goes here.
   inputAt("cli")->policingConfigDel();
   run();
   EXPECT_EQ(out()->priorityGroupInstanceSize(), 0u) << "a null configuration empties them";
}

// Stopping the agent deletes nothing, not even a record the command line
// lacks that another input's reactor follows; the next start rewrites only
// what differs by uniqueId and deletes what the command line no longer
// holds.
TEST_F(PolicingSyncTest, StoppingKeepsTheOutputAndTheNextStartRewritesOnlyWhatChanged) {
   cliRecords(1);
   commitProfile(*policing("other"), "p1", 5, 1);
   commitProfile(*policing("other"), "foreign", 5, 1);
   start();
   // Written straight into the output after the start, so no sync has had the chance to remove it.
   // The other input's reactor follows the same name, and taking that reactor down during the
   // clean-up must not delete the record.
   commitProfile(*out(), "foreign", 5, 1);  // left by an earlier run
   auto const kept = outJson();
   agent->doCleanup();
   EXPECT_EQ(outJson(), kept);

   // The command line changed meanwhile: i1 keeps its uniqueId under
   // another profile name, p1 is rewritten, the input policer gone.
   auto const pc = cli();
   // Sets up both outcomes of the next start: i1 has new data under its old uniqueId 1 and has to
   // be skipped, while p1 moves from 1 to 2 and has to be copied.
   pc->policerInstance(Name("i1"))->profileNameIs(Name("changed"));
   commitProfile(*pc, "p1", 2000, 2);
   pc->intfPolicerDel(port("Ethernet1"));
   WriteLog log(out());
   // Starts a second selector on the same inputs and the same output, as a restarted agent would
   // find them. No run() follows, so the checks below see what the start does by itself.
   auto const again =
       Qos::Agent::inputSelectorSmFactory(at<Kiv::Dir>("qos/input/config"), config(),
                                          inputAt("cli"), nullptr, nullptr, nullptr, nullptr);
   EXPECT_TRUE(log.of("policerInstance/i1").empty());
   EXPECT_TRUE(log.of("intfPolicerCpu/Ethernet3").empty());
   EXPECT_EQ(out()->policerInstance(Name("i1"))->profileName(), Name("p1"));
   EXPECT_EQ(out()->profile(Name("p1"))->profileConfig()->cir(), 2000u);
   EXPECT_FALSE(out()->intfPolicer(port("Ethernet1")));
   // The other input still holds this profile, but the command line does not, and that decides.
   EXPECT_FALSE(out()->profile(Name("foreign")));
}

TEST_F(PolicingSyncTest, InterfacePolicersAreMadeAnewAndTakeTheClearTimeAsItStands) {
   auto const pc = cli();
   auto const key = port("Ethernet1");
   commitIntfPolicer(*pc, Dir::policerDirInput_, key, "d", "g", 5);
   start();
   auto const first = out()->intfPolicer(key);
   ASSERT_TRUE(first);

   // Moves the loop's clock on by 50, so that a copy stamping the current time could not be
   // mistaken for one taking over the 12.5.
   Kiv::EventLoop::instance().advance(50);
   // The clear time needs no new uniqueId to reach the output, and it is written into the existing
   // entry: the pointer compared below is still the first one.
   intfPolicerIs(*pc, Dir::policerDirInput_, key)->clearCountersTimeIs(12.5);
   run();
   EXPECT_EQ(out()->intfPolicer(key)->clearCountersTime(), 12.5) << "not the current time";
   EXPECT_EQ(out()->intfPolicer(key), first);

   // Names changed under the same uniqueId wait for a copy by an event; a
   // whole-collection sync (a new input's start) does not copy them.
   intfPolicerIs(*pc, Dir::policerDirInput_, key)->policerNameDel(Type::policerInstancePolicer_);
   // Makes a new input, whose start runs the sync over the whole collection. Both sides have
   // uniqueId 5 for this key, so the entry is left alone and keeps the group name deleted on the
   // input.
   policing("other");
   run();
   EXPECT_EQ(out()->intfPolicer(key), first);
   EXPECT_TRUE(out()->intfPolicer(key)->policerName(Type::policerInstancePolicer_));
   commitIntfPolicer(*pc, Dir::policerDirInput_, key, "d", "", 6);
   run();
   auto const anew = out()->intfPolicer(key);
   ASSERT_TRUE(anew);
   EXPECT_NE(anew, first);
   EXPECT_FALSE(anew->policerName(Type::policerInstancePolicer_));
   // The command line's entry still has 12.5, because commitIntfPolicer does not touch the clear
   // time. The copy for uniqueId 6 makes a new entry and leaves the time out.
   EXPECT_EQ(anew->clearCountersTime(), Pelko::Duration()) << "back to the default";

   // A clear time for a key the output lacks makes nothing.
   intfPolicerIs(*pc, Dir::policerDirOutput_, port("Ethernet7"))->clearCountersTimeIs(3);
   run();
   EXPECT_FALSE(out()->intfPolicerOutput(port("Ethernet7")));
}

TEST_F(PolicingSyncTest, TheWholeCollectionSyncComparesOnlyTheUniqueId) {
   auto const pc = cli();
   // NaN compares unequal to everything, itself included, so a uniqueId of this value looks
   // changed each time the two sides are compared.
   auto const nan = std::numeric_limits<double>::quiet_NaN();
   commitIntfPolicer(*pc, Dir::policerDirInput_, port("Ethernet1"), "d", "", 1);
   commitIntfPolicer(*pc, Dir::policerDirInput_, port("Ethernet2"), "d", "", nan);
   commitIntfPolicer(*pc, Dir::policerDirInput_, port("Ethernet3"), "d", "", 1);
   // Fills the output before the start: Ethernet1 has the command line's uniqueId but another
   // policer name, and Ethernet9 is a key the command line lacks. The first has to stay as it is,
   // the second has to go.
   auto const stale = config()->policingConfigIs();
   commitIntfPolicer(*stale, Dir::policerDirInput_, port("Ethernet1"), "other", "", 1);
   commitIntfPolicer(*stale, Dir::policerDirInput_, port("Ethernet9"), "d", "", 1);
   start();
   EXPECT_EQ(*out()->intfPolicer(port("Ethernet1"))->policerName(Type::profilePolicer_),
             Name("other"))
       << "equal uniqueId: left as it is";
   EXPECT_FALSE(out()->intfPolicer(port("Ethernet9")));
   ASSERT_TRUE(out()->intfPolicer(port("Ethernet3")));

   auto const nanEntry = out()->intfPolicer(port("Ethernet2"));
   ASSERT_TRUE(nanEntry);
   EXPECT_TRUE(std::isnan(nanEntry->uniqueId().value()));
   // Ethernet3 is the control for the NaN case: its uniqueId is 1 on both sides, so the next sync
   // must leave this very object in place while Ethernet2's is replaced.
   auto const three = out()->intfPolicer(port("Ethernet3"));
   policing("other");  // a new input's start runs the sync again
   run();
   EXPECT_NE(out()->intfPolicer(port("Ethernet2")), nanEntry) << "not a number: always copied";
   EXPECT_EQ(out()->intfPolicer(port("Ethernet3")), three);
}

TEST_F(PolicingSyncTest, TraceLinesNameTheRoutineAndItsKey) {
   start();
   auto const pc = cli();
   run();
   Trace::CaptureSink capture("QosSm/0-9");
   commitInstance(*pc, "i1", "p1", 1);
   commitIntfPolicer(*pc, Dir::policerDirOutput_, port("Ethernet1"), "d", "", 1);
   // i1 is committed and deleted with no run() in between, yet a line for the change and one for
   // the deletion are both expected, so the two events may not be merged into one.
   pc->policerInstanceDel(Name("i1"));
   // Removing the whole configuration is what brings the lines of the whole-collection syncs
   // expected at the end.
   inputAt("cli")->policingConfigDel();
   run();
   auto const texts = capture.texts("QosSm");
   EXPECT_THAT(texts,
               testing::Contains("InputConfigSm( cli )::handlePolicerInstanceChange ( i1 )"));
   EXPECT_THAT(texts, testing::Contains("InputSelectorSm::handlePolicerInstanceChange ( i1 )"));
   EXPECT_THAT(
       texts, testing::Contains("InputConfigSm( cli )::doFindBestIntfPolicerConfig ( Ethernet1 )"));
   EXPECT_THAT(texts,
               testing::Contains("InputSelectorSm::doFindBestIntfPolicerConfig ( Ethernet1 )"));
   EXPECT_THAT(texts, testing::Contains("InputSelectorSm::handlePolicerInstanceDeletion ( i1 )"));
   EXPECT_THAT(texts, testing::Contains("InputConfigSm( cli )::doInterfacePolicingQosConfigSync"));
   EXPECT_THAT(texts, testing::Contains("InputSelectorSm::doInterfacePolicingQosConfigSync( )"));
   EXPECT_THAT(texts,
               testing::Contains("InputSelectorSm::doPolicerPktSizeAdjProfileQosConfigSync ( )"));
}

// A key that no interface has configures nothing: the command line's
// record under it is never copied, and one an earlier run left in the
// output goes. A member's half is a port, never a LAG or a sub-interface.
TEST_F(PolicingSyncTest, InterfacePolicerKeysThatNameNoInterfaceAreSkipped) {
   Plexa::IntfId const none;
   // The first half of a key is the member, the second the LAG. In turn: neither half set, an
   // Ethernet port in the LAG's place, a LAG in the member's place with and without a LAG beside
   // it, and a sub-interface as member.
   std::vector<Qos::IntfPairKey> const meaningless{
       {none, none},
       {Plexa::IntfId("Ethernet1"), Plexa::IntfId("Ethernet2")},
       {Plexa::IntfId("Port-Channel1"), Plexa::IntfId("Port-Channel1")},
       {Plexa::IntfId("Port-Channel1"), none},
       {Plexa::IntfId("Ethernet3.5"), Plexa::IntfId("Port-Channel1")},
   };
   // The forms that do name an interface: a port alone, a LAG alone, and a port as member together
   // with a sub-interface of a LAG.
   std::vector<Qos::IntfPairKey> const meaningful{
       port("Ethernet1"),
       {none, Plexa::IntfId("Port-Channel1")},
       {Plexa::IntfId("Ethernet2"), Plexa::IntfId("Port-Channel1.5")},
   };
   auto const pc = cli();
   // The same keys go into the output with the same uniqueId 1, so a comparison of uniqueIds would
   // find nothing to do. They have to be removed because of the key itself.
   auto const stale = config()->policingConfigIs();
   for (auto const& key : meaningless) {
      commitIntfPolicer(*pc, Dir::policerDirInput_, key, "d", "", 1);
      commitIntfPolicer(*stale, Dir::policerDirInput_, key, "d", "", 1);
   }
   // Uses the CPU direction, so that the keys to be copied and those to be skipped end up in
   // different collections.
   for (auto const& key : meaningful) commitIntfPolicer(*pc, Dir::policerDirCpu_, key, "d", "", 1);
   Trace::CaptureSink capture("QosSm/3");
   start();
   for (auto const& key : meaningless)
      EXPECT_FALSE(out()->intfPolicer(key)) << "'" << Kiv::keyToText(key) << "'";
   for (auto const& key : meaningful)
      EXPECT_TRUE(out()->intfPolicerCpu(key)) << Kiv::keyToText(key);
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("InputSelectorSm::doFindBestIntfPolicerConfig ( "
                                 "Ethernet1:Ethernet2 ): the key names no interface; not copied"));
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("InputSelectorSm::doFindBestIntfPolicerConfig ( "
                                 "Ethernet3.5:Port-Channel1 ): the key names no interface; not "
                                 "copied"))
       << "a sub-interface is no LAG member";

   // Takes the path of a single event instead of the sync at start-up; the key has to be rejected
   // there too.
   commitIntfPolicer(*pc, Dir::policerDirInput_, meaningless[1], "d", "", 2);
   run();
   EXPECT_FALSE(out()->intfPolicer(meaningless[1])) << "a new uniqueId copies nothing either";
}

}  // namespace
}  // namespace PolicingTest
