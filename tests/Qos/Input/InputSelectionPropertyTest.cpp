// Any sequence of input edits leaves the resolved configuration and the QoS
// status equal to what a fresh start on the final inputs computes. Seeded,
// so every run makes the same sequences.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "Qos/Agent/QosAgent.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pfc/PfcEntities.h"
#include "platform/Zephlog/Zephlog.h"
#include "tests/support/QosTestSupport.h"

namespace {

using Json = nlohmann::json;

std::vector<std::string> const inputNames{"cli", "qosProfile", "a", "b"};
// "cli" stays the same entity throughout: the agent holds it from start-up
// on. "qosProfile" is never removed, since start-up makes it when absent.
std::vector<std::string> const leaving{"a", "b"};
std::vector<std::string> const interfaces{"Ethernet1", "Ethernet2", "Ethernet2.5", "Fabric1"};
std::vector<std::string> const maps{"m1", "m2"};
std::vector<std::string> const policyMaps{"p1", "p2", "copp-system-policy"};

std::string inputPath(std::string const& name) {
   return "qos/input/config/" + name;
}

// One agent started as the platform does, on entities of the caller's own.
class AgentRun {
public:
   AgentRun() {
      Kiv::EventLoop::instance().reset();
      zephlogDir_.set(traceDir_.path());
      agent_->entityManagerIs(em);
      agent_->taskSchedulerIs(scheduler_.ptr());
      em->entityIs("qos/input/config", Kiv::Dir::DirIs("config"));
      auto phy = Interface::AllEthPhyIntfStatusDir::AllEthPhyIntfStatusDirIs("all");
      phy->intfStatusIs(Plexa::IntfId("Ethernet1"))->speedIs(Interface::EthSpeed::speed100Gbps);
      phy->intfStatusIs(Plexa::IntfId("Ethernet2"))->speedIs(Interface::EthSpeed::speed10Gbps);
      em->entityIs("interface/status/eth/phy/all", phy);
      em->entityIs("qos/config", Qos::Config::ConfigIs("config"));
   }
   ~AgentRun() {
      agent_.reset();
      Zephlog::shutdown();
      Kiv::EventLoop::instance().reset();
   }
   AgentRun(AgentRun const&) = delete;
   AgentRun& operator=(AgentRun const&) = delete;

   void start() {
      agent_->doInit();
      em->completeMountGroups(Vantor::mountSuccess_);
      run();
   }
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }

   template <class T>
   Pelko::Ptr<T> at(std::string const& path) const {
      return em->lookup<T>(path);
   }
   Json dump(std::string const& path) const { return Kiv::entityToJson(*em->entity(path)); }

   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();

private:
   QosTest::TempDir traceDir_;
   QosTest::EnvGuard zephlogDir_{"ZEPHLOGDIR"};
   Pelko::Ptr<Runa::TaskScheduler> scheduler_ = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   Pelko::Ptr<Qos::Agent::Agent> agent_ = Qos::Agent::agentFactory("Qos");
};

// Random edits of the inputs of a running agent.
class Editor {
public:
   Editor(AgentRun& run, unsigned seed) : run_(run), rng_(seed) {}

   template <class T>
   T const& pick(std::vector<T> const& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
   }
   int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

   Pelko::Ptr<Qos::Input::Config> input(std::string const& name) const {
      return run_.at<Qos::Input::Config>(inputPath(name));
   }

