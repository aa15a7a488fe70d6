// The QoS ACL flag sync: four flags of the QoS ACL configuration reach the
// QoS status at start-up and on every change while the sync is switched on,
// and the configuration state machine keeps one such child.
#include <string>
#include <vector>

#include "Qos/GlobalSync/CliAclConfigSyncSm.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::Agent::CliAclConfigSyncSm;

// One copied flag: its setter on the configuration, and its setter and
// getter on the status.
struct Flag {
   std::string name;
   void (Qos::QosAclConfig::*configure)(bool const&);
   void (Qos::Status::*put)(bool const&);
   bool const& (Qos::Status::*get)() const;
};

#define QOS_TEST_FLAG(a)                                                  \
   Flag {                                                                 \
#a, &Qos::QosAclConfig::a##Is, &Qos::Status::a##Is, &Qos::Status::a \
   }
std::vector<Flag> const flags{QOS_TEST_FLAG(sviPolicyQosSharing), QOS_TEST_FLAG(perIntfCounter),
                              QOS_TEST_FLAG(routedPortSubIntfQosAclSharing),
                              QOS_TEST_FLAG(enablePolicerDropCounter)};
#undef QOS_TEST_FLAG

class CliAclConfigSyncTest : public Fixture {
protected:
   void configured(Flag const& f, bool v) { ((*qosAclConfig).*f.configure)(v); }
   static bool reported(Flag const& f, Pelko::Ptr<Qos::Status> const& s) { return ((*s).*f.get)(); }
   // Every flag of a status, in the order of the table.
   static std::vector<bool> reported(Pelko::Ptr<Qos::Status> const& s) {
      std::vector<bool> v;
      for (auto const& f : flags) v.push_back(reported(f, s));
      return v;
   }
   void allConfigured(bool v) {
      for (auto const& f : flags) configured(f, v);
   }
   Pelko::Ptr<CliAclConfigSyncSm> child() const { return sm->cliAclConfigSyncSm(); }
};

TEST_F(CliAclConfigSyncTest, EachFlagIsCopiedAtStartUpAndOnEveryChangeOfItsOwn) {
   for (std::size_t i = 0; i < flags.size(); ++i) {
      Flag const& f = flags[i];
      SCOPED_TRACE(f.name);
      // The start-up copy overwrites whatever the status held, both ways.
      for (bool const v : {true, false}) {
         sm.reset();
         configured(f, v);
         ((*status).*f.put)(!v);
         build();
         EXPECT_EQ(reported(f, status), v);
      }
      // A change reaches this flag and no other.
      allConfigured(false);
      run();
      configured(f, true);
      run();
      std::vector<bool> expected(flags.size(), false);
      expected[i] = true;
      EXPECT_EQ(reported(status), expected);
      configured(f, false);
      run();
      EXPECT_FALSE(reported(f, status));
   }
}

TEST_F(CliAclConfigSyncTest, SwitchedOffOrZombieItMissesChangesForGood) {
   build();
   ASSERT_TRUE(child());
   struct Case {
      std::string name;
      void (*off)(CliAclConfigSyncSm&);
      void (*on)(CliAclConfigSyncSm&);
   };
   std::vector<Case> const cases{
       {"through its owner", nullptr, nullptr},
       {"switched off", [](CliAclConfigSyncSm& c) { c.hasNotificationActiveIs(false); },
        [](CliAclConfigSyncSm& c) { c.hasNotificationActiveIs(true); }},
       {"zombie", [](CliAclConfigSyncSm& c) { c.kivDoZombieReactors(true); },
        [](CliAclConfigSyncSm& c) { c.kivDoZombieReactors(false); }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.off)
         c.off(*child());
      else
         sm->hasNotificationActiveIs(false);
      allConfigured(true);
      run();
      EXPECT_EQ(reported(status), std::vector<bool>(flags.size(), false));
      if (c.on)
         c.on(*child());
      else
         sm->hasNotificationActiveIs(true);
      run();
      // Not caught up when it comes back; the next change is copied.
      EXPECT_EQ(reported(status), std::vector<bool>(flags.size(), false));
      configured(flags[1], false);
      configured(flags[1], true);
      run();
      EXPECT_TRUE(reported(flags[1], status));
      allConfigured(false);
      run();
      EXPECT_EQ(reported(status), std::vector<bool>(flags.size(), false));
   }
}

TEST_F(CliAclConfigSyncTest, OwnerKeepsOneChildMadeWithTheSameEntities) {
   allConfigured(true);
   build();
   Pelko::Ptr<CliAclConfigSyncSm> const first = child();
   ASSERT_TRUE(first);
   EXPECT_TRUE(first->notificationActive());
   EXPECT_EQ(sm->cliAclConfigSyncSmIs(qosAclConfig, status), first);

   // Other entities: a new child copies into its own status; the old one
   // goes switched off and a zombie.
   auto const other = Qos::Status::StatusIs("other");
   Pelko::Ptr<CliAclConfigSyncSm> const second = sm->cliAclConfigSyncSmIs(qosAclConfig, other);
   EXPECT_NE(second, first);
   EXPECT_EQ(child(), second);
   EXPECT_TRUE(second->notificationActive());
   EXPECT_FALSE(first->notificationActive());
   EXPECT_TRUE(first->zombie());
   EXPECT_EQ(reported(other), std::vector<bool>(flags.size(), true));

   // Null entities are refused and the child stays.
   EXPECT_THROW(sm->cliAclConfigSyncSmIs(nullptr, status), Pelko::NullPointerException);
   EXPECT_THROW(sm->cliAclConfigSyncSmIs(qosAclConfig, nullptr), Pelko::NullPointerException);
   EXPECT_EQ(child(), second);

   // Removed: handed back off and a zombie; the status keeps its flags.
   Pelko::Ptr<CliAclConfigSyncSm> const removed = sm->cliAclConfigSyncSmDel();
   EXPECT_EQ(removed, second);
   EXPECT_FALSE(child());
   EXPECT_FALSE(removed->notificationActive());
   EXPECT_TRUE(removed->zombie());
   EXPECT_FALSE(sm->cliAclConfigSyncSmDel());
   allConfigured(false);
   run();
   EXPECT_EQ(reported(other), std::vector<bool>(flags.size(), true));
}

TEST_F(CliAclConfigSyncTest, OwnerTearDownLeavesTheFlagsAndStopsTheChild) {
   allConfigured(true);
   build();
   Pelko::Ptr<CliAclConfigSyncSm> const kept = child();
   sm.reset();
   EXPECT_FALSE(kept->notificationActive());
   EXPECT_TRUE(kept->zombie());
   allConfigured(false);
   run();
   EXPECT_EQ(reported(status), std::vector<bool>(flags.size(), true));
}

TEST_F(CliAclConfigSyncTest, NoChildWithoutEitherEntity) {
   qosAclConfig = nullptr;
   build();
   EXPECT_FALSE(child());
}

TEST_F(CliAclConfigSyncTest, SecondStartUpCopyIsFatal) {
   build();
   try {
      child()->handleInitialized();
      FAIL() << "a second start-up copy must not run";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "!initialized()");
   }
}

}  // namespace
}  // namespace ConfigSmTest
