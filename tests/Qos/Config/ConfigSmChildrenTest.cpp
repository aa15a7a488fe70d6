// The child collections a machine keeps its child state machines in: the
// factory and removal rules, and the retirement of a child whose entry was
// replaced without a removal first.
#include <string>
#include <vector>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::Agent::ChildAttr;
using Qos::Agent::ChildSlot;
using Qos::Agent::KeyedChildren;

using Log = std::vector<std::string>;

// A child that writes what happens to it, and in which state it goes.
class FakeChild : public Pelko::Node {
public:
   // The log is held by reference and the destructor writes to it, so it must outlive the child.
   // Tests therefore keep it in the fixture and the collections in the test body.
   FakeChild(Pelko::Ptr<Qos::IntfConfig const> config, std::string tag, Log& log)
       : config_(std::move(config)), tag_(std::move(tag)), log_(log) {}
   // Reads both flags at the moment the last reference goes. The entry "child1 released off
   // zombie" thus proves that the child was switched off and made a zombie before it was let go.
   ~FakeChild() override {
      log_.push_back(tag_ + " released" + (notificationActive() ? " on" : " off") +
                     (zombie() ? " zombie" : ""));
   }
   static Pelko::Ptr<FakeChild> FakeChildIs(Pelko::Ptr<Qos::IntfConfig const> config,
                                            std::string tag, Log& log) {
      auto child = Pelko::make<FakeChild>(std::move(config), std::move(tag), log);
      // Switching on here, after construction, puts "<tag> on" into the log for a child made this
      // way. An empty log therefore also shows that the factory did not run.
      child->hasNotificationActiveIs(true);
      return child;
   }

   Pelko::Ptr<Qos::IntfConfig const> const& config() const { return config_; }
   // Logs each call, not each change: switching off a child that is already off adds another "off"
   // line, which the tear-down test relies on.
   void hasNotificationActiveIs(bool on) {
      notificationActiveFlagIs(on);
      log_.push_back(tag_ + (on ? " on" : " off"));
   }
   void kivDoZombieReactors(bool z) override {
      // The base class runs first, so the state has changed by the time the line is logged.
      Pelko::Node::kivDoZombieReactors(z);
      log_.push_back(tag_ + (z ? " zombie" : " alive"));
   }
   void doPrepareToDie() { log_.push_back(tag_ + " prepare"); }
   void doCleanup() { log_.push_back(tag_ + " cleanup"); }

private:
   Pelko::Ptr<Qos::IntfConfig const> config_;
   std::string tag_;
   Log& log_;
};

// Handed to the collection by the tests that call it directly; FakeOwner passes its own copy
// through Rules.
ChildAttr const attr{"intfConfigSm", "Test::Owner"};

// Follows the interface configurations of a Qos::Config with one child
// each, as the configuration state machine's handlers do.
class FakeOwner : public Pelko::Node {
public:
   FakeOwner(Pelko::Ptr<Qos::Config const> config, Log& log)
       : config_(std::move(config)), log_(log) {
      // Subscribing in the body means sub_, whose address is handed over, is already constructed
      // although it is declared further down.
      config_->publisher().subscriberAdd(&sub_, false);
   }
   void handleIntfConfig(Plexa::IntfId const& intf) {
      // The current entry is looked up afresh, so additions and removals share this one path and
      // follow() tells them apart by what the lookup gives.
      children.follow<Rules>(intf, config_->intfConfig(intf), *this);
   }
   KeyedChildren<Plexa::IntfId, FakeChild> children;

private:
   // Made for its entry, prepared before it goes, no clean-up.
   struct Rules {
      static constexpr ChildAttr attr{"intfConfigSm", "Test::Owner"};
      // Compares the entities, not their names. An interface configuration deleted and made again
      // under the same name therefore counts as another one and its child is replaced.
      static bool madeWith(FakeChild const& c, Pelko::Ptr<Qos::IntfConfig const> const& entry,
                           FakeOwner const&) {
         return c.config() == entry;
      }
      static Pelko::Ptr<FakeChild> make(Pelko::Ptr<Qos::IntfConfig const> const& entry,
                                        FakeOwner& owner) {
         // The running number tells a replacement from the child it replaces: the first is
         // "child1", the next "child2", even for the same interface.
         return FakeChild::FakeChildIs(entry, "child" + std::to_string(++owner.made_), owner.log_);
      }
      static void prepare(FakeChild& c) { c.doPrepareToDie(); }
      static void cleanup(FakeChild&) {}
   };

   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId a,
                        void const* key, void const*) {
      auto* owner = static_cast<FakeOwner*>(sub->owner());
      // The attribute is checked before the key is cast, because the cast to an interface name
      // only fits this attribute. A change that arrives while the owner is a zombie is dropped and
      // not made up for later.
      if (a == Qos::Config::Attr::intfConfig && !owner->zombie())
         owner->handleIntfConfig(*static_cast<Plexa::IntfId const*>(key));
   }
   Pelko::Ptr<Qos::Config const> config_;
   Log& log_;
   Pelko::Subscriber sub_{this, &FakeOwner::dispatch};
   int made_ = 0;
};

