// Any sequence of input edits, queues, scheduler groups, ECN counters, PFC
// port, fabric and cos-to-traffic-class settings and hardware capabilities
// among them, leaves the resolved configuration, the QoS status and the
// counter requests equal to what a fresh start on the final inputs
// computes, and so does a restart on the outputs as the edits left them.
// Seeded, so every run makes the same sequences (on the shared property
// harness).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Qos/Agent/Agent.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Zephlog/Zephlog.h"
#include "tests/Qos/Input/AgentSubject.h"
#include "tests/support/QosTestSupport.h"

namespace InputTest {
namespace {

using Json = nlohmann::json;

std::vector<std::string> const inputNames{"cli", "qosProfile", "a", "b"};
// "cli" stays the same entity throughout: the agent holds it from start-up
// on. "qosProfile" is never removed, since start-up makes it when absent.
std::vector<std::string> const leaving{"a", "b"};
std::vector<std::string> const interfaces{"Ethernet1", "Ethernet2", "Ethernet2.5", "Fabric1",
                                          "Fabric2"};
std::vector<std::string> const fabrics{"Fabric1", "Fabric2"};
std::vector<std::string> const maps{"m1", "m2"};
std::vector<std::string> const policyMaps{"p1", "p2", "copp-system-policy"};

std::string inputPath(std::string const& name) {
   return "qos/input/config/" + name;
}

Qos::TxQueue txq(int id) {
   return Qos::TxQueue{Qos::TxQueueId(id), Qos::QueueType::unicast_};
}

Qos::QueueThresholdConfig thresholds(int min) {
   return Qos::QueueThresholdConfig{Qos::QueueThreshold(min), Qos::QueueThreshold(2 * min),
                                    Qos::QueueThresholdUnit::bytes_, Qos::Percent(5), 1};
}

// One agent started as the platform does, on entities of the caller's own.
class AgentRun : public QosTest::AgentRun {
public:
   AgentRun() {
      em->entityIs("qos/input/config", Kiv::Dir::DirIs("config"));
      auto phy = Interface::AllEthPhyIntfStatusDir::AllEthPhyIntfStatusDirIs("all");
      phy->intfStatusIs(Plexa::IntfId("Ethernet1"))->speedIs(Interface::EthSpeed::speed100Gbps);
      phy->intfStatusIs(Plexa::IntfId("Ethernet2"))->speedIs(Interface::EthSpeed::speed10Gbps);
      em->entityIs("interface/status/eth/phy/all", phy);
      em->entityIs("qos/config", Qos::Config::ConfigIs("config"));
      em->entityIs("qos/hardware/status/global", hw);
      for (int i = 0; i < 8; ++i) {
         Qos::HwTxQueue const h{static_cast<Pelko::U8>(i), txq(i), 0};
         hw->hwTxQueueIs(Qos::TxQueueId(i), h);
         hw->cliTxQueueToHwTxQueueIs(txq(i), h);
      }
      hw->numHwTxQueuesIs(8);
      hw->maxQueueThresholdBytesIs(10'000'000);
      hw->hwInitializedIs(true);
   }
   Json dump(std::string const& path) const { return Kiv::entityToJson(*em->entity(path)); }

   Pelko::Ptr<Qos::HwStatus> hw = Qos::HwStatus::HwStatusIs("global");
};

// Random edits of the inputs of a running agent.
class Editor {
public:
   Editor(AgentRun& run, unsigned seed) : run_(run), draws_(seed) {}

   std::string const& pick(std::vector<std::string> const& from) { return draws_.pick(from); }
   int number(int lo, int hi) { return draws_.number(lo, hi); }

   Pelko::Ptr<Qos::Input::Config> input(std::string const& name) const {
      return run_.at<Qos::Input::Config>(inputPath(name));
   }

