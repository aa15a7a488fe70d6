// Delivery rules of the publisher: order, snapshot, removal and addition
// during delivery, nested delivery, and lifetime of both ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"

namespace {

using Pelko::FieldId;
using Pelko::Publisher;
using Pelko::Subscriber;

// A subscriber that records what it receives and can run an action.
struct Probe : Pelko::Node {
   std::string name;
   // Borrowed, not owned. The tests hand every probe the same vector, so its order is the order of
   // delivery across subscribers.
   std::vector<std::string>* log;
   std::function<void(FieldId)> action;
   // Carries this probe's address as owner, so the probe has to stay where it was built. Passing
   // the unique_ptr around leaves the address unchanged.
   Subscriber sub{this, &Probe::dispatch};

   Probe(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}

   // Reaches the probe through the subscriber's owner. The key arrives untyped and is read as a
   // std::string, so a test may publish only the address of a std::string or no key; without one
   // the entry is "a:1" instead of "a:258:Ethernet1".
   static void dispatch(Publisher const*, Subscriber* s, FieldId id, void const* key, void const*) {
      auto* self = static_cast<Probe*>(s->owner());
      self->log->push_back(self->name + ":" + std::to_string(id) +
                           (key ? ":" + *static_cast<std::string const*>(key) : ""));
      // Runs after the entry is logged, so whatever a nested publish delivers shows up behind the
      // entry that caused it.
      if (self->action) self->action(id);
   }
};

struct PublisherTest : testing::Test {
   Publisher pub;
   std::vector<std::string> log;
   // Subscribes the probe at once, so the order of the probe() calls in a test is the subscription
   // order.
   std::unique_ptr<Probe> probe(char const* name) {
      auto p = std::make_unique<Probe>(name, &log);
      pub.subscriberAdd(&p->sub, false);
      return p;
   }
};

TEST_F(PublisherTest, DeliversInSubscriptionOrderWithKey) {
   auto a = probe("a"), b = probe("b"), c = probe("c");
   std::string key = "Ethernet1";
   pub.publish(258, &key);
   EXPECT_EQ(log,
             (std::vector<std::string>{"a:258:Ethernet1", "b:258:Ethernet1", "c:258:Ethernet1"}));
}

TEST_F(PublisherTest, AddingTwiceSubscribesOnce) {
   auto a = probe("a");
   pub.subscriberAdd(&a->sub, false);
   pub.publish(1);
   EXPECT_EQ(log.size(), 1u);
   EXPECT_EQ(pub.subscribers(), 1u);
}

TEST_F(PublisherTest, SubscriberRemovedDuringDeliveryIsNotCalled) {
   auto a = probe("a"), b = probe("b"), c = probe("c");
   // b stands behind a in the walk under way, so it has to be skipped in this very delivery and
   // not just from the next one on.
   a->action = [&](FieldId) { pub.subscriberRemove(&b->sub); };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "c:1"}));
   log.clear();
   pub.publish(2);
   EXPECT_EQ(log, (std::vector<std::string>{"a:2", "c:2"}));
}

TEST_F(PublisherTest, SubscriberDestroyedDuringDeliveryIsNotCalled) {
   auto a = probe("a");
   auto b = probe("b");
   // Nothing calls subscriberRemove here: destroying the probe takes its subscriber out of the
   // publisher in the middle of the walk.
   a->action = [&](FieldId) { b.reset(); };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
   EXPECT_EQ(pub.subscribers(), 1u);
}

TEST_F(PublisherTest, SubscriberAddedDuringDeliveryWaitsForTheNextChange) {
   auto a = probe("a");
   auto late = std::make_unique<Probe>("late", &log);
   a->action = [&](FieldId) { pub.subscriberAdd(&late->sub, false); };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
   a->action = nullptr;
   pub.publish(2);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "late:2"}));
}

TEST_F(PublisherTest, SlotsGrowingDuringDeliveryKeepTheWalk) {
   // Additions from inside a delivery outgrow the slots more than once,
   // with an outer walk and a nested one standing in them.
   auto a = probe("a"), b = probe("b");
   std::vector<std::unique_ptr<Probe>> late;
   // publish(1) starts with a and b. a adds four probes and publishes 2, a walk over six; there a
   // adds four more but does not nest again, as id is 2. The inner walk reaches b and the first
   // four late probes, the outer one only b, and 2 + 4 + 4 = 10 stay subscribed.
   a->action = [&](FieldId id) {
      for (int i = 0; i < 4; ++i) {
         late.push_back(std::make_unique<Probe>("late", &log));
         pub.subscriberAdd(&late.back()->sub, false);
      }
      if (id == 1) pub.publish(2);
   };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "late:2", "late:2", "late:2",
                                            "late:2", "b:1"}));
   EXPECT_EQ(pub.subscribers(), 10u);
}

