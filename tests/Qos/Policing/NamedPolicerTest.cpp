// Named policers mirrored into their status entries: the start-up table
// (new, changed sharing, changed rates, equal, unconfigured), the two
// commits, entries coming and going, and what another writer or a
// replaced configuration leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Qos/Policing/NamedPolicerConfigSm.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/support/PublicationLog.h"

namespace {

using Qos::Agent::NamedPolicerConfigSm;

// The nine values a named policer copies, as configured and as applied.
struct Values {
   bool shared = false;
   Pelko::U64 cir = 0;
   Pelko::U64 bc = 0;
   Pelko::U64 pir = 0;
   Pelko::U64 be = 0;
   int beUnit = 0;
   friend bool operator==(Values const&, Values const&) = default;
};

void configure(Qos::NamedPolicerConfig& c, Values const& v, double uniqueId) {
   c.sharedIs(v.shared);
   c.cirIs(v.cir);
   c.bcIs(v.bc);
   c.pirIs(v.pir);
   c.beIs(v.be);
   c.beUnitIs(Qos::BurstUnit(v.beUnit));
   c.uniqueIdIs(uniqueId);
}

void apply(Qos::NamedPolicerStatus& s, Values const& v, double uniqueId) {
   s.sharedIs(v.shared);
   s.cirIs(v.cir);
   s.bcIs(v.bc);
   s.pirIs(v.pir);
   s.beIs(v.be);
   s.beUnitIs(Qos::BurstUnit(v.beUnit));
   s.uniqueIdIs(uniqueId);
}

Values valuesOf(Qos::NamedPolicerStatus const& s) {
   return {s.shared(), s.cir(), s.bc(), s.pir(), s.be(), static_cast<int>(s.beUnit())};
}

class NamedPolicerTest : public testing::Test {
protected:
   Pelko::Ptr<Qos::NamedPolicerConfig> configured(char const* name, Values const& v,
                                                  double uniqueId = 7) {
      auto const c = qosAclConfig->namedPolicerIs(name);
      configure(*c, v, uniqueId);
      return c;
   }
   Pelko::Ptr<NamedPolicerConfigSm> make() {
      return NamedPolicerConfigSm::NamedPolicerConfigSmIs(qosAclConfig, status);
   }
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
};

Values const base{false, 1000, 64, 2000, 128, 1};

struct StartRow {
   char const* name;
   std::optional<Values> applied;  // none: no status entry
   Values configured;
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
   StartRow const rows[] = {
       {"new", std::nullopt, base, 1, 0, 7},
       {"shared and cir changed", base, sharedAndCir, 1, 0, 3},
       {"only the burst unit changed", base, beUnit, 0, 1, 3},
       {"equal", base, base, 0, 0, 3},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      qosAclConfig->namedPolicerDelAll();
      status->namedPolicerDelAll();
      configured("p", r.configured);
      if (r.applied) apply(*status->namedPolicerIs("p"), *r.applied, 3);
      auto const before = status->namedPolicer("p");
      std::optional<QosTest::PublicationLog> writes;
      if (before) writes.emplace(*before);
      auto const sm = make();
      auto const entry = status->namedPolicer("p");
      ASSERT_TRUE(entry);
      EXPECT_EQ(valuesOf(*entry), r.configured);
      EXPECT_EQ(entry->version(), r.version);
      EXPECT_EQ(entry->paramChangeVersion(), r.paramChangeVersion);
      EXPECT_EQ(entry->uniqueId().value(), r.uniqueId);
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
   wide.be = 4'294'967'296ull;
   configured("p", wide);
   make().reset();
   auto const entry = status->namedPolicer("p");
   EXPECT_EQ(entry->bc(), 5'000'000'000ull);
   auto const sm = make();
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

   sm->hasNotificationActiveIs(false);
   configured("unheard", base);
   sm->hasNotificationActiveIs(true);
   EXPECT_FALSE(status->namedPolicer("unheard")) << "nothing missed is replayed";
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
   auto const replacement = configured("p", other);
   sm->hasNotificationActiveIs(true);
   sm->handleNamedPolicerConfig("p");
   EXPECT_EQ(sm->namedPolicerSm("p")->namedPolicerConfig(), replacement);
   EXPECT_EQ(status->namedPolicer("p")->pir(), 4000u);
   replacement->versionInc();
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