   // One edit: an attribute of an interface entry or a queue setting most
   // of the time, else an entry removed, a priority changed, an input gone,
   // back or replaced, a traffic-class-to-CoS map of the command line added
   // or removed, a scheduler group, ECN counter, PFC port, fabric or cos-to-
   // traffic-class setting, a hardware capability, or a service policy's
   // interface or the whole policy added or removed, or the hardware's
   // default cos-to-traffic-class table moved. Answers what it did, in the
   // editor's words (the routine and the draws it took).
   std::string edit() {
      int const kind = number(0, 39);
      draws_.clear();
      auto const made = [&](char const* what) { return draws_.done(what); };
      if (kind > 37) return setHwCosTable(), made("setHwCosTable");
      if (kind > 34) return setFabric(input(pick(inputNames))), made("setFabric");
      if (kind < 9) return setAttribute(), made("setAttribute");
      if (kind < 11) return removeEntry(), made("removeEntry");
      if (kind < 13) return setPriority(), made("setPriority");
      if (kind < 15) return leaveOrReturn(), made("leaveOrReturn");
      if (kind < 16) return replace(), made("replace");
      if (kind < 17) return toggleMap(), made("toggleMap");
      if (kind < 23) return setQueue(), made("setQueue");
      if (kind < 25) return setGroup(), made("setGroup");
      if (kind < 27) return setCounter(), made("setCounter");
      if (kind < 29) return setPfc(), made("setPfc");
      if (kind < 30) return setCosTable(), made("setCosTable");
      if (kind < 31) return flipCapability(), made("flipCapability");
      return toggleServicePolicy(), made("toggleServicePolicy");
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
            setFabric(in);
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
   // Only a fabric port carries the value, the command line's most of the
   // time (the selection starts from it). Half of the time it is all its
   // entry holds, which leaves the port no resolved entry until another
   // setting makes one.
   void setFabric(Pelko::Ptr<Qos::Input::Config> const& in) {
      auto const owner = number(0, 2) || !in ? input("cli") : in;
      Plexa::IntfId const fabric(pick(fabrics));
      if (number(0, 1)) owner->intfConfigDel(fabric);
      owner->intfConfigIs(fabric)->fabricPfcDlbIs(Pelko::U8(number(0, 2)));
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
   // A queue setting of one of the first four queues, the queue removed, or
   // its drop-precedence thresholds changed, replaced or gone.
   void setQueue() {
      auto in = input(pick(inputNames));
      if (!in) return;
      auto e = in->intfConfigIs(Plexa::IntfId(pick(interfaces)));
      Qos::TxQueue const q = txq(number(0, 3));
      if (number(0, 9) == 0) {
         e->txQueueConfigDel(q);
         return;
      }
      auto c = e->txQueueConfigIs(q);
      int const v = number(0, 2);
      switch (number(0, 10)) {
         case 0:
            c->weightConfigIs(Qos::QueueWeight(v));
            break;
         case 1:
            c->priorityIs(v == 2 ? Qos::TxQueuePriority::priorityUnset_ : Qos::TxQueuePriority(v));
            break;
         case 2:
            c->bandwidthIs(v ? Qos::Percent(v * 20) : Qos::Percent());
            break;
         case 3: {
            Qos::ShapeRate r;
            if (v == 1) r.percent = Qos::Percent(30);
            if (v == 2) r.rate = Qos::ShapeRateVal(5000);
            c->shapeRateIs(r);
            break;
         }
         case 4:
            if (v)
               c->ecnConfigIs(thresholds(100 * v));
            else
               c->ecnConfigDel();
            break;
         case 5:
            if (v)
               c->wredConfigIs(thresholds(100 * v));
            else
               c->wredConfigDel();
            break;
         case 6:
            if (v)
               c->nonEctConfigIs(thresholds(100 * v));
            else
               c->nonEctConfigDel();
            break;
         case 7:
            if (v)
               c->ecnDelayConfigIs(thresholds(100 * v));
            else
               c->ecnDelayConfigDel();
            break;
         case 8: {
            Qos::DropPrecedence const dp(number(0, 2));
            auto d = c->dpConfigIs();
            d->dpWredConfigDel(dp);
            if (v)
               d->dpWredConfigIs(dp, 10, 20, Qos::QueueThresholdUnit::bytes_, Qos::Percent(5),
                                 Qos::Weight(v));
            break;
         }
         case 9:
            c->dpConfigDel();
            break;
         default:
            if (v)
               c->dropThresholdsIs(Qos::DropPrecedence(v), Qos::PercentAllowedZero(50));
            else
               c->dropThresholdsDel(Qos::DropPrecedence(1));
            break;
      }
   }
   void setGroup() {
      auto in = input(pick(inputNames));
      if (!in) return;
      auto e = in->intfConfigIs(Plexa::IntfId(pick(interfaces)));
      std::string const name = "g" + std::to_string(number(1, 2));
      if (number(0, 2) == 0) {
         e->schedulerGroupConfigDel(name);
         return;
      }
      Qos::ShapeRate r;
      r.rate = Qos::ShapeRateVal(1000 * number(1, 3));
      e->schedulerGroupConfigIs(name)->shapeRateIs(r);
   }
   void setCounter() {
      auto in = input(pick(inputNames));
      if (!in) return;
      Plexa::IntfId const intf(pick(interfaces));
      if (number(0, 4) == 0) {
         in->ecnIntfCounterConfigDel(intf);
         return;
      }
      auto c = in->ecnIntfCounterConfigIs(intf);
      Qos::TxQueue const q = txq(number(0, 3));
      if (number(0, 3) == 0)
         c->ecnTxQueueCounterConfigDel(q);
      else
         c->ecnTxQueueCounterConfigIs(q)->counterEnableIs(number(0, 2) != 0);
   }
   void setPfc() {
      auto in = input(pick(inputNames));
      if (!in) return;
      auto e = in->intfConfigIs(Plexa::IntfId(pick(interfaces)));
      auto p = e->pfcPortConfig();
      if (!p) p = e->pfcPortConfigIs("p" + std::to_string(number(1, 2)));
      switch (number(0, 2)) {
         case 0:
            p->enabledIs(!p->enabled());
            break;
         case 1:
            p->prioritiesIs(Pelko::U8(8 * number(0, 2)));
            break;
         default:
            p->watchdogEnabledIs(!p->watchdogEnabled());
            break;
      }
   }
   void setCosTable() {
      auto in = input(pick(inputNames));
      if (!in) return;
      if (number(0, 2) == 0) {
         in->configPriorityIs(Pelko::U32(number(0, 2)));
         return;
      }
      int const v = number(0, 3);
      in->cosToTcMapIs(Qos::Cos(number(0, 8)), v ? Qos::TrafficClass(v) : Qos::TrafficClass());
   }
   // The hardware's default table takes the value of one CoS of an input
   // that competes with its table (it is given a priority and the value
   // when it has none), or another value: the input's table starts or
   // stops counting, which the selection follows.
   void setHwCosTable() {
      auto const in = input(pick(inputNames));
      if (!in) return;
      Qos::Cos const c(number(0, 8));
      if (in->configPriority() == 0) in->configPriorityIs(Pelko::U32(number(1, 2)));
      if (in->cosToTcMap(c) == Qos::TrafficClass())
         in->cosToTcMapIs(c, Qos::TrafficClass(number(1, 3)));
      bool const onto = number(0, 1) == 1;
      run_.hw->defaultCosToTcMapIs(c, onto ? in->cosToTcMap(c) : Qos::TrafficClass(number(0, 3)));
   }
   void flipCapability() {
      auto& hw = *run_.hw;
      switch (number(0, 3)) {
         case 0:
            hw.ecnWredExclusiveIs(!hw.ecnWredExclusive());
            break;
         case 1:
            hw.ecnDelayConfigSupportedIs(!hw.ecnDelayConfigSupported());
            break;
         case 2:
            hw.ecnDelayConfigExclusiveIs(!hw.ecnDelayConfigExclusive());
            break;
         default:
            hw.defaultCosToTcMapIs(Qos::Cos(number(0, 8)), Qos::TrafficClass(number(0, 3)));
            break;
      }
   }

   AgentRun& run_;
   Draws draws_;
};

// The resolved configuration, the QoS status and the counter requests,
// whole.
Json outcomeOf(AgentRun const& run) {
   return {{"config", run.dump("qos/config")},
           {"status", run.dump("qos/status")},
           {"counterConfig", run.dump("qos/counterConfig/qos")}};
}

// The inputs in the directory's order and the hardware status, as a fresh
// start is given them.
struct FinalInputs {
   std::vector<std::pair<std::string, Json>> inputs;
   Json hw;
};

FinalInputs finalInputs(AgentRun const& run) {
   FinalInputs f;
   f.hw = run.dump("qos/hardware/status/global")["value"];
   run.at<Kiv::Dir>("qos/input/config")
       ->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& e) {
          f.inputs.emplace_back(name, Kiv::entityToJson(*e)["value"]);
       });
   return f;
}

class InputSelectionSubject : public AgentSubject<AgentRun, Editor, FinalInputs> {
public:
   explicit InputSelectionSubject(unsigned seed)
       : AgentSubject(std::make_unique<AgentRun>(), seed) {
      for (auto const& name : inputNames) {
         auto in = Qos::Input::Config::ConfigIs(name);
         in->intfConfigPriorityIs(Pelko::U32(5 * (1 + seed % 3)));
         agent().em->entityIs(inputPath(name), in);
      }
   }

private:
   FinalInputs inputsOf(AgentRun const& run) const override { return finalInputs(run); }
   Json outputsOf(AgentRun const& run) const override { return outcomeOf(run); }
   std::unique_ptr<AgentRun> runOn(FinalInputs const& f, Json const* outputs) const override {
      auto run = std::make_unique<AgentRun>();
      Kiv::entityFromJson(*run->hw, f.hw);
      for (auto const& [name, value] : f.inputs) {
         auto in = Qos::Input::Config::ConfigIs(name);
         Kiv::entityFromJson(*in, value);
         run->em->entityIs(inputPath(name), in);
      }
      if (!outputs) return run;
      Kiv::entityFromJson(*run->at<Qos::Config>("qos/config"), (*outputs)["config"]["value"]);
      auto status = Qos::Status::StatusIs("status");
      Kiv::entityFromJson(*status, (*outputs)["status"]["value"]);
      run->em->entityIs("qos/status", status);
      auto counters = Qos::CounterConfig::CounterConfigIs("qos");
      Kiv::entityFromJson(*counters, (*outputs)["counterConfig"]["value"]);
      run->em->entityIs("qos/counterConfig/qos", counters);
      return run;
   }
};

TEST(InputSelectionProperty, AnySequenceOfEditsEndsWhereAFreshStartBegins) {
   EXPECT_TRUE(
       QosTest::PropertyHarness<Json>({.seeds = 24, .edits = 60, .runEvery = 3}, [](unsigned seed) {
          return std::make_unique<InputSelectionSubject>(seed);
       }).run());
}

}  // namespace
}  // namespace InputTest
