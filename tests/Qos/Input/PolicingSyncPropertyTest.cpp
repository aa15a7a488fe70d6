// Any sequence of policing edits in any input, each record committed by its
// producer as it is written, leaves the resolved configuration equal to
// what a fresh start on the final inputs computes. Seeded, so every run
// makes the same sequences.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "Qos/Agent/Agent.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Zephlog/Zephlog.h"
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

class Editor {
public:
   Editor(AgentRun& run, unsigned seed) : run_(run), rng_(seed) {}

   // One edit: a record committed most of the time, else a record deleted,
   // a policing configuration removed, an input gone or back.
   void edit() {
      int const kind = number(0, 19);
      auto const in = run_.input(pick(inputNames));
      if (kind < 19 && !in) return;
      if (kind < 11) return commit(*in->policingConfigIs());
      if (kind < 16) return remove(*in->policingConfigIs());
      if (kind < 18) return void(in->policingConfigDel());
      leaveOrReturn();
   }

private:
   template <class T>
   T const& pick(std::vector<T> const& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
   }
   int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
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
   std::mt19937 rng_;
   int uid_ = 0;
};

std::vector<std::pair<std::string, Json>> finalInputs(AgentRun const& run) {
   std::vector<std::pair<std::string, Json>> inputs;
   run.em->lookup<Kiv::Dir>("qos/input/config")
       ->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& e) {
          inputs.emplace_back(name, Kiv::entityToJson(*e)["value"]);
       });
   return inputs;
}

Json freshStart(std::vector<std::pair<std::string, Json>> const& inputs) {
   AgentRun fresh;
   for (auto const& [name, value] : inputs) {
      auto in = Qos::Input::Config::ConfigIs(name);
      Kiv::entityFromJson(*in, value);
      fresh.em->entityIs(inputPath(name), in);
   }
   fresh.start();
   return fresh.dump("qos/config");
}

TEST(PolicingSyncProperty, AnySequenceOfCommittedEditsEndsWhereAFreshStartBegins) {
   for (unsigned seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      std::vector<std::pair<std::string, Json>> inputs;
      Json edited;
      {
         AgentRun run;
         for (auto const& name : inputNames) {
            auto in = Qos::Input::Config::ConfigIs(name);
            in->intfConfigPriorityIs(10);
            run.em->entityIs(inputPath(name), in);
         }
         run.start();
         Editor editor(run, seed);
         for (int i = 0; i < 60; ++i) {
            editor.edit();
            if (i % 3 == 0) AgentRun::run();
         }
         AgentRun::run();
         inputs = finalInputs(run);
         edited = run.dump("qos/config");
      }
      EXPECT_EQ(edited, freshStart(inputs));
      if (HasFailure()) return;
   }
}

}  // namespace
}  // namespace PolicingTest
