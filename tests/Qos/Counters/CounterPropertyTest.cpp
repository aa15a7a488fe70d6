// Random hardware growth, hardware resets, polls, every kind of clear and
// restarts: each status count equals what its hardware counters grew since
// the last clear, each running total what they grew at every poll, and no
// running total ever goes down. What the counters are made of (classes,
// running counters, baselines) ends as a restart on it and as a fresh start
// make it.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/Qos/IntfClassification.h"
#include "tests/Qos/Counters/CounterTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace {

using namespace QosTest;
using Dir = InterfacePolicing::PolicerDir;

// What the counters hold, compared whole: their structure, and every
// broken expectation met on the way.
struct Outputs {
   std::string structure;
   // check() only appends and nothing empties the list, so an expectation once broken stays in
   // every later result.
   std::vector<std::string> violations;
   friend bool operator==(Outputs const&, Outputs const&) = default;
};

// One counted thing: a class of "pm" or an interface policer, and what a
// test of it expects.
struct Tracked {
   // Both grow by the same amounts in poll(), but a clear zeroes status alone, so running is never
   // the smaller of the two.
   Pelko::U64 status = 0, running = 0;
};

// Keeps a model beside the real world. Each edit changes the hardware, lets a poll come, clears or
// restarts, and moves the model by the same step; check() then compares the two. The model has to
// fold at the same moments as the poller, so a new kind of edit needs its matching model call, in
// the same order.
class CounterSubject : public PropertySubject<Outputs> {
public:
   // The seed alone decides the sequence of edits, so a failing seed can be run again with the
   // same result.
   explicit CounterSubject(unsigned seed) : rng_(seed) {
      world_ = std::make_unique<CounterWorld>();
      build(*world_);
   }

   // The model is not polled here, which is right while the hardware counts are still zero, as
   // build() leaves them.
   void start() override { world_->start(); }

   std::string edit() override {
      // pick(9) gives 0 to 8: growth of a class takes two of the nine values, and the default case
      // is reached by 8 alone.
      switch (pick(9)) {
         case 0:
         case 1: {
            auto const [slice, k] = classCount();
            Pelko::U64 const by = 1 + pick(1000);
            hwClass(slice, k).outBytesIs(hwClass(slice, k).outBytes() + by);
            // The integer division lets the two counters move apart: with by = 2 the bytes grow
            // and the drops do not.
            hwClass(slice, k).dropCountIs(hwClass(slice, k).dropCount() + by / 3);
            return "class " + names_[k] + " grows by " + std::to_string(by) + " in " + slice;
         }
         case 2: {
            auto const [slice, k] = classCount();
            // The new value, 0 to 49, can lie on either side of the last one folded. After 400, a
            // restart at 30 adds nothing; after 10, the same 30 counts as growth of 20.
            Pelko::U64 const to = pick(50);
            hwClass(slice, k).outBytesIs(to);
            hwClass(slice, k).dropCountIs(to);
            return "class " + names_[k] + " restarts at " + std::to_string(to) + " in " + slice;
         }
         case 3: {
            auto const [slice, p] = policerCount();
            Pelko::U64 const by = 1 + pick(1000);
            auto& c = hwPolicer(slice, p);
            // One time in four the policer falls back to a value from 0 to 19 instead of growing.
            if (pick(4) == 0) {
               c.pktInCountIs(by % 20);
               return "policer " + std::to_string(p) + " restarts in " + slice;
            }
            c.pktInCountIs(c.pktInCount() + by);
            return "policer " + std::to_string(p) + " grows by " + std::to_string(by) + " in " +
                   slice;
         }
         case 4:
            CounterWorld::advance(10);
            // Ten seconds reach the next poll wherever the timer stands in its period, so the
            // model folds here too.
            pollModel();
            return "poll";
         case 5:
            if (pick(2)) {
               // Between polls: what grew since the last one still reaches
               // the running totals.
               world_->poller->clears().clearCounters(qos, "pm");
               // The order matters. With 100 folded and the hardware at 130, the poll first adds
               // 30 to the running total and the clear then zeroes the status; the other way
               // round, the 30 would never reach the running total. The policers are left alone
               // because this call folds classes only.
               pollClassModel();
               clearClassModel();
               return "policy-map clear";
            }
            world_->cliCounterConfig->clearPolicyQosCountersIs(CounterWorld::now());
            // A clear from the command line starts with a whole poll, so the interface policers
            // are folded as well, though only the classes are cleared.
            pollModel();
            clearClassModel();
            return "command-line clear";
         case 6: {
            if (pick(2)) {
               // No pollModel() here: class counts stay as they are, and the policers only have
               // their baselines moved to the present hardware values.
               world_->cliCounterConfig->clearIntfPolicingCountersIs(CounterWorld::now());
               for (std::size_t p = 0; p < pairs_.size(); ++p) clearPolicerModel(p);
               return "command-line interface-policer clear";
            }
            std::size_t const p = pick(static_cast<int>(pairs_.size()));
            world_->config->policingConfig()->intfPolicer(pairs_[p])->clearCountersTimeIs(
                CounterWorld::now());
            clearPolicerModel(p);
            return "policer " + std::to_string(p) + " cleared";
         }
         case 7:
            restart();
            return "restart";
         default:
            // A longer wait holds more than one poll, but the hardware stands still meanwhile, so
            // the later ones add nothing and a single model poll is enough.
            CounterWorld::advance(pick(2) ? 10 : 25);
            // One poll, or two and a bit.
            pollModel();
            return "time passes";
      }
   }

