// The ECN counter children alone, against a fake owner: the factory rules,
// and a child that goes, replaced or torn down, is off, a zombie and
// without its pointer up.
#include "Qos/Config/EcnCounters.h"
#include "platform/Pelko/Exception.h"
#include "tests/Qos/Config/CollaboratorFixture.h"

namespace ConfigSmTest {
namespace {

// Drives the per-interface ECN counter children through creation, replacement and teardown without
// a running machine. The configuration does not reach the collection by itself here: after
// changing an entry, a test calls handleEcnCounterIntfConfig, which brings the child under that
// key in line. Tests keep pointers to children that have left the collection, so that their final
// state can still be read.
class EcnCountersTest : public CollaboratorFixture {
protected:
   // Runs before the members and the base's inputs are destroyed, so the children go while what
   // they refer to still exists.
   ~EcnCountersTest() override { counters.ecnIntfCounterConfigSmDelAll(); }

   Qos::Agent::EcnCounters counters{in, numbering, owner};
};

TEST_F(EcnCountersTest, FactoryRules) {
   auto const entry = config->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet1"));
   auto const child = counters.ecnIntfCounterConfigSmIs(&owner, entry);
   EXPECT_EQ(counters.ecnIntfCounterConfigSmIs(&owner, entry), child);
   // Same key but another entity: the factory refuses instead of rebinding the child, and the
   // lookup below finds the first child still in place.
   EXPECT_THROW(counters.ecnIntfCounterConfigSmIs(
                    &owner, Qos::EcnIntfCounterConfig::EcnIntfCounterConfigIs("Ethernet1")),
                Pelko::ReinstantiationException);
   EXPECT_THROW(counters.ecnIntfCounterConfigSmIs(&owner, nullptr), Pelko::NullPointerException);
   EXPECT_EQ(counters.ecnIntfCounterConfigSm("Ethernet1"), child);
}

TEST_F(EcnCountersTest, AChildThatGoesIsOffAZombieAndWithoutItsOwner) {
   auto const first = config->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet1"));
   counters.handleEcnCounterIntfConfig("Ethernet1");
   auto const removed = counters.ecnIntfCounterConfigSm("Ethernet1");
   ASSERT_TRUE(removed);
   config->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet1"));
   counters.handleEcnCounterIntfConfig("Ethernet1");
   EXPECT_FALSE(counters.ecnIntfCounterConfigSm("Ethernet1"));

   // Replaced under its key without a removal first.
   config->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet2"));
   counters.handleEcnCounterIntfConfig("Ethernet2");
   auto const replaced = counters.ecnIntfCounterConfigSm("Ethernet2");
   // The entry is deleted and made again before the handler runs, so the handler can notice the
   // change by the entity alone, not by a missing key.
   config->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet2"));
   auto const replacement = config->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet2"));
   counters.handleEcnCounterIntfConfig("Ethernet2");
   ASSERT_TRUE(counters.ecnIntfCounterConfigSm("Ethernet2"));
   EXPECT_EQ(counters.ecnIntfCounterConfigSm("Ethernet2")->ecnCliIntfCounterConfig(), replacement);

   // Torn down.
   auto const last = counters.ecnIntfCounterConfigSm("Ethernet2");
   counters.ecnIntfCounterConfigSmDelAll();
   for (auto const& child : {removed, replaced, last}) {
      EXPECT_TRUE(child->zombie());
      EXPECT_FALSE(child->notificationActive());
      EXPECT_EQ(child->configSm(), nullptr);
   }
   // The local pointers still hold the children, so the subscriptions ended when the children were
   // retired, not when they were destroyed.
   EXPECT_EQ(first->publisher().subscribers(), 0u);
   EXPECT_EQ(replacement->publisher().subscribers(), 0u);
}

}  // namespace
}  // namespace ConfigSmTest
