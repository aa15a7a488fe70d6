// A change of a scheduler group's rates re-resolves only the interfaces
// whose status reads the group. That the others may be left alone is
// checked against a twin machine that also re-resolves every interface
// naming a group of that name, as a walk of the whole configuration would:
// on random configurations (groups of one name on several ports and LAGs,
// sub-interfaces and ports naming them, LAG moves, speeds, shape rates) and
// random edits the two write the same outputs after every edit, and those
// outputs equal a fresh start and a restart. Seeded and bounded: a failure
// names its seed and its edits.
#include <fmt/format.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/Qos/Config/TxQueueTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;

char const* const ports[] = {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"};
// The ports that move between LAGs.
char const* const movers[] = {"Ethernet1", "Ethernet2"};
char const* const lags[] = {"Port-Channel1", "Port-Channel2"};
// The interfaces that may define groups: the ports that stay out of LAGs,
// and the LAGs. (A group added to a port while the port is in a LAG gets
// no machine, by the interface machine's rule, and so is not followed
// after the port leaves either.)
char const* const definers[] = {"Ethernet3", "Ethernet4", "Port-Channel1", "Port-Channel2"};
// The interfaces that may name one: every kind.
char const* const namers[] = {"Ethernet1",       "Ethernet2",       "Ethernet3",
                              "Ethernet1.5",     "Ethernet1.6",     "Ethernet2.5",
                              "Ethernet3.5",     "Port-Channel1",   "Port-Channel1.5",
                              "Port-Channel1.6", "Port-Channel2.5", "Port-Channel2"};
char const* const groupNames[] = {"g1", "g2"};
char const* const namedGroups[] = {"", "g1", "g2"};
Qos::ShapeRate const shapes[] = {Qos::ShapeRate::unset(), kbpsRate(2'000'000), kbpsRate(30'000'000),
                                 percentRate(40), percentRate(50)};
E const speeds[] = {E::speed10Gbps, E::speed25Gbps, E::speed100Gbps};

Qos::GuaranteedBw bandwidth(int choice) {
   Qos::GuaranteedBw bw;
   if (choice == 1) bw.bw = Qos::GuaranteedBwVal(500'000);
   if (choice == 2) {
      bw.bw = Qos::GuaranteedBwVal(10);
      bw.unit = Qos::GuaranteedBwUnit::guaranteedBwPercent_;
   }
   return bw;
}

template <class A, std::size_t N>
constexpr int countOf(A const (&)[N]) {
   return static_cast<int>(N);
}

struct Edit {
   enum Kind { groupRates, groupGone, groupName, shape, membership, speed, drop, kinds };
   Kind kind;
   int a;
   int b;
   int c;
   int d;
};

std::string describe(Edit const& e) {
   switch (e.kind) {
      case Edit::groupRates:
         return fmt::format("{} group {} shapeRate {} guaranteedBw choice {}", definers[e.a],
                            groupNames[e.b], shapes[e.c], e.d);
      case Edit::groupGone:
         return fmt::format("{} group {} removed", definers[e.a], groupNames[e.b]);
      case Edit::groupName:
         return fmt::format("{} schedulerGroupName '{}'", namers[e.a], namedGroups[e.b]);
      case Edit::shape:
         return fmt::format("{} shapeRate {}", namers[e.a], shapes[e.b]);
      case Edit::membership:
         return fmt::format("{} membership {}", movers[e.a], e.b);
      case Edit::speed:
         return fmt::format("{} speed {}", ports[e.a], static_cast<int>(speeds[e.b]));
      case Edit::drop:
         return fmt::format("{} configuration deleted", namers[e.a]);
      default:
         return "?";
   }
}

Edit randomEdit(std::mt19937& rng) {
   auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
   // Group rates twice as often as anything else: they are what is checked.
   int const roll = pick(Edit::kinds + 2);
   auto const kind = roll >= Edit::kinds ? Edit::groupRates : static_cast<Edit::Kind>(roll);
   switch (kind) {
      case Edit::groupRates:
         return {kind, pick(countOf(definers)), pick(countOf(groupNames)), pick(countOf(shapes)),
                 pick(3)};
      case Edit::groupGone:
         return {kind, pick(countOf(definers)), pick(countOf(groupNames)), 0, 0};
      case Edit::groupName:
         return {kind, pick(countOf(namers)), pick(countOf(namedGroups)), 0, 0};
      case Edit::shape:
         return {kind, pick(countOf(namers)), pick(countOf(shapes)), 0, 0};
      case Edit::membership:
         return {kind, pick(countOf(movers)), pick(3), 0, 0};
      case Edit::speed:
         return {kind, pick(countOf(ports)), pick(countOf(speeds)), 0, 0};
      default:
         return {Edit::drop, pick(countOf(namers)), 0, 0, 0};
   }
}

Plexa::IntfId id(char const* name) {
   return Plexa::IntfId(name);
}

void apply(ConfigSmInputs& in, Edit const& e) {
   switch (e.kind) {
      case Edit::groupRates: {
         auto const g =
             in.config->intfConfigIs(id(definers[e.a]))->schedulerGroupConfigIs(groupNames[e.b]);
         g->shapeRateIs(shapes[e.c]);
         g->guaranteedBwIs(bandwidth(e.d));
         return;
      }
      case Edit::groupGone:
         if (auto const cfg = in.config->intfConfig(id(definers[e.a])))
            cfg->schedulerGroupConfigDel(groupNames[e.b]);
         return;
      case Edit::groupName:
         in.config->intfConfigIs(id(namers[e.a]))->schedulerGroupNameIs(namedGroups[e.b]);
         return;
      case Edit::shape:
         in.config->intfConfigIs(id(namers[e.a]))->shapeRateIs(shapes[e.b]);
         return;
      case Edit::membership: {
         auto const port = id(movers[e.a]);
         if (e.b < 2)
            in.lagConfig->phyIntfIs(port)->lagIs(id(lags[e.b]));
         else
            in.lagConfig->phyIntfDel(port);
         return;
      }
      case Edit::speed:
         in.phyDir->intfStatus(id(ports[e.a]))->speedIs(speeds[e.b]);
         return;
      default:
         in.config->intfConfigDel(id(namers[e.a]));
         return;
   }
}

// Ethernet1 and Ethernet2 in Port-Channel1; the LAG and Ethernet3 define
// g1, which a sub-interface of each names.
void initial(ConfigSmInputs& in) {
   hardwareIs(*in.hwStatus, 8);
   for (char const* p : ports) in.phyDir->intfStatusIs(id(p))->speedIs(E::speed100Gbps);
   for (char const* l : lags) in.lagStatusDir->intfStatusIs(id(l));
   for (char const* p : {"Ethernet1", "Ethernet2"}) {
      in.lagConfig->phyIntfIs(id(p))->lagIs(id("Port-Channel1"));
      in.lagStatusDir->intfStatus(id("Port-Channel1"))->memberIs(id(p));
   }
   in.config->intfConfigIs(id("Port-Channel1"))
       ->schedulerGroupConfigIs("g1")
       ->shapeRateIs(kbpsRate(2'000'000));
   in.config->intfConfigIs(id("Ethernet3"))
       ->schedulerGroupConfigIs("g1")
       ->shapeRateIs(kbpsRate(30'000'000));
   for (char const* s : {"Port-Channel1.5", "Ethernet3.5"}) {
      auto const c = in.config->intfConfigIs(id(s));
      c->schedulerGroupNameIs("g1");
      c->shapeRateIs(percentRate(50));
   }
}

using Outputs = std::map<std::string, std::string>;

// Every interface status with its scheduler groups and queues, and the
// numbering sets.
Outputs outputs(ConfigSmInputs const& in) {
   Outputs out;
   in.status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const& st) {
      // By name: the order they were added in is history.
      std::map<std::string, std::string> byName;
      st->schedulerGroupStatusForEach([&](Pelko::String const& name, auto const& g) {
         byName[name] = fmt::format("{}/{}", g->shapeRate(), g->guaranteedBw());
      });
      std::string groups;
      for (auto const& [name, rates] : byName) groups += " " + name + ":" + rates;
      out[intf.stringValue()] =
          fmt::format("shape={} gbw={} group='{}' groups:{} unshaped={}\n{}", st->shapeRate(),
                      st->guaranteedBw(), st->schedulerGroupName(), groups,
                      st->unShapedSubinterface(), describeTxQueues(*in.status, intf));
   });
   addNumberingOutputs(in, out);
   return out;
}