   // Each poll's check: the counts as the model has them.
   void run() override {
      Kiv::EventLoop::instance().runUntilIdle();
      check();
   }

   Outputs outputs() const override { return {structureOf(*world_), violations_}; }

   // What was last folded is kept over the restart, so the model keeps its seen values and adds
   // only the growth since then.
   void restart() override {
      world_->restart();
      pollModel();
   }

   // Builds a second world from the present hardware counts of the classes. Its counts may differ
   // from the first world's, having known no clear, so only the structure is taken from it.
   Outputs freshStart() override {
      CounterWorld fresh;
      build(fresh);
      for (auto const& slice : slices_) {
         for (std::size_t k = 0; k < names_.size(); ++k) {
            auto const from = world_->aclSlice(slice)->pmapType(qos)->pmap({dirOf(k), "pm"});
            auto const c = from->cmap(nameOf(k));
            countsIs(*fresh.hwClass(*fresh.aclSlice(slice), qos, "pm", nameOf(k), dirOf(k)),
                     countsOf(*c));
         }
      }
      fresh.start();
      return {structureOf(fresh), violations_};
   }

   std::string text(Outputs const& o) const override {
      std::string t = o.structure;
      for (auto const& v : o.violations) t += "violation: " + v + "\n";
      return t;
   }

private:
   static inline std::array<std::string, 2> const slices_{"s0", "s1"};
   // These names only label messages. The class and direction used for lookups come from nameOf()
   // and dirOf() by the same index, so the three have to agree.
   std::vector<std::string> const names_{"c1/in", "c2/out"};
   std::vector<Qos::IntfPairKey> const pairs_{{"Ethernet1", {}}, {"Ethernet2", "Port-Channel1"}};

   static Qos::Direction dirOf(std::size_t k) { return k == 0 ? in : out; }
   static std::string nameOf(std::size_t k) { return k == 0 ? "c1" : "c2"; }

   // Takes the world as a parameter so that the tested world and the fresh one are laid out alike;
   // a difference between their structures then comes from what happened later.
   void build(CounterWorld& w) const {
      w.pmap(qos, "pm");
      for (std::size_t k = 0; k < names_.size(); ++k) {
         w.cls(qos, "pm", nameOf(k), dirOf(k));
         for (auto const& s : slices_) w.hwClass(*w.aclSlice(s), qos, "pm", nameOf(k), dirOf(k));
      }
      auto const config = w.config->policingConfigIs();
      for (auto const& pair : pairs_) {
         config->intfPolicerIs(pair);
         w.status->policingStatus()->intfPolicerIs(pair);
         for (auto const& s : slices_)
            w.policingSlice(s)->intfPolicerHwStatusIs(pair)->counterIs("counter");
      }
   }

   // The distribution includes both ends, hence n - 1; n has to be at least 1.
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
   std::pair<std::string, std::size_t> classCount() {
      // Braces evaluate from left to right, so the slice is drawn before the class and a seed
      // gives the same sequence with any compiler.
      return {slices_[pick(2)], static_cast<std::size_t>(pick(2))};
   }
   std::pair<std::string, std::size_t> policerCount() {
      return {slices_[pick(2)], static_cast<std::size_t>(pick(2))};
   }
   Qos::ClassMapHwStatus& hwClass(std::string const& slice, std::size_t k) {
      return *world_->aclSlice(slice)->pmapTypeIs(qos)->pmapIs({dirOf(k), "pm"})->cmapIs(nameOf(k));
   }
   Qos::PolicerCounter& hwPolicer(std::string const& slice, std::size_t p) {
      return *world_->policingSlice(slice)->intfPolicerHwStatusIs(pairs_[p])->counterIs("counter");
   }

