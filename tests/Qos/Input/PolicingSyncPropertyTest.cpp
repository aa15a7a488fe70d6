// Any sequence of policing edits in any input, each record committed by its
// producer as it is written, leaves the resolved configuration equal to
// what a fresh start on the final inputs computes, and so does a restart on
// the resolved configuration as the edits left it. Seeded, so every run
// makes the same sequences (on the shared property harness).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Qos/Agent/Agent.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Zephlog/Zephlog.h"
#include "tests/Qos/Input/AgentSubject.h"
#include "tests/Qos/Input/PolicingTestSupport.h"
#include "tests/support/QosTestSupport.h"

namespace PolicingTest {
namespace {

using Json = nlohmann::json;

std::vector<std::string> const inputNames{"cli", "a", "b"};
// "cli" stays the same entity throughout: the agent holds it from start-up
// on.
std::vector<std::string> const leaving{"a", "b"};
std::vector<std::string> const names{"n1", "n2", "n3"};
std::vector<std::string> const ports{"Ethernet1", "Ethernet2"};

std::string inputPath(std::string const& name) {
   return "qos/input/config/" + name;
}

// One agent started as the platform does, on inputs of the caller's own.
class AgentRun : public QosTest::AgentRun {
public:
   AgentRun() {
      em->entityIs("qos/input/config", Kiv::Dir::DirIs("config"));
      em->entityIs("qos/config", Qos::Config::ConfigIs("config"));
   }
   Pelko::Ptr<Qos::Input::Config> input(std::string const& name) const {
      return em->lookup<Qos::Input::Config>(inputPath(name));
   }
   Json dump(std::string const& path) const { return Kiv::entityToJson(*em->entity(path)); }
};

using InputTest::Draws;

class Editor {
public:
   Editor(AgentRun& run, unsigned seed) : run_(run), draws_(seed) {}

   // One edit: a record committed most of the time, else a record deleted,
   // a policing configuration removed, an input gone or back. Answers what
   // it did (the routine and the draws it took).
   std::string edit() {
      draws_.clear();
      int const kind = number(0, 19);
      auto const in = run_.input(pick(inputNames));
      auto const made = [&](char const* what) { return draws_.done(what); };
      if (kind < 19 && !in) return made("none: no such input");
      if (kind < 11) return commit(*in->policingConfigIs()), made("commit");
      if (kind < 16) return remove(*in->policingConfigIs()), made("remove");
      if (kind < 18) return in->policingConfigDel(), made("policingConfigDel");
      return leaveOrReturn(), made("leaveOrReturn");
   }

private:
   std::string const& pick(std::vector<std::string> const& from) { return draws_.pick(from); }
   int number(int lo, int hi) { return draws_.number(lo, hi); }
   Dir dir() { return Dir(number(0, 2)); }

   void commit(Qos::PolicingConfig& pc) {
      double const uid = ++uid_;
      switch (number(0, 4)) {
         case 0:
            return commitProfile(pc, pick(names), Pelko::U64(number(1, 4)), uid);
         case 1:
            return commitInstance(pc, pick(names), pick(names), uid);
         case 2:
            return commitGroup(pc, pick(names), {{number(1, 3), pick(names)}, {4, pick(names)}},
                               uid);
         case 3:
            return commitIntfPolicer(pc, dir(), port(pick(ports)), number(0, 1) ? pick(names) : "",
                                     pick(names), uid);
         default:
            return pktSizeAdjIs(pc, pick(names), number(-2, 2));
      }
   }
   void remove(Qos::PolicingConfig& pc) {
      Name const name(pick(names));
      switch (number(0, 4)) {
         case 0:
            pc.profileDel(name);
            return;
         case 1:
            pc.policerInstanceDel(name);
            return;
         case 2:
            pc.priorityGroupInstanceDel(name);
            return;
         case 3: {
            auto const key = port(pick(ports));
            pc.intfPolicerDel(key);
            pc.intfPolicerOutputDel(key);
            pc.intfPolicerCpuDel(key);
            return;
         }
         default:
            pc.policerPktSizeAdjProfileDel(PktName(name.value()));
            return;
      }
   }
   void leaveOrReturn() {
      auto const& name = pick(leaving);
      if (run_.em->entity(inputPath(name))) {
         run_.em->entityDel(inputPath(name));
         return;
      }
      auto in = Qos::Input::Config::ConfigIs(name);
      in->intfConfigPriorityIs(10);
      for (int i = 0; i < 3; ++i) commit(*in->policingConfigIs());
      run_.em->entityIs(inputPath(name), in);
   }

   AgentRun& run_;
   int uid_ = 0;
   Draws draws_;
};

std::vector<std::pair<std::string, Json>> finalInputs(AgentRun const& run) {
   std::vector<std::pair<std::string, Json>> inputs;
   run.em->lookup<Kiv::Dir>("qos/input/config")
       ->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& e) {
          inputs.emplace_back(name, Kiv::entityToJson(*e)["value"]);
       });
   return inputs;
}

using Inputs = std::vector<std::pair<std::string, Json>>;

class PolicingSyncSubject : public InputTest::AgentSubject<AgentRun, Editor, Inputs> {
public:
   explicit PolicingSyncSubject(unsigned seed) : AgentSubject(std::make_unique<AgentRun>(), seed) {
      for (auto const& name : inputNames) {
         auto in = Qos::Input::Config::ConfigIs(name);
         in->intfConfigPriorityIs(10);
         agent().em->entityIs(inputPath(name), in);
      }
   }

private:
   Inputs inputsOf(AgentRun const& run) const override { return finalInputs(run); }
   Json outputsOf(AgentRun const& run) const override { return run.dump("qos/config"); }
   std::unique_ptr<AgentRun> runOn(Inputs const& inputs, Json const* config) const override {
      auto run = std::make_unique<AgentRun>();
      for (auto const& [name, value] : inputs) {
         auto in = Qos::Input::Config::ConfigIs(name);
         Kiv::entityFromJson(*in, value);
         run->em->entityIs(inputPath(name), in);
      }
      if (config)
         Kiv::entityFromJson(*run->em->lookup<Qos::Config>("qos/config"), (*config)["value"]);
      return run;
   }
};

TEST(PolicingSyncProperty, AnySequenceOfCommittedEditsEndsWhereAFreshStartBegins) {
   EXPECT_TRUE(
       QosTest::PropertyHarness<Json>({.seeds = 24, .edits = 60, .runEvery = 3}, [](unsigned seed) {
          return std::make_unique<PolicingSyncSubject>(seed);
       }).run());
}

}  // namespace
}  // namespace PolicingTest
