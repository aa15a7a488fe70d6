// The Ethernet ports' link-speed reactors alone, against a fake owner: a
// known speed re-resolves the port, a removed reactor is off and a zombie
// before it goes, and another status object of the port re-points it.
#include <algorithm>
#include <string>
#include <vector>

#include "Qos/Config/PortSpeeds.h"
#include "platform/Pelko/Exception.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/CollaboratorFixture.h"

namespace ConfigSmTest {
namespace {

using Reactor = Qos::Agent::PortSpeeds::NestedSm_EthPhyIntfStatus;
using Interface::EthSpeed;

class PortSpeedsTest : public CollaboratorFixture {
protected:
   // Runs while the base fixture's members still exist, so the reactors let go of their owner
   // before the owner, its log and the port directory are destroyed.
   ~PortSpeedsTest() override { speeds.ownerClear(); }

   // Built on the base fixture's owner, which is therefore constructed first.
   Qos::Agent::PortSpeeds speeds{owner};
};

// A notification alone is not enough to call the owner: speedUnknown yields nothing, speed100Gbps
// yields one updateIntfStatus.
TEST_F(PortSpeedsTest, AKnownSpeedReResolvesThePort) {
   auto const port = phyDir->intfStatusIs("Ethernet1");
   speeds.ethPhyIntfStatusIs(port, false);
   port->speedIs(EthSpeed::speedUnknown);
   EXPECT_TRUE(log.take().empty()) << "no speed yet";
   port->speedIs(EthSpeed::speed100Gbps);
   EXPECT_EQ(log.take(), std::vector<std::string>{"updateIntfStatus Ethernet1"});
}

TEST_F(PortSpeedsTest, RemovedReactorIsOffAndAZombieBeforeRelease) {
   auto const port = phyDir->intfStatusIs("Ethernet1");
   // This reference keeps the reactor alive after its removal, so its final state can be read
   // below.
   Pelko::Ptr<Reactor> const held = speeds.ethPhyIntfStatusIs(port, false);
   speeds.ethPhyIntfStatusDel("Ethernet1");
   EXPECT_FALSE(speeds.ethPhyIntfStatusSm("Ethernet1"));
   EXPECT_TRUE(held->zombie());
   EXPECT_FALSE(held->notificationActive());
   // Without an owner, a late notification could not reach one through this reactor.
   EXPECT_EQ(held->owner(), nullptr);
   // The subscription on the port's status is gone as well, so the speed change below has no one
   // to tell.
   EXPECT_EQ(port->publisher().subscribers(), 0u);
   port->speedIs(EthSpeed::speed100Gbps);
   EXPECT_TRUE(log.take().empty());
}

// The other status's speed counts at once: handleSpeed runs once for it.
TEST_F(PortSpeedsTest, AnotherStatusOfThePortRePointsItsReactor) {
   auto const old = phyDir->intfStatusIs("Ethernet1");
   // A plain pointer is enough: it is used to compare identity, showing that the reactor is
   // re-pointed and not replaced.
   auto* const reactor = speeds.ethPhyIntfStatusIs(old, false).ptr();
   Trace::CaptureSink capture("QosSm/8");
   // Clears the capture after reading it, so a call counts just the runs since the previous call.
   auto const speedRuns = [&] {
      auto const lines = capture.texts("QosSm");
      capture.clear();
      return std::count_if(lines.begin(), lines.end(), [](std::string const& l) {
         return l.find("handleSpeed( Ethernet1 ) speed") != std::string::npos;
      });
   };
   auto const other = Interface::EthPhyIntfStatus::EthPhyIntfStatusIs("Ethernet1");
   // Set before the reactor knows this object, so no notification can announce the speed; the
   // single run counted below must come from the re-pointing itself.
   other->speedIs(EthSpeed::speed100Gbps);
   EXPECT_EQ(speeds.ethPhyIntfStatusIs(other, false).ptr(), reactor);
   EXPECT_EQ(speeds.ethPhyIntfStatus("Ethernet1"), other.ptr());
   EXPECT_EQ(speedRuns(), 1);
   // The subscription moves over: none is left on the old status and a single one is on the new.
   EXPECT_EQ(old->publisher().subscribers(), 0u);
   EXPECT_EQ(other->publisher().subscribers(), 1u);
   EXPECT_EQ(speeds.ethPhyIntfStatusIs(other, false).ptr(), reactor)
       << "the same status changes nothing";
   EXPECT_EQ(speedRuns(), 0);
   EXPECT_THROW(speeds.ethPhyIntfStatusIs(nullptr, false), Pelko::NullPointerException);
}

}  // namespace
}  // namespace ConfigSmTest
