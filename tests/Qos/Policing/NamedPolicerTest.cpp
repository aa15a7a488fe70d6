// Named policers mirrored into their status entries: the start-up table
// (new, changed sharing, changed rates, equal, unconfigured), the two
// commits, entries coming and going, and what another writer or a
// replaced configuration leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Policing/NamedPolicerConfigSm.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Exception.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/support/PublicationLog.h"

namespace {

using Qos::Agent::NamedPolicerConfigSm;

// The nine values a named policer copies, as configured and as applied.
struct Values {
   // Values{} is false and zero throughout, which is also what the tests read from a status entry
   // that exists but has had no commit yet. The defaults thus serve as an expected value.
   bool shared = false;
   Pelko::U64 cir = 0;
   Pelko::U64 bc = 0;
   Pelko::U64 pir = 0;
   Pelko::U64 be = 0;
   int cirUnit = 0;
   int bcUnit = 0;
   int pirUnit = 0;
   int beUnit = 0;
   // Takes in the units as well as the amounts. It also serves the comparison with the optional
   // StartRow::applied, where an absent value equals no Values.
   friend bool operator==(Values const&, Values const&) = default;
};

// Works for configuration and status entries alike, as both have these setters. It touches neither
// version nor paramChangeVersion: a commit stays a separate step, which the tests take with
// versionInc or paramChangeVersionInc.
template <class Entry>
void write(Entry& e, Values const& v, double uniqueId) {
   e.sharedIs(v.shared);
   e.cirIs(v.cir);
   e.bcIs(v.bc);
   e.pirIs(v.pir);
   e.beIs(v.be);
   e.cirUnitIs(Qos::RateUnit(v.cirUnit));
   e.bcUnitIs(Qos::BurstUnit(v.bcUnit));
   e.pirUnitIs(Qos::RateUnit(v.pirUnit));
   e.beUnitIs(Qos::BurstUnit(v.beUnit));
   e.uniqueIdIs(uniqueId);
}

void configure(Qos::NamedPolicerConfig& c, Values const& v, double uniqueId) {
   write(c, v, uniqueId);
}

void apply(Qos::NamedPolicerStatus& s, Values const& v, double uniqueId) {
   write(s, v, uniqueId);
}

// Fills the aggregate by position, so the list must follow the member order of Values. The amounts
// share one type, so swapping bc and be would still compile.
Values valuesOf(Qos::NamedPolicerStatus const& s) {
   return {s.shared(),
           s.cir(),
           s.bc(),
           s.pir(),
           s.be(),
           static_cast<int>(s.cirUnit()),
           static_cast<int>(s.bcUnit()),
           static_cast<int>(s.pirUnit()),
           static_cast<int>(s.beUnit())};
}

// Holds the configuration and the status a machine works between, but no machine: each test makes
// its own, so it can choose what is already there at start-up.
class NamedPolicerTest : public testing::Test {
protected:
   // The default identity 7 differs from the 3 that the start-up table gives applied entries, so a
   // test can tell whose identity a status ended with.
   Pelko::Ptr<Qos::NamedPolicerConfig> configured(char const* name, Values const& v,
                                                  double uniqueId = 7) {
      auto const c = qosAclConfig->namedPolicerIs(name);
      configure(*c, v, uniqueId);
      return c;
   }
   // The start-up work is finished when this returns, as the tests read the status straight
   // afterwards without running an event loop. What is configured before the call is start-up
   // input; what comes later reaches the machine as a change.
   Pelko::Ptr<NamedPolicerConfigSm> make() {
      return NamedPolicerConfigSm::NamedPolicerConfigSmIs(qosAclConfig, status);
   }
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
};

// The four amounts (cir 1000, bc 64, pir 2000, be 128) all differ, so one copied into the wrong
// field shows up in the comparison.
Values const base{false, 1000, 64, 2000, 128, 2, 1, 3, 1};

struct StartRow {
   char const* name;
   std::optional<Values> applied;  // none: no status entry
   Values configured;
   // Both counters are expected values, counted from 0. A new entry or changed sharing raises
   // version, while a change in the other values alone raises paramChangeVersion. Where shared and
   // cir change together, the row expects 1 and 0, not 1 and 1.
   Pelko::U32 version;
   Pelko::U32 paramChangeVersion;
   double uniqueId;  // the status's after start-up
};

TEST_F(NamedPolicerTest, StartUpCopiesWhatIsNewOrChangedAndRaisesItsVersion) {
   Values sharedAndCir = base;
   sharedAndCir.shared = true;
   sharedAndCir.cir = 3000;
   Values beUnit = base;
   beUnit.beUnit = 2;
   Values pirUnit = base;
   pirUnit.pirUnit = 1;
   StartRow const rows[] = {
       {"new", std::nullopt, base, 1, 0, 7},
       {"shared and cir changed", base, sharedAndCir, 1, 0, 3},
       {"only the burst unit changed", base, beUnit, 0, 1, 3},
       {"only the peak rate's unit changed", base, pirUnit, 0, 1, 3},
       {"equal", base, base, 0, 0, 3},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      // The previous row's machine went out of scope with its iteration, so nothing reacts to this
      // clearing.
      qosAclConfig->namedPolicerDelAll();
      status->namedPolicerDelAll();
      configured("p", r.configured);
      if (r.applied) apply(*status->namedPolicerIs("p"), *r.applied, 3);
      auto const before = status->namedPolicer("p");
      std::optional<QosTest::PublicationLog> writes;
      // Attached after the applied values are written, so that the log counts the machine's writes
      // and not the test's own. A new policer has no entry to watch yet.
      if (before) writes.emplace(*before);
      auto const sm = make();
      auto const entry = status->namedPolicer("p");
      ASSERT_TRUE(entry);
      EXPECT_EQ(valuesOf(*entry), r.configured);
      EXPECT_EQ(entry->version(), r.version);
      EXPECT_EQ(entry->paramChangeVersion(), r.paramChangeVersion);
      // An entry that was already there keeps its identity 3 even when its values are rewritten;
      // just the new one takes the configuration's 7.
      EXPECT_EQ(entry->uniqueId().value(), r.uniqueId);
      // An absent applied value compares unequal here, which also keeps the empty log of the "new"
      // row from being dereferenced.
      if (r.applied == r.configured) {
         EXPECT_EQ(writes->total(), 0u) << "nothing written";
      }
   }
}

TEST_F(NamedPolicerTest, StartUpRemovesTheStatusOfAnUnconfiguredPolicer) {
   status->namedPolicerIs("gone");
   Trace::CaptureSink capture("QosSm/8");
   auto const sm = make();
   EXPECT_FALSE(status->namedPolicer("gone"));
   EXPECT_THAT(capture.texts(), testing::Contains("Policer gone deleted from config."));
}

// A burst beyond 32 bits is kept whole: the next start finds it equal.
TEST_F(NamedPolicerTest, WideBurstsSettleAtTheirFullWidth) {
   Values wide = base;
   wide.bc = 5'000'000'000ull;
   // This is exactly 2 to the power of 32, so a 32-bit copy would hold 0; the 5,000,000,000 above
   // would become 705,032,704.
   wide.be = 4'294'967'296ull;
   configured("p", wide);
   // A first start whose machine is dropped at once; the status entry it made stays for the second
   // start below.
   make().reset();
   auto const entry = status->namedPolicer("p");
   EXPECT_EQ(entry->bc(), 5'000'000'000ull);
   auto const sm = make();
   // A shortened burst would differ from the configuration at the second start and raise this
   // counter to 1. The version of 1 dates from the first start, when the entry was new.
   EXPECT_EQ(entry->paramChangeVersion(), 0u);
   EXPECT_EQ(entry->version(), 1u);
}

TEST_F(NamedPolicerTest, CommitsRewriteTheValuesAndRaiseTheirOwnCounter) {
   auto const c = configured("p", base);
   auto const sm = make();
   auto const entry = status->namedPolicer("p");
   c->versionInc();
   EXPECT_EQ(entry->version(), 2u) << "also with values unchanged";
   Values faster = base;
   faster.cir = 9000;
   // Writing the values and the identity is not enough to move the status; the counter raised next
   // is what carries them over.
   configure(*c, faster, 8);
   c->paramChangeVersionInc();
   EXPECT_EQ(valuesOf(*entry), faster);
   EXPECT_EQ(entry->uniqueId().value(), 8);
   EXPECT_EQ(entry->version(), 2u);
   EXPECT_EQ(entry->paramChangeVersion(), 1u);
}

TEST_F(NamedPolicerTest, PolicersComingAndGoingTakeTheirStatusAlong) {
   auto const sm = make();
   auto const c = configured("late", base);
   ASSERT_TRUE(status->namedPolicer("late"));
   EXPECT_EQ(valuesOf(*status->namedPolicer("late")), Values{}) << "its values wait for a commit";
   c->versionInc();
   EXPECT_EQ(valuesOf(*status->namedPolicer("late")), base);
   qosAclConfig->namedPolicerDel("late");
   EXPECT_FALSE(status->namedPolicer("late"));
   EXPECT_FALSE(sm->namedPolicerSm("late"));

   // The addition happens while the machine is not listening, and listening again does not make up
   // for it. A caller that switches a machine back on must bring it up to date itself.
   sm->hasNotificationActiveIs(false);
   configured("unheard", base);
   sm->hasNotificationActiveIs(true);
   EXPECT_FALSE(status->namedPolicer("unheard")) << "nothing missed is replayed";
}

TEST_F(NamedPolicerTest, AMachineOfNoEntryIsRefusedNamingTheEntry) {
   auto const sm = make();
   try {
      sm->namedPolicerSmIs(nullptr, status);
      // Reached if no exception was thrown, in which case the test must fail instead of passing
      // without a check.
      ADD_FAILURE() << "made";
   } catch (Pelko::NullPointerException const& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("attribute namedPolicerConfig of"));
   }
}

// The command line adds a policer with its data and commits it later: the
// addition alone is no commit, the first `version` commit is version 1.
TEST_F(NamedPolicerTest, APolicerAddedAtRunTimeWaitsForItsFirstCommit) {
   auto const cli = Qos::Input::AclConfig::AclConfigIs("cli");
   // Passes what the command line writes on to qosAclConfig, where the machine under test hears
   // it. The test therefore edits cli and reads status, with two machines between them.
   auto const merge = Qos::Agent::QosAclConfigMergeSm::QosAclConfigMergeSmIs(
       Kiv::Dir::DirIs("inputs"), cli, qosAclConfig);
   auto const sm = make();
   Trace::CaptureSink capture("QosSm/8");
   for (bool withData : {true, false}) {
      SCOPED_TRACE(withData ? "with its data" : "empty");
      auto const added = cli->namedPolicerIs("np-add");
      if (withData) configure(*added, base, 60);
      auto const entry = status->namedPolicer("np-add");
      ASSERT_TRUE(entry);
      EXPECT_EQ(valuesOf(*entry), Values{});
      EXPECT_EQ(entry->version(), 0u);
      EXPECT_EQ(entry->paramChangeVersion(), 0u);
      added->versionInc();
      EXPECT_EQ(valuesOf(*entry), withData ? base : Values{});
      EXPECT_EQ(entry->version(), 1u);
      EXPECT_EQ(entry->paramChangeVersion(), 0u);
      // Removing the policer takes its status along, so the second round starts from a new entry
      // with both counters at 0.
      cli->namedPolicerDel("np-add");
      EXPECT_FALSE(status->namedPolicer("np-add"));
   }
   // The handler for changed parameters must not be entered at all, neither while the data is
   // filled in nor at the commit.
   for (auto const& text : capture.texts())
      EXPECT_THAT(text, testing::Not(testing::HasSubstr("handleNamedPolicerParamChangeVersion")));
}

// Another writer removed the status entry: the next commit makes it again.
TEST_F(NamedPolicerTest, AStatusRemovedByAnotherWriterIsMadeAgain) {
   auto const c = configured("p", base);
   auto const sm = make();
   status->namedPolicerDel("p");
   c->versionInc();
   auto const entry = status->namedPolicer("p");
   ASSERT_TRUE(entry);
   EXPECT_EQ(valuesOf(*entry), base);
   // The counter lived in the removed entry, so the new one starts from 0 and this commit makes it
   // 1.
   EXPECT_EQ(entry->version(), 1u);
}

// Replaced while the machine did not hear it: the next change of the name
// makes a machine of the new entry, and the status follows its values.
TEST_F(NamedPolicerTest, AnEntryReplacedUnderItsNameGetsAMachineOfItsOwn) {
   configured("p", base);
   auto const sm = make();
   sm->hasNotificationActiveIs(false);
   qosAclConfig->namedPolicerDel("p");
   Values other = base;
   other.pir = 4000;
   auto const replacement = configured("p", other, 9);
   sm->hasNotificationActiveIs(true);
   // Called by hand, since the replacement went unheard. It finds the machine still standing on
   // the old entry and changes it for one on the new entry.
   sm->handleNamedPolicerConfig("p");
   EXPECT_EQ(sm->namedPolicerSm("p")->namedPolicerConfig(), replacement);
   EXPECT_EQ(status->namedPolicer("p")->pir(), 4000u);
   EXPECT_EQ(status->namedPolicer("p")->uniqueId().value(), 9) << "the new entry's identity";
   replacement->versionInc();
   // Start-up had made it 1 and the commit adds one, so taking over the replacement left this
   // counter alone; just pir differed.
   EXPECT_EQ(status->namedPolicer("p")->version(), 2u);
}

// The configuration state machine makes the machine with the class-map and
// policy-map machines on its own QoS ACL configuration and status, switches
// it with itself, and gives every status the configuration's identity.
class NamedPolicerConfigSmTest : public ConfigSmTest::Fixture {};

TEST_F(NamedPolicerConfigSmTest, TheConfigurationStateMachineSetsUpNamedPolicers) {
   configure(*qosAclConfig->namedPolicerIs("p"), base, 5);
   apply(*status->namedPolicerIs("p"), base, 3);
   status->namedPolicerIs("gone");
   build();
   // The entry was applied with identity 3 and equal values. A machine made alone would leave the
   // 3, as the start-up table shows; within the configuration state machine it becomes 5.
   EXPECT_EQ(status->namedPolicer("p")->uniqueId().value(), 5);
   EXPECT_FALSE(status->namedPolicer("gone"));
   qosAclConfig->namedPolicerIs("late");
   EXPECT_TRUE(status->namedPolicer("late")) << "it follows the QoS ACL configuration";
   sm->hasNotificationActiveIs(false);
   qosAclConfig->namedPolicerIs("unheard");
   EXPECT_FALSE(status->namedPolicer("unheard")) << "switched off with the machine";
   sm.reset();
   EXPECT_TRUE(status->namedPolicer("p")) << "the statuses stay";
}

}  // namespace