std::string text(Outputs const& o) {
   std::string out;
   for (auto const& [key, value] : o) out += key + ": " + value + "\n";
   return out;
}

// The wider fan-out, added to a machine from outside: after the machine's
// own reaction to a group's rates, every interface whose configuration
// names a group of that name is re-resolved, through a write of its
// default CoS with the value it holds (which re-resolves the interface
// whatever its kind).
class WiderFanOut : public Pelko::Node {
public:
   explicit WiderFanOut(Pelko::Ptr<Qos::Config> config) : config_(std::move(config)) {}

   // Follows every group the configuration holds and is not followed yet;
   // called after each edit, so that it hears a group after the machine.
   void followGroups() {
      config_->intfConfigForEach([&](Plexa::IntfId const&, auto const& cfg) {
         cfg->schedulerGroupConfigForEach([&](Pelko::String const&, auto const& g) {
            if (followed_.count(g.ptr())) return;
            auto& f = followed_[g.ptr()];
            f.group = g;
            f.sub = std::make_unique<Pelko::Subscriber>(this, &dispatch);
            g->publisher().subscriberAdd(f.sub.get());
         });
      });
   }

private:
   struct Followed {
      Pelko::Ptr<Qos::SchedulerGroupConfig const> group;
      std::unique_ptr<Pelko::Subscriber> sub;
   };

