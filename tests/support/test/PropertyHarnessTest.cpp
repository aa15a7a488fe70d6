// The property harness over a tiny fake subsystem: a mirror of a map of
// numbers, written by a "machine" as the loop runs. A sound mirror passes;
// a mirror that never removes fails the fresh start, one whose start-up adds
// to what it finds fails the restart, and an edit that throws fails too:
// each failure names its seed and every edit made, and the run stops there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/PropertyHarness.h"

namespace {

using Numbers = std::map<int, int>;

enum class Fault { none, neverRemoves, addsAtStartUp, throwsAtEdit5 };

// What the subjects of one harness run did, seed by seed.
struct Trail {
   std::vector<unsigned> seeds;
   std::vector<int> runs;  // loop runs per seed
};

class MirrorSubject : public QosTest::PropertySubject<Numbers> {
public:
   MirrorSubject(unsigned seed, Fault fault, Trail& trail)
       : rng_(seed), fault_(fault), trail_(trail) {
      trail_.seeds.push_back(seed);
      trail_.runs.push_back(0);
   }

   void start() override {
      for (auto it = out_.begin(); it != out_.end();)
         it =
             in_.count(it->first) || fault_ == Fault::neverRemoves ? std::next(it) : out_.erase(it);
      for (auto const& [k, v] : in_) out_[k] = fault_ == Fault::addsAtStartUp ? out_[k] + v : v;
   }
   std::string edit() override {
      if (fault_ == Fault::throwsAtEdit5 && ++edits_ == 5) throw std::runtime_error("bad edit");
      int const k = pick(5);
      pending_.push_back(k);
      if (pick(3) == 0) {
         in_.erase(k);
         return "remove " + std::to_string(k);
      }
      in_[k] = 1 + pick(9);
      return "set " + std::to_string(k) + " = " + std::to_string(in_[k]);
   }
   void run() override {
      ++trail_.runs.back();
      for (int k : pending_) {
         if (in_.count(k))
            out_[k] = in_[k];
         else if (fault_ != Fault::neverRemoves)
            out_.erase(k);
      }
      pending_.clear();
   }
   Numbers outputs() const override { return out_; }
   void restart() override { start(); }
   Numbers freshStart() override { return in_; }

private:
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

   std::mt19937 rng_;
   Fault fault_;
   Trail& trail_;
   int edits_ = 0;
   Numbers in_;
   Numbers out_;
   std::vector<int> pending_;
};

QosTest::PropertyHarness<Numbers> harness(Fault fault, Trail& trail,
                                          QosTest::PropertyPlan plan = {.seeds = 20, .edits = 7}) {
   return {plan, [fault, &trail](unsigned seed) {
              return std::make_unique<MirrorSubject>(seed, fault, trail);
           }};
}

TEST(PropertyHarness, FaultsFailNamingTheSeedAndTheEditsAndEndTheRun) {
   struct Case {
      char const* name;
      Fault fault;
      char const* says;  // "" for a pass
   } const cases[] = {
       {"sound", Fault::none, ""},
       {"never removes", Fault::neverRemoves, "differ from those of a fresh start"},
       {"adds at start-up", Fault::addsAtStartUp, "differ from those of a restart"},
       {"edit throws", Fault::throwsAtEdit5, "edit 5 threw: bad edit"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      Trail trail;
      testing::AssertionResult const result = harness(c.fault, trail).run();
      if (!*c.says) {
         EXPECT_TRUE(result);
         EXPECT_EQ(trail.seeds.size(), 20u);
         continue;
      }
      ASSERT_FALSE(result);
      std::string const message = result.message();
      unsigned const failed = trail.seeds.back();
      EXPECT_THAT(message, testing::StartsWith("seed " + std::to_string(failed) + ", "));
      EXPECT_THAT(message, testing::HasSubstr(c.says));
      EXPECT_EQ(harness(c.fault, trail).runSeed(failed).message(), message) << "a replay";
   }
}

TEST(PropertyHarness, TheMessageListsEveryEditAndTheFirstDifference) {
   Trail trail;
   auto const result = harness(Fault::neverRemoves, trail).run();
   ASSERT_FALSE(result);
   std::string const message = result.message();
   EXPECT_THAT(message, testing::HasSubstr(", 7 edit(s):\n  1. "));
   EXPECT_THAT(message, testing::HasSubstr("\n  7. "));
   EXPECT_THAT(message, testing::HasSubstr("remove "));
   EXPECT_THAT(message, testing::HasSubstr("first at line 1:"));
}

TEST(PropertyHarness, TheLoopRunsAtStartAfterEveryNthEditAfterTheLastAndAfterTheRestart) {
   struct Cadence {
      int edits;
      int runEvery;
      int runs;
   } const cadences[] = {{7, 1, 9}, {7, 3, 5}, {6, 3, 4}, {7, 10, 3}};
   for (auto const& c : cadences) {
      Trail trail;
      EXPECT_TRUE(
          harness(Fault::none, trail, {.seeds = 1, .edits = c.edits, .runEvery = c.runEvery})
              .run());
      EXPECT_EQ(trail.runs, std::vector<int>{c.runs}) << c.edits << " every " << c.runEvery;
   }
}

}  // namespace
