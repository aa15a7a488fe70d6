#pragma once
// Builds the configuration state machine from entities of the test's own,
// drives it through them and reads what it writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The class-map and policy-map side's collaborators, which their tests
// reach through the machine.
#include "Qos/ClassMap/ServicePolicies.h"
#include "Qos/Config/ClassMapTypes.h"
#include "Qos/Config/PolicyMapChildren.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Pelko/Assert.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"
#include "tests/support/ConfigSmInputs.h"

namespace ConfigSmTest {

using Qos::Agent::ConfigSm;

// Every publication of one entity, as (attribute, key) with the key of the
// status tables decoded to its slot (-1 for other attributes and for
// entities other than the status).
class Publications : public Pelko::Node {
public:
   struct Change {
      Pelko::FieldId attr;
      int slot;
      friend bool operator==(Change const&, Change const&) = default;
   };

   explicit Publications(Kiv::Entity const& e)
       : sub_(this, &record), slots_(dynamic_cast<Qos::Status const*>(&e) != nullptr) {
      e.publisher().subscriberAdd(&sub_, false);
   }
   std::vector<Change> const& changes() const { return changes_; }
   std::size_t count(Pelko::FieldId attr) const {
      std::size_t n = 0;
      for (auto const& c : changes_) n += c.attr == attr;
      return n;
   }
   void clear() { changes_.clear(); }

private:
   // The status's global maps, by the type of their index.
   template <class Index>
   static int slot(void const* key) {
      return static_cast<Index const*>(key)->value();
   }
   static int slotOf(Pelko::FieldId attr, void const* key) {
      using A = Qos::Status::Attr;
      switch (attr) {
         case A::cosToTcMap:
         case A::globalCosToDpMap:
            return slot<Qos::Cos>(key);
         case A::dscpToTcMap:
         case A::dscpToDpMap:
            return slot<Qos::Dscp>(key);
         case A::expToTcMap:
            return slot<Qos::Exp>(key);
         case A::deiToDpMap:
            return slot<Qos::Dei>(key);
         case A::tcToCosMap:
         case A::tcToDscpMap:
         case A::tcToExpMap:
         case A::tcToTxQueueMap:
         case A::tcToMcTxQueueMap:
         case A::tcToPriorityGroupMap:
            return slot<Qos::TrafficClass>(key);
         default:
            return -1;
      }
   }
   static void record(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                      void const* key, void const*) {
      auto* self = static_cast<Publications*>(sub->owner());
      self->changes_.push_back({attr, self->slots_ ? slotOf(attr, key) : -1});
   }

   Pelko::Subscriber sub_;
   bool slots_;
   std::vector<Change> changes_;
};

// Runs `fn` as one reaction: inside one delivery, as the platform delivers
// the change a reaction answers. What the machine puts off to the
// delivery's end has run when this returns.
inline void inOneReaction(std::function<void()> fn) {
   struct Reaction : Pelko::Node {
      std::function<void()> fn;
      Pelko::Subscriber sub{
          this, [](Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId, void const*,
                   void const*) { static_cast<Reaction*>(s->owner())->fn(); }};
   } reaction;
   reaction.fn = std::move(fn);
   Pelko::Publisher change;
   change.subscriberAdd(&reaction.sub);
   change.publish(0);
}

// Throws from the trace sink when a line of the machine equals `trigger`:
// an exception in the middle of whatever wrote it.
class ThrowingSink : public Trace::Sink {
public:
   explicit ThrowingSink(std::string trigger)
       : trigger_(std::move(trigger)),
         saved_(Trace::levelSnapshot()),
         previous_(Trace::sinkIs(this)) {
      Trace::facility("QosSm").levelIs(8, true);
   }
   ~ThrowingSink() override {
      Trace::sinkIs(previous_);
      Trace::levelsRestore(saved_);
   }
   void line(Trace::Facility const&, int, std::string_view text) override {
      if (text == trigger_) throw std::runtime_error("thrown at " + trigger_);
   }

private:
   std::string trigger_;
   Trace::LevelSnapshot saved_;
   Trace::Sink* previous_;
};

class Fixture : public testing::Test, public ConfigSmInputs {
protected:
   ~Fixture() override { sm.reset(); }

   // Makes the machine from the inputs as they stand and runs the loop.
   ConfigSm& build() {
      sm = make();
      run();
      return *sm;
   }
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }

   // Port `port` is configured into `lag` ("" for a membership entry
   // without a LAG: a LAG it had goes).
   void lagMemberIs(Plexa::IntfId const& port, std::string const& lag) {
      auto entry = lagConfig->phyIntfIs(port);
      if (!lag.empty())
         entry->lagIs(Plexa::IntfId(lag));
      else if (entry->lag())
         entry->lagDel();
   }
   Pelko::Ptr<Qos::IntfConfig> shaped(std::string const& intf, Qos::ShapeRate const& rate) {
      auto c = config->intfConfigIs(Plexa::IntfId(intf));
      c->shapeRateIs(rate);
      return c;
   }
   void portSpeedIs(Plexa::IntfId const& port, Interface::EthSpeed speed) {
      phyDir->intfStatusIs(port)->speedIs(speed);
   }

   Pelko::Ptr<ConfigSm> sm;
};

}  // namespace ConfigSmTest