   static void dispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* sub,
                        Pelko::FieldId attr, void const*, void const*) {
      using A = Qos::SchedulerGroupConfig::Attr;
      if (attr != A::shapeRate && attr != A::guaranteedBw) return;
      // A group on an interface that has no machine for it changes nothing.
      if (publisher->subscribers() < 2) return;
      auto* self = static_cast<WiderFanOut*>(sub->owner());
      for (auto const& [entity, f] : self->followed_)
         if (f.sub.get() == sub) self->reresolveNamers(f.group->groupName());
   }

   void reresolveNamers(Pelko::String const& name) {
      std::vector<Pelko::Ptr<Qos::IntfConfig>> namers;
      config_->intfConfigForEach([&](Plexa::IntfId const&, auto const& cfg) {
         if (cfg->schedulerGroupName() == name) namers.push_back(cfg);
      });
      for (auto const& cfg : namers) cfg->defaultCosIs(cfg->defaultCos());
   }

   Pelko::Ptr<Qos::Config> config_;
   std::map<void const*, Followed> followed_;
};

// The machine as built on inputs of its own, and its twin with the wider
// fan-out on another set; both take every edit, and the loop's run compares
// them.
class FanOutSubject : public QosTest::PropertySubject<Outputs> {
public:
   explicit FanOutSubject(unsigned seed) : rng_(seed) {
      initial(in_);
      initial(twinIn_);
   }
   ~FanOutSubject() override {
      sm_.reset();
      twin_.reset();
   }

   void start() override {
      sm_ = in_.make();
      twin_ = twinIn_.make();
      wider_->followGroups();
   }
   std::string edit() override {
      edits_.push_back(randomEdit(rng_));
      apply(in_, edits_.back());
      apply(twinIn_, edits_.back());
      wider_->followGroups();
      return describe(edits_.back());
   }
   void run() override {
      Kiv::EventLoop::instance().runUntilIdle();
      if (restarted_) return;  // the twin is not restarted
      Outputs const narrow = outputs();
      Outputs const wide = ConfigSmTest::outputs(twinIn_);
      if (!(narrow == wide))
         throw std::runtime_error("the wider fan-out writes other outputs:\n" + text(wide) +
                                  "\nthan the machine:\n" + text(narrow));
   }
   Outputs outputs() const override { return ConfigSmTest::outputs(in_); }
   void restart() override {
      restarted_ = true;
      sm_.reset();
      sm_ = in_.make();
   }
   Outputs freshStart() override {
      ConfigSmInputs fresh;
      initial(fresh);
      for (auto const& e : edits_) apply(fresh, e);
      auto const sm = fresh.make();
      Kiv::EventLoop::instance().runUntilIdle();
      return ConfigSmTest::outputs(fresh);
   }
   std::string text(Outputs const& o) const override { return ConfigSmTest::text(o); }

private:
   std::mt19937 rng_;
   ConfigSmInputs in_;
   ConfigSmInputs twinIn_;
   Pelko::Ptr<WiderFanOut> wider_ = Pelko::Ptr<WiderFanOut>(new WiderFanOut(twinIn_.config));
   std::vector<Edit> edits_;
   Pelko::Ptr<Qos::Agent::ConfigSm> sm_;
   Pelko::Ptr<Qos::Agent::ConfigSm> twin_;
   bool restarted_ = false;
};

TEST(SchedulerGroupFanOutTest, ReadersOnlyWriteWhatEveryNamerWould) {
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 0, .seeds = 40, .edits = 40, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<FanOutSubject>(seed); })
                   .run());
}

}  // namespace
}  // namespace ConfigSmTest