TEST_F(PublisherTest, BackToOneSubscriberDeliversAsBefore) {
   auto a = probe("a"), b = probe("b");
   b.reset();
   EXPECT_EQ(pub.slots(), 1u);
   auto c = probe("c");
   a.reset();
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"c:1"}));
   // The only subscriber removes itself from inside its own delivery, which has to leave the
   // publisher empty.
   c->action = [&](FieldId) { pub.subscriberRemove(&c->sub); };
   pub.publish(2);
   EXPECT_TRUE(pub.empty());
   EXPECT_FALSE(c->sub.subscribed());
}

TEST_F(PublisherTest, RemovedAndReaddedDuringDeliveryMovesToTheEnd) {
   auto a = probe("a"), b = probe("b");
   // Coming back counts as a new subscription: b loses its old place and, like any addition during
   // delivery, waits for the next publish.
   a->action = [&](FieldId) {
      pub.subscriberRemove(&b->sub);
      pub.subscriberAdd(&b->sub, false);
   };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
   a->action = nullptr;
   pub.publish(2);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2"}));
}

TEST_F(PublisherTest, NestedDeliveryRunsDepthFirst) {
   auto a = probe("a"), b = probe("b");
   a->action = [&](FieldId id) {
      // Without the test on id, a would publish again for its own nested call and never stop.
      if (id == 1) pub.publish(2);
   };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
}

TEST_F(PublisherTest, RemovalInsideNestedDeliveryHoldsForTheOuterWalk) {
   auto a = probe("a"), b = probe("b"), c = probe("c");
   a->action = [&](FieldId id) {
      if (id == 1) pub.publish(2);
   };
   // c is removed in the inner walk, after the outer one has started with c in it. Neither may
   // call c, so the outer walk ends with "b:1".
   b->action = [&](FieldId id) {
      if (id == 2) pub.subscriberRemove(&c->sub);
   };
   pub.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "b:1"}));
   EXPECT_EQ(pub.subscribers(), 2u);
}

TEST_F(PublisherTest, NoHoleOutlivesTheDeliveryThatMadeIt) {
   auto a = probe("a"), b = probe("b");
   auto c = probe("c");
   // On every change a replaces c by a fresh subscriber and publishes again
   // from inside; b leaves and comes back.
   a->action = [&](FieldId id) {
      // The new probe is built and subscribed before the assignment destroys the old one, so for a
      // moment both are subscribed.
      c = probe("c");
      if (id == 1) pub.publish(2);
   };
   b->action = [&](FieldId) {
      pub.subscriberRemove(&b->sub);
      pub.subscriberAdd(&b->sub, false);
   };
   // Each round takes out c twice, once per nesting level, and b once. After 1000 rounds the slots
   // must still number 3, so the gaps are closed when delivery ends. Each round also leaves the
   // order a, c, b.
   for (int i = 0; i < 1000; ++i) pub.publish(1);
   EXPECT_EQ(pub.subscribers(), 3u);
   EXPECT_EQ(pub.slots(), 3u) << "delivery would walk ever more holes";
   log.clear();
   a->action = nullptr;
   pub.publish(3);
   EXPECT_EQ(log, (std::vector<std::string>{"a:3", "c:3", "b:3"})) << "b came back last";
}

TEST_F(PublisherTest, SubscriberOutlivesPublisher) {
   auto a = std::make_unique<Probe>("a", &log);
   {
      Publisher local;
      local.subscriberAdd(&a->sub, false);
      EXPECT_TRUE(a->sub.subscribed());
   }
   EXPECT_FALSE(a->sub.subscribed());
   a.reset();  // must not touch the destroyed publisher
}

TEST_F(PublisherTest, SlotFollowsOnePublisherAtATime) {
   auto a = probe("a");
   Publisher other;
   // a is still subscribed to pub at this point. Adding it to other moves it, without a call to
   // subscriberRemove on pub.
   other.subscriberAdd(&a->sub, false);
   EXPECT_EQ(pub.subscribers(), 0u);
   EXPECT_EQ(other.subscribers(), 1u);
   pub.publish(1);
   other.publish(2);
   EXPECT_EQ(log, (std::vector<std::string>{"a:2"}));
}

}  // namespace
