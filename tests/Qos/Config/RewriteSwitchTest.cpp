// The rewrite switches other than the CoS one, mirrored from the resolved
// configuration into the status.
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Runs five on/off switches through one table whose rows pair a configuration setter with its
// status getter, the attributes published and the trace text. The main test turns them all on
// before build(), then turns them off one by one in table order, calling run() after each. Rows
// therefore depend on the rows before them. The second test checks that a machine made a zombie
// publishes nothing.
struct Switch {
   void (Qos::Config::*configure)(bool const&);
   bool const& (Qos::Status::*read)() const;
   // What turning it off, in table order, writes and traces.
   std::vector<Pelko::FieldId> written;
   std::string trace;
};

using A = Qos::Status::Attr;

// Order matters for the two TOS rows: one handler publishes and traces both values. The IPv4 row
// runs while IPv6 is still true, the IPv6 row when both are false, so swapping them breaks both
// texts.
std::vector<Switch> const switches{
    {&Qos::Config::dscpRewriteEnabledIs,
     &Qos::Status::dscpRewriteEnabled,
     {A::dscpRewriteEnabled},
     "ConfigSm::handleDscpRewriteEnabled false"},
    {&Qos::Config::expRewriteEnabledIs,
     &Qos::Status::expRewriteEnabled,
     {A::expRewriteEnabled},
     "ConfigSm::handleExpRewriteEnabled ExpRewriteEnabled : false"},
    {&Qos::Config::dscpRewritePerBridgedInterfaceEnabledIs,
     &Qos::Status::dscpRewritePerBridgedInterfaceEnabled,
     {A::dscpRewritePerBridgedInterfaceEnabled},
     "ConfigSm::handleDscpRewritePerBridgedInterfaceEnabled "
     "DscpRewritePerBridgedInterfaceEnabled : false"},
    {&Qos::Config::tosPreserveIpv4OverGueEnabledIs,
     &Qos::Status::tosPreserveIpv4OverGueEnabled,
     {A::tosPreserveIpv4OverGueEnabled, A::tosPreserveIpv6OverGueEnabled},
     "ConfigSm::handleTosPreserveIpOverGueEnabled IPv4-over-UDP TOS Preserved : false "
     "IPv6-over-UDP TOS Preserved : true"},
    {&Qos::Config::tosPreserveIpv6OverGueEnabledIs,
     &Qos::Status::tosPreserveIpv6OverGueEnabled,
     {A::tosPreserveIpv4OverGueEnabled, A::tosPreserveIpv6OverGueEnabled},
     "ConfigSm::handleTosPreserveIpOverGueEnabled IPv4-over-UDP TOS Preserved : false "
     "IPv6-over-UDP TOS Preserved : false"},
};

// Keeps publication order and duplicates, so comparing with a row's list also catches a repeated
// or reordered write.
std::vector<Pelko::FieldId> attrsOf(Publications const& p) {
   std::vector<Pelko::FieldId> attrs;
   for (auto const& c : p.changes()) attrs.push_back(c.attr);
   return attrs;
}

class RewriteSwitchTest : public Fixture {};

TEST_F(RewriteSwitchTest, SwitchesAreCopiedOnceAtStartUpAndOnEachChange) {
   for (auto const& s : switches) ((*config).*s.configure)(true);
   config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   // Attached before build(), or the start-up writes would be missed.
   Publications atStartUp(*status);
   build();
   for (auto const& s : switches) EXPECT_TRUE(((*status).*s.read)()) << s.trace;
   // The TOS pair shares a handler; running it once per switch at start-up would give counts of 2.
   for (Pelko::FieldId attr :
        {A::dscpRewriteEnabled, A::expRewriteEnabled, A::dscpRewritePerBridgedInterfaceEnabled,
         A::tosPreserveIpv4OverGueEnabled, A::tosPreserveIpv6OverGueEnabled})
      EXPECT_EQ(atStartUp.count(attr), 1u) << attr;
   auto const intfStatus = status->intfStatus(Plexa::IntfId("Ethernet1"));
   ASSERT_TRUE(intfStatus);
   Publications intfWritten(*intfStatus);

   for (std::size_t i = 0; i < switches.size(); ++i) {
      auto const& s = switches[i];
      Trace::CaptureSink capture("QosSm/8");
      Publications written(*status);
      ((*config).*s.configure)(false);
      run();
      EXPECT_FALSE(((*status).*s.read)()) << s.trace;
      // Rows before i are already off, so only the later ones can show an unwanted change.
      for (std::size_t j = i + 1; j < switches.size(); ++j)
         EXPECT_TRUE(((*status).*switches[j].read)()) << s.trace << " leaves " << j;
      EXPECT_EQ(attrsOf(written), s.written) << s.trace;
      EXPECT_EQ(capture.texts("QosSm"), std::vector<std::string>{s.trace});
   }
   EXPECT_TRUE(intfWritten.changes().empty()) << "no interface status is touched";
}

TEST_F(RewriteSwitchTest, AZombieMachineIgnoresChanges) {
   build();
   sm->kivDoZombieReactors(true);
   // Attached after build(), so start-up's own writes don't count.
   Publications written(*status);
   for (auto const& s : switches) ((*config).*s.configure)(true);
   run();
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