   // One edit: an attribute of an interface entry most of the time, else an
   // entry removed, a priority changed, an input gone, back or replaced, or
   // a traffic-class-to-CoS map of the command line added or removed, or a
   // service policy's interface or the whole policy added or removed.
   void edit() {
      int const kind = number(0, 22);
      if (kind >= 20) return toggleServicePolicy();
      if (kind < 12) return setAttribute();
      if (kind < 14) return removeEntry();
      if (kind < 16) return setPriority();
      if (kind < 18) return leaveOrReturn();
      if (kind < 19) return replace();
      toggleMap();
   }

private:
   void setAttribute() {
      auto in = input(pick(inputNames));
      if (!in) return;
      auto e = in->intfConfigIs(Plexa::IntfId(pick(interfaces)));
      switch (number(0, 10)) {
         case 0:
            e->trustModeIs(Qos::TrustMode(number(0, 3)));
            break;
         case 1:
            e->defaultCosIs(Qos::Cos(number(5, 8)));
            break;
         case 2: {
            Qos::ShapeRate r;
            int const v = number(0, 2);
            if (v) r.rate = Qos::ShapeRateVal(v * 1000);
            if (number(0, 1)) r.percent = Qos::Percent(number(1, 100));
            e->shapeRateIs(r);
            break;
         }
         case 3:
            groupNameIs(*in);
            break;
         case 4:
            e->dscpToTcMapNameIs(
                Qos::DscpToTcMapName(number(0, 1) ? "default-map" : pick(maps).c_str()));
            break;
         case 5:
            e->tcToCosMapNameIs(
                Qos::TcToCosMapName(number(0, 1) ? "default-map" : pick(maps).c_str()));
            break;
         case 6:
            e->cpuTcToCosMapNameIs(
                Qos::TcToCosMapName(number(0, 2) ? "default-map" : pick(maps).c_str()));
            break;
         case 7:
            e->fabricPfcDlbIs(Pelko::U8(number(0, 2)));
            break;
         case 8:
            if (number(0, 1))
               e->pfcPortConfigIs(e->intfId().stringValue());
            else
               e->pfcPortConfigDel();
            break;
         case 9:
            e->policerPktSizeAdjProfileNameIs(InterfacePolicing::PolicerPktSizeAdjProfileName(
                number(0, 1) ? "default-pkt-size-adj-profile" : "adjusted"));
            break;
         default:
            e->dscpPreserveIpMplsEncapModeIs(number(0, 1) == 1);
            break;
      }
   }
   // A port's status takes its group name only when it is populated: the
   // configuration state machine follows the name of sub-interfaces alone.
   // So the names go to the sub-interface.
   void groupNameIs(Qos::Input::Config& in) {
      in.intfConfigIs(Plexa::IntfId("Ethernet2.5"))
          ->schedulerGroupNameIs(number(0, 1) ? "g" + std::to_string(number(1, 2)) : "");
   }
   void removeEntry() {
      if (auto in = input(pick(inputNames))) in->intfConfigDel(Plexa::IntfId(pick(interfaces)));
   }
   void setPriority() {
      if (auto in = input(pick(inputNames))) in->intfConfigPriorityIs(Pelko::U32(number(0, 3) * 5));
   }
   void leaveOrReturn() {
      auto const& name = pick(leaving);
      if (run_.em->entity(inputPath(name))) {
         run_.em->entityDel(inputPath(name));
         return;
      }
      auto in = Qos::Input::Config::ConfigIs(name);
      in->intfConfigPriorityIs(Pelko::U32(number(1, 3) * 5));
      in->intfConfigIs(Plexa::IntfId(pick(interfaces)))->trustModeIs(Qos::TrustMode::trustCos_);
      run_.em->entityIs(inputPath(name), in);
   }
   // The same content as a new entity under the same name.
   void replace() {
      auto const& name = pick(leaving);
      auto const old = input(name);
      if (!old) return;
      auto copy = Qos::Input::Config::ConfigIs(name);
      Kiv::entityFromJson(*copy, Kiv::entityToJson(*old)["value"]);
      run_.em->entityIs(inputPath(name), copy);
   }
   // The command line's maps reach the resolved configuration through the
   // global sync.
   void toggleMap() {
      auto cli = input("cli");
      Qos::TcToCosMapName const name(pick(maps));
      if (cli->tcToCosNamedMap(name))
         cli->tcToCosNamedMapDel(name);
      else
         cli->tcToCosNamedMapIs(name);
   }

   // Control-plane and QoS policies in both directions; the clear times
   // stay, since an output entry takes the one of the input that made it.
   void toggleServicePolicy() {
      auto in = input(pick(inputNames));
      if (!in) return;
      Qos::ServicePolicyKey const key{Qos::MapType(number(0, 1)), Qos::Direction(number(0, 1)),
                                      Pelko::String(pick(policyMaps))};
      if (number(0, 5) == 0) {
         in->servicePolicyConfigDel(key);
         return;
      }
      auto sp = in->servicePolicyConfigIs(key);
      Plexa::IntfId const intf(pick(interfaces));
      if (sp->intfIds(intf))
         sp->intfIdsDel(intf);
      else
         sp->intfIdsIs(intf, true);
   }

   AgentRun& run_;
   std::mt19937 rng_;
};

struct Outcome {
   Json config;
   Json status;
};

// The inputs in the directory's order, as a fresh start is given them.
struct FinalInputs {
   std::vector<std::pair<std::string, Json>> inputs;
};

FinalInputs finalInputs(AgentRun const& run) {
   FinalInputs f;
   run.at<Kiv::Dir>("qos/input/config")
       ->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& e) {
          f.inputs.emplace_back(name, Kiv::entityToJson(*e)["value"]);
       });
   return f;
}

Outcome freshStart(FinalInputs const& f) {
   AgentRun fresh;
   for (auto const& [name, value] : f.inputs) {
      auto in = Qos::Input::Config::ConfigIs(name);
      Kiv::entityFromJson(*in, value);
      fresh.em->entityIs(inputPath(name), in);
   }
   fresh.start();
   return {fresh.dump("qos/config"), fresh.dump("qos/status")};
}

TEST(InputSelectionProperty, AnySequenceOfEditsEndsWhereAFreshStartBegins) {
   for (unsigned seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      FinalInputs inputs;
      Outcome edited;
      {
         AgentRun run;
         for (auto const& name : inputNames) {
            auto in = Qos::Input::Config::ConfigIs(name);
            in->intfConfigPriorityIs(Pelko::U32(5 * (1 + seed % 3)));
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
         edited = {run.dump("qos/config"), run.dump("qos/status")};
      }
      Outcome const fresh = freshStart(inputs);
      EXPECT_EQ(edited.config, fresh.config);
      EXPECT_EQ(edited.status, fresh.status);
      if (HasFailure()) return;
   }
}

}  // namespace
