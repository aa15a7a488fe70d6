// The children that follow an interface's configuration entries, alone
// against a fake owner: the port that counts for an interface, the factory
// rules of each collection, a child's pointer up cleared when it goes, and
// the LAG a membership child caches.
#include <string>
#include <vector>

#include "Qos/Config/IntfChildren.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/Exception.h"
#include "tests/Qos/Config/CollaboratorFixture.h"

namespace ConfigSmTest {
namespace {

using Qos::Agent::EthPhyIntfLagConfigQosSm;
Plexa::IntfId const eth1("Ethernet1");

class IntfChildrenTest : public CollaboratorFixture {
protected:
   ~IntfChildrenTest() override {
      children.lagMembershipDelAll();
      children.intfConfigSmDelAll();
      children.switchIntfDelAll();
   }

   Qos::Agent::IntfChildren children{in, owner};
};

struct PortCase {
   char const* intf;
   char const* port;  // null: no port counts for it
};

class EthPhyIntfIdTest : public IntfChildrenTest, public testing::WithParamInterface<PortCase> {};

TEST_P(EthPhyIntfIdTest, IsThePortItselfOrTheParentPort) {
   auto const port = children.ethPhyIntfIdFor(GetParam().intf);
   if (GetParam().port) {
      ASSERT_TRUE(port);
      EXPECT_EQ(*port, Plexa::IntfId(GetParam().port));
   } else {
      EXPECT_FALSE(port);
   }
}

INSTANTIATE_TEST_SUITE_P(Interfaces, EthPhyIntfIdTest,
                         testing::Values(PortCase{"Ethernet1", "Ethernet1"},
                                         PortCase{"Ethernet1/2.7", "Ethernet1/2"},
                                         PortCase{"Port-Channel1", nullptr},
                                         PortCase{"Port-Channel1.7", nullptr},
                                         PortCase{"Fabric3", "Fabric3"}));

// Made with the same entry, the child is kept; another entry under the key
// or none at all is refused, and the child stays.
TEST_F(IntfChildrenTest, LagMembershipFactoryRules) {
   auto const entry = lagConfig->phyIntfIs(eth1);
   entry->lagIs(Plexa::IntfId("Port-Channel1"));
   auto const child = children.ethPhyIntfLagConfigSmIs(entry, &owner);
   EXPECT_EQ(children.ethPhyIntfLagConfigSmIs(entry, &owner), child);
   auto const other = Lag::Input::Config::ConfigIs("other")->phyIntfIs(eth1);
   EXPECT_THROW(children.ethPhyIntfLagConfigSmIs(other, &owner), Pelko::ReinstantiationException);
   EXPECT_THROW(children.ethPhyIntfLagConfigSmIs(nullptr, &owner), Pelko::NullPointerException);
   EXPECT_EQ(children.ethPhyIntfLagConfigSm(eth1), child);

   // A peer port cannot be a LAG member.
   auto const peer =
       Lag::Input::Config::ConfigIs("peer")->phyIntfIs(Plexa::IntfId("PeerEthernet3"));
   EXPECT_THROW(EthPhyIntfLagConfigQosSm::EthPhyIntfLagConfigQosSmIs(peer, nullptr),
                Pelko::FatalAssertion);
}

TEST_F(IntfChildrenTest, SwitchIntfFactoryRules) {
   auto const entry = bridging->switchIntfConfigIs(eth1);
   auto const child = children.switchIntfConfigSmIs(&owner, entry);
   EXPECT_EQ(children.switchIntfConfigSmIs(&owner, entry), child);
   auto const other = Bridging::Config::ConfigIs("other")->switchIntfConfigIs(eth1);
   EXPECT_THROW(children.switchIntfConfigSmIs(&owner, other), Pelko::ReinstantiationException);
   EXPECT_THROW(children.switchIntfConfigSmIs(&owner, nullptr), Pelko::NullPointerException);
   EXPECT_EQ(children.switchIntfConfigSm(eth1), child);
}

// The membership child caches the LAG its entry names, as it acts on it.
TEST_F(IntfChildrenTest, TheMembershipChildCachesItsEntrysLag) {
   auto const entry = lagConfig->phyIntfIs(eth1);
   auto const child = children.ethPhyIntfLagConfigSmIs(entry, &owner);
   EXPECT_TRUE(child->cachedLag().empty());
   for (char const* lag : {"Port-Channel1", "Port-Channel2"}) {
      entry->lagIs(Plexa::IntfId(lag));
      EXPECT_EQ(child->cachedLag(), Plexa::IntfId(lag));
   }
   entry->lagDel();
   EXPECT_TRUE(child->cachedLag().empty());
}

// Once out of their collections, the children reach the owner no more.
TEST_F(IntfChildrenTest, ChildrenLetGoOfTheirOwnerWhenTheyGo) {
   auto const lagEntry = lagConfig->phyIntfIs(eth1);
   auto const member = children.ethPhyIntfLagConfigSmIs(lagEntry, &owner);
   auto const switchEntry = bridging->switchIntfConfigIs(eth1);
   auto const port = children.switchIntfConfigSmIs(&owner, switchEntry);
   children.lagMembershipDelAll();
   children.switchIntfDelAll();
   EXPECT_FALSE(member->configSm());
   EXPECT_FALSE(port->configSm());
   log.take();
   lagEntry->lagIs(Plexa::IntfId("Port-Channel1"));
   switchEntry->switchportModeIs(Bridging::SwitchportMode::routed);
   EXPECT_TRUE(log.take().empty());
}

// An interface's child is made for its entry, with the port that counts for
// it, and its queue and group children point up at it.
TEST_F(IntfChildrenTest, AnInterfaceChildFollowsItsEntryWithItsQueuesAndGroups) {
   auto const entry = config->intfConfigIs(Plexa::IntfId("Ethernet1.10"));
   entry->txQueueConfigIs(Qos::TxQueue(1));
   entry->txQueueConfigIs(Qos::TxQueue(2));
   children.handleIntfConfig(Plexa::IntfId("Ethernet1.10"));
   auto const child = children.intfConfigSm(Plexa::IntfId("Ethernet1.10"));
   ASSERT_TRUE(child);
   EXPECT_TRUE(child->initialized());
   EXPECT_TRUE(child->notificationActive());
   EXPECT_EQ(child->intfConfig(), entry);
   EXPECT_EQ(child->ethPhyIntfId(), eth1);
   EXPECT_EQ(child->txQueueConfigSmSize(), 2u);
   EXPECT_EQ(child->txQueueConfigSm(Qos::TxQueue(1))->parent(), child.ptr());
   EXPECT_EQ(child->txQueueConfigSm(Qos::TxQueue(1))->configSm(), &owner);
}

// A zombie drops every change but still re-binds its PFC entity, so that
// the PFC port status is withdrawn when the entity goes.
TEST_F(IntfChildrenTest, AZombieInterfaceChildStillFollowsItsPfcEntity) {
   auto const entry = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   auto const pfc = entry->pfcPortConfigIs("Ethernet1");
   pfc->enabledIs(true);
   children.handleIntfConfig(eth1);
   auto const child = children.intfConfigSm(eth1);
   ASSERT_TRUE(child->pfcPortConfig());
   child->kivDoZombieReactors(true);
   log.take();
   entry->shapeRateIs(kbpsRate(1000));
   entry->txQueueConfigIs(Qos::TxQueue(1));
   pfc->prioritiesIs(0x08);
   EXPECT_TRUE(log.take().empty());
   EXPECT_EQ(child->txQueueConfigSmSize(), 0u);
   entry->pfcPortConfigDel();
   EXPECT_EQ(log.take(), std::vector<std::string>{"handlePfcPortConfigDeletion Ethernet1"});
   EXPECT_FALSE(child->pfcPortConfig());
   EXPECT_EQ(pfc->publisher().subscribers(), 0u);
}

// A retired child and its queue and group children are off, zombies and
// reach the owner no more; a group entry without a child asks nothing.
TEST_F(IntfChildrenTest, ARetiredInterfaceChildAndItsChildrenReachTheOwnerNoMore) {
   auto const entry = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   entry->txQueueConfigIs(Qos::TxQueue(1));
   entry->schedulerGroupConfigIs("g1");
   children.handleIntfConfig(eth1);
   auto const child = children.intfConfigSm(eth1);
   auto const queue = child->txQueueConfigSm(Qos::TxQueue(1));
   auto const group = child->schedulerGroupConfigSm("g1");
   ASSERT_TRUE(queue && group);

   entry->schedulerGroupConfigDel("g1");
   EXPECT_FALSE(child->schedulerGroupConfigSm("g1"));
   EXPECT_TRUE(group->zombie());
   EXPECT_FALSE(group->configSm());
   log.take();
   child->handleSchedulerGroupConfig("g1");
   EXPECT_TRUE(log.take().empty()) << "a removal without a child";

   config->intfConfigDel(eth1);
   children.handleIntfConfig(eth1);
   EXPECT_FALSE(children.intfConfigSm(eth1));
   for (Pelko::Node const* n : {static_cast<Pelko::Node const*>(child.ptr()),
                                static_cast<Pelko::Node const*>(queue.ptr())}) {
      EXPECT_FALSE(n->notificationActive());
      EXPECT_TRUE(n->zombie());
   }
   EXPECT_FALSE(child->configSm());
   EXPECT_FALSE(queue->configSm());
}

// The entry goes and comes back as another entity unseen; the next look at
// the key retires the stale child. The same for a queue entry.
TEST_F(IntfChildrenTest, AReplacedEntryRetiresTheOldChild) {
   config->intfConfigIs(eth1)->shapeRateIs(kbpsRate(5'000'000));
   children.handleIntfConfig(eth1);
   auto const old = children.intfConfigSm(eth1);
   old->hasNotificationActiveIs(false);
   config->intfConfigDel(eth1);
   auto const fresh = config->intfConfigIs(eth1);
   fresh->txQueueConfigIs(Qos::TxQueue(1));
   log.take();
   children.handleIntfConfig(eth1);

   auto const now = children.intfConfigSm(eth1);
   ASSERT_TRUE(now);
   EXPECT_NE(now, old);
   EXPECT_EQ(now->intfConfig(), fresh);
   EXPECT_TRUE(old->zombie());
   EXPECT_FALSE(old->notificationActive());
   log.take();
   fresh->shapeRateIs(kbpsRate(1'000'000));
   EXPECT_EQ(log.take(), std::vector<std::string>{"updateIntfStatus Ethernet1"});

   auto const oldQueue = now->txQueueConfigSm(Qos::TxQueue(1));
   now->hasNotificationActiveIs(false);
   fresh->txQueueConfigDel(Qos::TxQueue(1));
   auto const freshQueue = fresh->txQueueConfigIs(Qos::TxQueue(1));
   now->hasNotificationActiveIs(true);
   now->handleTxQueueConfig(Qos::TxQueue(1));
   EXPECT_EQ(now->txQueueConfigSm(Qos::TxQueue(1))->txQueueConfig(), freshQueue);
   EXPECT_TRUE(oldQueue->zombie());
   EXPECT_FALSE(oldQueue->configSm());
   // Handling an entry whose child follows it makes no second child.
   auto const kept = now->txQueueConfigSm(Qos::TxQueue(1));
   now->handleTxQueueConfig(Qos::TxQueue(1));
   EXPECT_EQ(now->txQueueConfigSm(Qos::TxQueue(1)), kept);
}

}  // namespace
}  // namespace ConfigSmTest