   // The model: per counted value, per slice, the hardware value last folded
   // (or moved to by a clear).
   struct Value {
      // A slice not met before starts at 0 through the map's operator[], so its first value counts
      // in full.
      std::map<std::string, Pelko::U64> seen;
      Tracked want;
   };
   // Folds each slice by itself. If s0 goes from 100 to 130 and s1 from 200 to 40, 30 is added in
   // all: the fall neither subtracts nor hides the growth of the other slice.
   template <class Read>
   void poll(Value& v, Read&& read) {
      for (auto const& s : slices_) {
         Pelko::U64 const now = read(s);
         Pelko::U64& seen = v.seen[s];
         if (now > seen) {
            v.want.status += now - seen;
            v.want.running += now - seen;
         }
         // Moves down as well as up: after a fall from 200 to 40, a later 60 adds 20.
         seen = now;
      }
   }
   // Drops growth not yet folded from both totals, so a caller that wants it in the running total
   // has to poll first.
   template <class Read>
   void clear(Value& v, Read&& read) {
      for (auto const& s : slices_) v.seen[s] = read(s);
      v.want.status = 0;
   }
   auto classReaders(std::size_t k) {
      // The index is captured by value, because the readers are used after this call has returned.
      return std::pair{[this, k](std::string const& s) { return hwClass(s, k).outBytes(); },
                       [this, k](std::string const& s) { return hwClass(s, k).dropCount(); }};
   }
   void pollClassModel() {
      for (std::size_t k = 0; k < names_.size(); ++k) {
         auto [bytes, drops] = classReaders(k);
         poll(classBytes_[k], bytes);
         poll(classDrops_[k], drops);
      }
   }
   void pollModel() {
      pollClassModel();
      for (std::size_t p = 0; p < pairs_.size(); ++p)
         poll(policers_[p],
              [this, p](std::string const& s) { return hwPolicer(s, p).pktInCount(); });
   }
   void clearClassModel() {
      for (std::size_t k = 0; k < names_.size(); ++k) {
         auto [bytes, drops] = classReaders(k);
         clear(classBytes_[k], bytes);
         clear(classDrops_[k], drops);
      }
   }
   void clearPolicerModel(std::size_t p) {
      clear(policers_[p], [this, p](std::string const& s) { return hwPolicer(s, p).pktInCount(); });
   }

   void expect(bool ok, std::string what) {
      if (!ok) violations_.push_back(std::move(what));
   }
   void check() {
      for (std::size_t k = 0; k < names_.size(); ++k) {
         auto const c = world_->cls(qos, "pm", nameOf(k), dirOf(k));
         auto const r = world_->running(qos, "pm", nameOf(k), dirOf(k));
         expect(c->outBytes() == classBytes_[k].want.status,
                names_[k] + " outBytes " + std::to_string(c->outBytes()) + " want " +
                    std::to_string(classBytes_[k].want.status));
         expect(c->dropCount() == classDrops_[k].want.status, names_[k] + " dropCount");
         expect(r->outBytes() == classBytes_[k].want.running, names_[k] + " running outBytes");
         // The last total is kept from check to check and over restarts, so a fall is reported as
         // such, beside any mismatch with the model.
         expect(r->outBytes() >= lastRunning_[k], names_[k] + " running went down");
         lastRunning_[k] = r->outBytes();
      }
      for (std::size_t p = 0; p < pairs_.size(); ++p) {
         auto const entry = world_->status->policingStatus()->intfPolicer(pairs_[p]);
         auto const counter = entry->counter("counter");
         // A policer without a counter in the status reads as 0, which is what the model wants
         // until something is counted.
         Pelko::U64 const got = counter ? counter->pktInCount() : 0;
         expect(got == policers_[p].want.status, "policer " + std::to_string(p) + " pktInCount " +
                                                     std::to_string(got) + " want " +
                                                     std::to_string(policers_[p].want.status));
      }
   }

   // The keys of everything the counters are made of, counts left out.
   static std::string structureOf(CounterWorld const& w) {
      std::ostringstream os;
      w.status->pmapType(qos)->pmapForEach([&](Pelko::String const& name, auto const& pmap) {
         pmap->cmapCountersForEach([&](Qos::CounterKey const& k, auto const&) {
            os << "class " << name << " " << k << "\n";
         });
         pmap->runningCmapCountersForEach([&](Qos::CounterKey const& k, auto const&) {
            os << "running " << name << " " << k << "\n";
         });
      });
      for (auto const& s : slices_) {
         auto const slice = w.shadow->sliceStatusBase(s);
         // A slice without baselines adds no lines, so its absence shows as a difference in the
         // text.
         if (!slice) continue;
         slice->pmapTypeForEach([&](Qos::MapType t, auto const& type) {
            type->pmapForEach([&](Pelko::String const& name, auto const& pmap) {
               pmap->cmapCountersForEach([&](Qos::CounterKey const& k, auto const&) {
                  os << "baseline " << s << " " << t << " " << name << " " << k << "\n";
               });
            });
         });
         slice->intfPolicerCounterForEach([&](Pelko::String const& name, auto const&) {
            os << "policer baseline " << s << " " << name << "\n";
         });
      }
      return os.str();
   }

   std::mt19937 rng_;
   std::unique_ptr<CounterWorld> world_;
   // The sizes match the two entries of names_ and of pairs_, whose indexes are used here without
   // a bounds check; a third class or pair needs larger arrays.
   std::array<Value, 2> classBytes_, classDrops_, policers_;
   std::array<Pelko::U64, 2> lastRunning_{};
   std::vector<std::string> violations_;
};

TEST(CounterProperty, CountsFollowTheGrowthSinceTheLastClearAndRunningTotalsNeverFall) {
   EXPECT_TRUE(
       (PropertyHarness<Outputs>({.seeds = 40, .edits = 60, .runEvery = 2}, [](unsigned seed) {
           // Each seed gets its own subject, with a world, a model and a random sequence that no
           // other seed touches.
           return std::make_unique<CounterSubject>(seed);
        }).run()));
}

}  // namespace