class ConfigSmChildrenTest : public testing::Test {
protected:
   // Declared ahead of the configuration and outside the test bodies, so it is still there when
   // the children held by a test's local owner are released.
   Log log;
   Pelko::Ptr<Qos::Config> config = Qos::Config::ConfigIs("config");
};

TEST_F(ConfigSmChildrenTest, EntryReplacedWithoutRemovalRetiresTheOldChild) {
   auto owner = Pelko::make<FakeOwner>(config, log);
   config->intfConfigIs("Ethernet1");
   ASSERT_TRUE(owner->children.find("Ethernet1"));
   // The removal passes while the owner is a zombie; the entry returns as
   // another entity.
   owner->kivDoZombieReactors(true);
   // The dispatcher returns early here, so child1 stays in the collection, still holding the
   // removed entity.
   config->intfConfigDel("Ethernet1");
   owner->kivDoZombieReactors(false);
   log.clear();
   // madeWith() is false for the new entity, and follow() answers by retiring child1 and making
   // child2. Calling is() on the collection with such a mismatch would throw instead.
   EXPECT_NO_THROW(config->intfConfigIs("Ethernet1"));
   // The old child is completely gone before the new one is made, so the two never work on one
   // interface at the same time.
   EXPECT_EQ(log, (Log{"child1 prepare", "child1 off", "child1 zombie",
                       "child1 released off zombie", "child2 on"}));
   ASSERT_TRUE(owner->children.find("Ethernet1"));
   EXPECT_EQ(owner->children.find("Ethernet1")->config(), config->intfConfig("Ethernet1"));
   EXPECT_EQ(owner->children.size(), 1u);
}

TEST_F(ConfigSmChildrenTest, RemovedEntryRetiresItsChildSwitchedOffAndAZombie) {
   auto owner = Pelko::make<FakeOwner>(config, log);
   config->intfConfigIs("Ethernet1");
   // Asking again for an existing entry must leave child1 in place; the log checked below would
   // otherwise name child2.
   config->intfConfigIs("Ethernet1");
   log.clear();
   config->intfConfigDel("Ethernet1");
   EXPECT_EQ(log,
             (Log{"child1 prepare", "child1 off", "child1 zombie", "child1 released off zombie"}));
   EXPECT_EQ(owner->children.size(), 0u);
   log.clear();
   // Called directly because an interface that was never configured publishes no removal.
   owner->handleIntfConfig("Ethernet7");
   EXPECT_TRUE(log.empty()) << "a removal without a child does nothing";
}

