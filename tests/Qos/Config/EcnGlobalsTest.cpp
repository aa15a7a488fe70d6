// The global ECN and WRED settings: copied into the status at start-up and
// on every change.
#include <functional>
#include <string>
#include <vector>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Sets the global threshold record and three global flags in the configuration and compares what
// the machine copies into the status. Values written before build() exercise the copy at start-up,
// values written after it the handling of changes. A table pairs the setter of each flag with its
// getter, so that the same loops serve them all.
Qos::QueueThresholdConfig ecnThresholds(Pelko::U32 min, Pelko::U32 max) {
   Qos::QueueThresholdConfig t;
   t.minThreshold = min;
   t.maxThreshold = max;
   t.unit = Qos::QueueThresholdUnit(4);
   t.maxDropRate = Qos::Percent(30);
   t.weight = 9;
   return t;
}

// One global flag: its writer in the configuration and its reader in the
// status.
struct Flag {
   char const* name;
   std::function<void(Qos::Config&, bool)> set;
   std::function<bool(Qos::Status const&)> get;
};

// Loops over this table cover a new flag once it has a row here; the tests name no flag
// themselves.
std::vector<Flag> const flags{
    {"ecnAllowNonEct", [](Qos::Config& c, bool v) { c.ecnAllowNonEctIs(v); },
     [](Qos::Status const& s) { return s.ecnAllowNonEct(); }},
    {"ecnAllowNonEctWithDropPrecedence",
     [](Qos::Config& c, bool v) { c.ecnAllowNonEctWithDropPrecedenceIs(v); },
     [](Qos::Status const& s) { return s.ecnAllowNonEctWithDropPrecedence(); }},
    {"wredAllowEct", [](Qos::Config& c, bool v) { c.wredAllowEctIs(v); },
     [](Qos::Status const& s) { return s.wredAllowEct(); }},
};

class EcnGlobalsTest : public Fixture {};

TEST_F(EcnGlobalsTest, StartUpCopiesEveryGlobalAndDropsAStaleThresholdStatus) {
   for (auto const& f : flags) f.set(*config, true);
   config->globalEcnConfigIs(ecnThresholds(10, 20));
   build();
   EXPECT_EQ(status->globalEcnStatus(), ecnThresholds(10, 20));
   for (auto const& f : flags) EXPECT_TRUE(f.get(*status)) << f.name;

   // The machine goes before the configuration changes, so nothing follows those changes as they
   // happen. The status keeps the values of the first run, and the second build() has to clear
   // them.
   sm.reset();
   config->globalEcnConfigDel();
   for (auto const& f : flags) f.set(*config, false);
   build();
   EXPECT_FALSE(status->globalEcnStatus()) << "left from the earlier run";
   for (auto const& f : flags) EXPECT_FALSE(f.get(*status)) << f.name;
}

TEST_F(EcnGlobalsTest, ThresholdsFollowTheConfigurationThroughRemovalAndReturn) {
   build();
   EXPECT_FALSE(status->globalEcnStatus());
   config->globalEcnConfigIs(ecnThresholds(10, 20));
   EXPECT_EQ(status->globalEcnStatus(), ecnThresholds(10, 20));
   config->globalEcnConfigDel();
   EXPECT_FALSE(status->globalEcnStatus());
   // Other numbers than before the removal, so a status brought back with its old contents would
   // fail.
   config->globalEcnConfigIs(ecnThresholds(30, 40));
   EXPECT_EQ(status->globalEcnStatus(), ecnThresholds(30, 40));
}

TEST_F(EcnGlobalsTest, EachFlagFollowsItsOwnAttributeOnly) {
   build();
   for (auto const& f : flags) {
      // A new recorder for each flag, so the count below covers this flag's writes alone.
      Publications written(*status);
      f.set(*config, true);
      EXPECT_TRUE(f.get(*status)) << f.name;
      for (auto const& other : flags) {
         // Compares pointers, not text. That suffices, as both come from the same table and its
         // names are distinct literals.
         if (other.name == f.name) continue;
         EXPECT_FALSE(other.get(*status)) << f.name << " set " << other.name;
      }
      // Writes the value the flag already has. The status is published again all the same, which
      // makes two changes: one for each write of true.
      f.set(*config, true);
      EXPECT_EQ(written.changes().size(), 2u) << f.name << ": copied without comparing";
      // Back to false, or the check of the other flags would fail in the next round.
      f.set(*config, false);
      EXPECT_FALSE(f.get(*status)) << f.name;
   }
}

TEST_F(EcnGlobalsTest, AZombieCopiesNothing) {
   build();
   sm->kivDoZombieReactors(true);
   // Made after build(), so the copies of start-up are not counted against the zombie.
   Publications written(*status);
   config->globalEcnConfigIs(ecnThresholds(10, 20));
   for (auto const& f : flags) f.set(*config, true);
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
