// Work put off to the end of the outermost delivery: once per task, in the
// order first asked, after every subscriber of the outermost publish; none
// when an exception leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Pelko/DeliveryEndTask.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"

namespace {

using Pelko::FieldId;
using Pelko::Publisher;
using Pelko::Subscriber;

struct Task final : Pelko::DeliveryEndTask {
   Task(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
   void onDeliveryEnd() override {
      log.push_back(name);
      if (then) then();
   }
   void onDeliveryAbandoned() override { log.push_back(name + " abandoned"); }
   std::string name;
   std::vector<std::string>& log;
   std::function<void()> then;
};

// Runs its action on every change it hears.
struct Listener : Pelko::Node {
   std::function<void()> action;
   Subscriber sub{this, [](Publisher const*, Subscriber* s, FieldId, void const*, void const*) {
                     static_cast<Listener*>(s->owner())->action();
                  }};
   Listener(Publisher const& pub, std::function<void()> a) : action(std::move(a)) {
      pub.subscriberAdd(&sub);
   }
};

struct DeliveryEndTest : testing::Test {
   Publisher outer, inner;
   std::vector<std::string> log;
   Task a{"a", log}, b{"b", log};
};

TEST_F(DeliveryEndTest, OutsideADeliveryTheCallerWorksAtOnce) {
   EXPECT_FALSE(Pelko::delivering());
   EXPECT_FALSE(a.deliveryEndAsked());
   EXPECT_FALSE(a.queued());
   outer.publish(1);  // nobody listens: no delivery
   EXPECT_TRUE(log.empty());
}

TEST_F(DeliveryEndTest, TasksRunOnceInFirstAskedOrderAfterTheOutermostDelivery) {
   Listener deep(inner, [&] {
      EXPECT_TRUE(b.deliveryEndAsked());
      EXPECT_TRUE(a.deliveryEndAsked());
      log.push_back("inner");
   });
   Listener first(outer, [&] {
      EXPECT_TRUE(a.deliveryEndAsked());
      inner.publish(2);
      inner.publish(2);
      log.push_back("first");
   });
   Listener second(outer, [&] { log.push_back("second"); });
   outer.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"inner", "inner", "first", "second", "a", "b"}));
   EXPECT_FALSE(a.queued());
   EXPECT_FALSE(Pelko::delivering());
}

// A task's own deliveries, and the task itself, queue more work, run in
// the same pass; a task that goes while queued does not run.
TEST_F(DeliveryEndTest, WorkAskedWhileTheQueueRunsRunsInTheSamePass) {
   auto gone = std::make_unique<Task>("gone", log);
   Listener asksB(inner, [&] { EXPECT_TRUE(b.deliveryEndAsked()); });
   a.then = [&] {
      a.then = nullptr;
      inner.publish(2);
      EXPECT_TRUE(a.deliveryEndAsked());  // outside a delivery, while the queue runs
   };
   Listener first(outer, [&] {
      a.deliveryEndAsked();
      gone->deliveryEndAsked();
      gone.reset();
   });
   outer.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a"}));
   EXPECT_FALSE(a.deliveryEndAsked());
}

// Writes made as one change are delivered inside one delivery: the work
// they put off runs once, when the scope ends; an exception leaving the
// scope abandons it.
TEST_F(DeliveryEndTest, OneDeliveryPutsTheWorkOfSeveralWritesOffToItsEnd) {
   Listener asksA(outer, [&] {
      a.deliveryEndAsked();
      log.push_back("write");
   });
   {
      Pelko::OneDelivery const change;
      EXPECT_TRUE(Pelko::delivering());
      outer.publish(1);
      outer.publish(2);
      EXPECT_EQ(log, (std::vector<std::string>{"write", "write"}));
   }
   EXPECT_EQ(log, (std::vector<std::string>{"write", "write", "a"}));
   EXPECT_FALSE(Pelko::delivering());
   log.clear();
   try {
      Pelko::OneDelivery const change;
      outer.publish(1);
      throw std::runtime_error("write failed");
   } catch (std::runtime_error const&) {
   }
   EXPECT_EQ(log, (std::vector<std::string>{"write", "a abandoned"}));
   EXPECT_FALSE(a.queued());
}

TEST_F(DeliveryEndTest, AnExceptionLeavingTheDeliveryAbandonsTheQueue) {
   bool fail = true;
   Listener thrower(outer, [&] {
      a.deliveryEndAsked();
      if (fail) throw std::runtime_error("no");
   });
   EXPECT_THROW(outer.publish(1), std::runtime_error);
   EXPECT_EQ(log, (std::vector<std::string>{"a abandoned"}));
   EXPECT_FALSE(Pelko::delivering());
   log.clear();
   fail = false;
   outer.publish(1);
   EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

}  // namespace