TEST_F(ConfigSmChildrenTest, FactoryKeepsAnEqualChildAndRefusesAnotherOne) {
   KeyedChildren<Plexa::IntfId, FakeChild> children;
   auto const a = config->intfConfigIs("Ethernet1");
   // Has the same name as the first entity but stands outside the configuration, so only a
   // comparison by entity can tell the two apart.
   auto const b = Qos::IntfConfig::IntfConfigIs("Ethernet1");
   auto make = [&](Pelko::Ptr<Qos::IntfConfig const> c) {
      // The entity is captured by value because the returned factory outlives the parameter of
      // this lambda.
      return [&, c] { return FakeChild::FakeChildIs(c, "made", log); };
   };
   auto same = [](Pelko::Ptr<Qos::IntfConfig const> c) {
      return [c](FakeChild const& child) { return child.config() == c; };
   };
   auto const first = children.is("Ethernet1", same(a), make(a), attr);
   // The predicate holds for the stored child, so that child is returned and the factory is left
   // unused.
   EXPECT_EQ(children.is("Ethernet1", same(a), make(a), attr), first);
   log.clear();
   // The mismatch is refused before the factory runs: a new child would have logged "made on", and
   // the stored one stays in place untouched.
   EXPECT_THROW(children.is("Ethernet1", same(b), make(b), attr), Pelko::ReinstantiationException);
   EXPECT_TRUE(log.empty());
   EXPECT_EQ(children.find("Ethernet1"), first);
   EXPECT_THROW(Qos::Agent::nonNullArg(Pelko::Ptr<Qos::IntfConfig const>(), attr),
                Pelko::NullPointerException);

   // A remover only hands the child over; the LAG-membership order cleans
   // it up after the removal.
   auto const handed = children.del("Ethernet1");
   // del() takes the child out without switching it off or making it a zombie. That remains with
   // the caller, who now holds it.
   EXPECT_EQ(handed, first);
   EXPECT_FALSE(first->zombie());
   // The result is dropped on purpose. The collection is then the only holder of this second
   // child, so its release falls inside retire() and shows in the log.
   children.is("Ethernet1", same(a), make(a), attr);
   log.clear();
   // The clean-up hook runs while the child is still on, ahead of "made off". With noHook in the
   // first place there is no "prepare" line.
   children.retire("Ethernet1", Qos::Agent::noHook, [](FakeChild& c) { c.doCleanup(); });
   EXPECT_EQ(log, (Log{"made cleanup", "made off", "made zombie", "made released off zombie"}));
}

TEST_F(ConfigSmChildrenTest, SwitchingReachesEveryChildAndTearDownRetiresThem) {
   KeyedChildren<Plexa::IntfId, FakeChild> children;
   for (char const* intf : {"Ethernet1", "Ethernet2"}) {
      auto const c = config->intfConfigIs(intf);
      children.is(
          intf, [](FakeChild const&) { return true; },
          [&] { return FakeChild::FakeChildIs(c, intf, log); }, attr);
   }
   log.clear();
   // Only switches the children; they stay in the collection, in key order.
   children.notificationActiveIs(false);
   EXPECT_EQ(log, (Log{"Ethernet1 off", "Ethernet2 off"}));
   log.clear();
   children.delAll();
   EXPECT_EQ(children.size(), 0u);
   // "off" is logged again for children already off, and each child is taken through all its steps
   // before the next one starts.
   EXPECT_EQ(log, (Log{"Ethernet1 off", "Ethernet1 zombie", "Ethernet1 released off zombie",
                       "Ethernet2 off", "Ethernet2 zombie", "Ethernet2 released off zombie"}));
}

TEST_F(ConfigSmChildrenTest, ChildSlotIsReplacedWhenMadeWithOtherArguments) {
   ChildSlot<FakeChild> slot;
   auto const a = config->intfConfigIs("Ethernet1");
   auto const b = config->intfConfigIs("Ethernet2");
   auto is = [&](Pelko::Ptr<Qos::IntfConfig const> c, std::string tag) {
      // Unlike the keyed collection, the slot takes no attribute and does not throw on a mismatch:
      // it replaces its child.
      return slot.is([c](FakeChild const& child) { return child.config() == c; },
                     [&, c, tag] { return FakeChild::FakeChildIs(c, tag, log); });
   };
   auto const first = is(a, "first");
   EXPECT_EQ(is(a, "again"), first);
   // The old child is switched off so that the new one being on cannot have been copied from it.
   first->hasNotificationActiveIs(false);
   log.clear();
   auto const second = is(b, "second");
   EXPECT_NE(second, first);
   // The new child is made first, hence the leading "second on"; then the old one is retired, and
   // the slot switches the new one on. No release is logged because the test still holds the first
   // child.
   EXPECT_EQ(log, (Log{"second on", "first off", "first zombie", "second on"}));
   EXPECT_TRUE(second->notificationActive()) << "on, whatever the old one was";
   log.clear();
   EXPECT_EQ(slot.del(), second);
   EXPECT_EQ(slot.get(), nullptr);
   EXPECT_EQ(log, (Log{"second off", "second zombie"}));
   // Deleting from an empty slot gives null and has no other effect.
   EXPECT_EQ(slot.del(), nullptr);
}

}  // namespace
}  // namespace ConfigSmTest
