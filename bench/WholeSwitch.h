#pragma once
// A whole switch for the agent: a state that uses every built subsystem at
// once, on n ports in groups of eight, started as the platform starts the
// agent.
//
// Each group: four plain ports and a LAG of the other four, every port at
// 100 Gbps. The command line's input gives the plain ports and the LAG
// trust modes, percent shape rates, named maps, eight queues (the lower
// half round-robin with shares, the upper half strict with a rate and
// ECN), a scheduler group and PFC port settings, and puts them into an
// input service policy; the QoS profile's input, at a lower priority,
// gives the plain ports a default CoS and a guaranteed bandwidth. Globally:
// the command line's global maps and rewrite switches, named maps and
// profiles, PFC and its watchdog; the configuration version time. The QoS
// ACL input holds one policy-map per 64 ports (at least two), each with
// four classes of class-maps that match ACLs, policers and a class-default
// with an action. Map status follows the named maps the ports use. The
// command line's policing configuration: a profile and an instance of it,
// an input policer on every plain port and on every LAG (applied per
// member).
#include <nlohmann/json.hpp>

#include <string>

#include "Qos/Agent/Agent.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Ptr.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Runa/TaskScheduler.h"
#include "platform/Vantor/EntityManager.h"

namespace QosBench {

using Json = nlohmann::json;

inline std::string ethernet(int p) {
   return "Ethernet" + std::to_string(p);
}
inline std::string portChannel(int l) {
   return "Port-Channel" + std::to_string(l);
}
inline std::string policyMap(int i) {
   return "pm" + std::to_string(i);
}
inline std::string classMap(int i) {
   return "cm" + std::to_string(i);
}
inline std::string acl(int i) {
   return "acl" + std::to_string(i);
}

// One queue of the configuration every port and LAG gets.
inline Json queueJson(int q) {
   if (q < 4) return {{"priority", 0}, {"bandwidth", 20}};
   return {{"priority", 1},
           {"shapeRate", {{"rate", 1'000'000}, {"unit", 0}}},
           {"ecnConfig",
            {{"minThreshold", 10},
             {"maxThreshold", 100},
             {"unit", 1},
             {"maxDropRate", 5},
             {"weight", 1}}}};
}

inline Json intfJson(int group, bool lag) {
   Json queues = Json::object();
   for (int q = 0; q < 8; ++q) queues[std::to_string(q) + ":0"] = queueJson(q);
   Json j = {{"trustMode", group % 2},
             {"shapeRate", lag ? Json{{"rate", 40'000'000}, {"unit", 0}, {"shared", true}}
                               : Json{{"rate", 50}, {"percent", 50}}},
             {"txQueueConfig", queues},
             {"dscpToTcMapName", group % 3 ? "dc-dscp" : "default-map"},
             {"cosToTcProfileName", group % 2 ? "voice-cos" : "global-profile"},
             {"expToTcProfileName", "mpls-exp"}};
   if (!lag) {
      j["schedulerGroupName"] = "sg";
      j["schedulerGroupConfig"] = {{"sg", {{"shapeRate", {{"rate", 20'000'000}, {"unit", 0}}}}}};
      j["pfcPortConfig"] = {{"enabled", true}, {"priorities", 24}, {"watchdogPortAction", 2}};
   }
   return j;
}

inline int policyMapsFor(int ports) {
   return ports / 64 < 2 ? 2 : ports / 64;
}

inline Json hardwareJson() {
   Json queues = Json::object(), cliQueues = Json::object();
   for (int q = 0; q < 8; ++q) {
      Json const h = {{"hwTxQueueId", q}, {"txQueue", {{"id", q}, {"type", 0}}}, {"schGroupId", 0}};
      queues[std::to_string(q)] = h;
      cliQueues[std::to_string(q) + ":0"] = h;
   }
   return {{"hwInitialized", true},
           {"numTrafficClasses", 8},
           {"trustBasedClassificationSupported", true},
           {"numHwTxQueues", 8},
           {"maxQueueThresholdBytes", 10'000'000},
           {"isSchGroupConfigurable", {{"0", true}}},
           {"ecnDelayThresholdSupported", true},
           {"hwTxQueue", queues},
           {"cliTxQueueToHwTxQueue", cliQueues}};
}

inline Json cliGlobalsJson() {
   return {
       {"cosToTcMap", {{"5", 5}, {"6", 6}}},
       {"dscpToTcMap", {{"46", 5}, {"48", 6}}},
       {"dscpRewriteEnabled", true},
       {"dscpRewriteMap", {{"remark-voice", {{"tcToDscpMap", {{"5:0", 46}, {"6:0", 48}}}}}}},
       {"cosToTcProfile", {{"voice-cos", {{"cosToTcDpMap", {{"5:0", {{"tc", 5}, {"dp", 0}}}}}}}}},
       {"dscpToTcNamedMap",
        {{"dc-dscp", {{"dscpToTcDpNamedMap", {{"46", {{"tc", 5}, {"dp", 0}}}}}}}}},
       {"expToTcProfile", {{"mpls-exp", {{"expToTcDpMap", {{"5", {{"tc", 5}, {"dp", 0}}}}}}}}},
       {"pfcGlobalEnabled", true},
       {"pfcTaggedUseTrust", true},
       {"rxPfcPrioritiesHonored", 24},
       {"watchdogTimeout", 1.5},
       {"watchdogAction", 1},
       {"watchdogPollingInterval", 0.5},
       {"hwMonitoredPri", {{"3", true}, {"4", true}}},
       {"intfConfigPriority", 20}};
}

// The policing configuration: each plain port's and each LAG's input
// policer names the profile and the instance of it.
inline Json policingJson(Json const& intfs) {
   Json policers = Json::object();
   double id = 20;
   for (auto const& [intf, _] : intfs.items())
      policers[intf] = {{"policerName", {{"1", "gold"}, {"2", "shared-gold"}}}, {"uniqueId", ++id}};
   return {{"profile",
            {{"gold",
              {{"profileConfig", {{"cir", 100'000}, {"cirUnit", 2}, {"bc", 64}, {"bcUnit", 1}}},
               {"uniqueId", 11}}}}},
           {"policerInstance", {{"shared-gold", {{"profileName", "gold"}, {"uniqueId", 12}}}}},
           {"intfPolicer", policers}};
}

// The class-maps, policy-maps and ACLs: policy-map i has the classes
// cm(4i) to cm(4i+3), each class-map matching its own ACL.
inline void aclJson(Json& state, int policyMaps) {
   Json acls = Json::object(), cmaps = Json::object(), pmaps = Json::object();
   for (int i = 0; i < policyMaps; ++i) {
      Json actions = Json::object(), prios = Json::object();
      for (int k = 0; k < 4; ++k) {
         int const c = 4 * i + k;
         acls[acl(c)] = {{"name", acl(c)},
                         {"currCfg", {{"version", {{"epoch", 1}, {"revision", 0}, {"step", 0}}}}}};
         cmaps[classMap(c)] = {{"cmapName", classMap(c)},
                               {"type", 1},
                               {"version", 1},
                               {"uniqueId", 100.0 + c},
                               {"match", {{"1", {{"option", 1}, {"strValue", acl(c)}}}}}};
         actions[classMap(c)] = {
             {"policyAction", {{"2", {{"value", 10 + k}}}, {"3", {{"value", k}}}}},
             {"policer",
              {{"0",
                {{"cir", 10'000},
                 {"cirUnit", 1},
                 {"bc", 256},
                 {"bcUnit", 1},
                 {"redActions", {{"5", {{"value", 1}}}}}}}}}};
         prios[std::to_string(k + 1)] = {{"cmapName", classMap(c)}};
      }
      pmaps[policyMap(i)] = {
          {"version", 1},
          {"uniqueId", 1000.0 + i},
          {"classAction", actions},
          {"classPrio", prios},
          {"classActionDefault",
           {{"actionName", "class-default"}, {"policyAction", {{"1", {{"value", 1}}}}}}}};
   }
   state["acl/config/cli"] = {{"type", "Acl::Input::Config"},
                              {"value", {{"config", {{"0", {{"type", 0}, {"acl", acls}}}}}}}};
   state["qos/acl/input/cli"] = {{"type", "Qos::Input::AclConfig"},
                                 {"value",
                                  {{"cmapType", {{"1", {{"type", 1}, {"cmap", cmaps}}}}},
                                   {"pmapType", {{"1", {{"pmap", pmaps}}}}}}}};
}

// The state of a switch of `ports` ports (a multiple of eight).
inline Json wholeSwitchJson(int ports) {
   Json phy = Json::object(), lagConfig = Json::object(), lagStatus = Json::object();
   Json cliIntfs = Json::object(), profileIntfs = Json::object();
   int const policyMaps = policyMapsFor(ports);
   Json policies = Json::object();
   for (int g = 0; g * 8 < ports; ++g) {
      std::string const lag = portChannel(g + 1);
      Json members = Json::object();
      Json& sp = policies["1:0:" + policyMap(g % policyMaps)]["intfIds"];
      for (int k = 1; k <= 8; ++k) {
         std::string const port = ethernet(8 * g + k);
         phy[port] = {{"speed", 10}};
         if (k <= 4) {
            cliIntfs[port] = intfJson(g, false);
            profileIntfs[port] = {{"defaultCos", 2},
                                  {"guaranteedBw", {{"bw", 1'000'000}, {"unit", 0}}}};
            sp[port] = true;
         } else {
            lagConfig[port] = {{"lag", {{"intfId", lag}}}};
            members[port] = {{"speed", 10}};
         }
      }
      lagStatus[lag] = {{"speed", 10}, {"member", members}};
      cliIntfs[lag] = intfJson(g, true);
      sp[lag] = true;
   }
   Json cli = cliGlobalsJson();
   cli["intfConfig"] = cliIntfs;
   cli["servicePolicyConfig"] = policies;
   cli["policingConfig"] = policingJson(cliIntfs);
   Json state = {
       {"interface/status/eth/phy/all",
        {{"type", "Interface::AllEthPhyIntfStatusDir"}, {"value", {{"intfStatus", phy}}}}},
       {"interface/status/eth/lag",
        {{"type", "Interface::EthLagIntfStatusDir"}, {"value", {{"intfStatus", lagStatus}}}}},
       {"lag/input/config/cli",
        {{"type", "Lag::Input::Config"}, {"value", {{"phyIntf", lagConfig}}}}},
       {"qos/hardware/status/global", {{"type", "Qos::HwStatus"}, {"value", hardwareJson()}}},
       {"qos/hardware/config",
        {{"type", "Qos::HwConfig"}, {"value", {{"configVersionUpdateTime", 12.5}}}}},
       {"qos/input/config", {{"type", "Kiv::Dir"}, {"value", Json::object()}}},
       {"qos/input/config/cli", {{"type", "Qos::Input::Config"}, {"value", cli}}},
       {"qos/input/config/qosProfile",
        {{"type", "Qos::Input::Config"},
         {"value", {{"intfConfigPriority", 10}, {"intfConfig", profileIntfs}}}}}};
   aclJson(state, policyMaps);
   return state;
}

// The agent started on a whole switch as the platform starts it; the
// state is made before and is not part of start().
class WholeSwitch {
public:
   explicit WholeSwitch(int ports) : ports_(ports) {
      Kiv::EventLoop::instance().reset();
      Json const state = wholeSwitchJson(ports);
      for (auto const& [path, entity] : state.items()) {
         auto const e = em->createEntity(Pelko::String(path),
                                         Pelko::String(entity["type"].get<std::string>()));
         if (!e) throw std::runtime_error("cannot make " + path);
         try {
            Kiv::entityFromJson(*e, entity["value"]);
         } catch (std::exception const& x) {
            throw std::runtime_error(path + ": " + x.what());
         }
      }
      agent->entityManagerIs(em);
      agent->taskSchedulerIs(scheduler.ptr());
   }
   ~WholeSwitch() {
      agent.reset();
      Kiv::EventLoop::instance().reset();
   }
   WholeSwitch(WholeSwitch const&) = delete;
   WholeSwitch& operator=(WholeSwitch const&) = delete;

   void start() {
      agent->doInit();
      em->completeMountGroups(Vantor::mountSuccess_);
      settle();
   }
   static void settle() { Kiv::EventLoop::instance().runUntilIdle(); }

   int ports() const { return ports_; }

   // What of the subsystems' outputs is missing after start-up; empty when
   // every subsystem wrote its share.
   std::string missing() const;
   template <class T>
   Pelko::Ptr<T> at(std::string const& path) const {
      return em->lookup<T>(path);
   }

   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   Pelko::Ptr<Qos::Agent::Agent> agent = Qos::Agent::agentFactory("Qos");

private:
   int ports_;
};

inline std::string WholeSwitch::missing() const {
   auto const status = at<Qos::Status>("qos/status");
   auto const config = at<Qos::Config>("qos/config");
   auto const pfc = at<Pfc::Config>("dcb/pfc/config");
   auto const dscpMaps = at<QosLib::QosMapAssociationConfig>("qos/qosMapConfig/dscpToTcMap/intf");
   std::size_t const lags = std::size_t(ports_ / 8);
   if (!status || status->intfStatusSize() != std::size_t(ports_)) return "interface statuses";
   if (!config || config->intfConfigSize() != std::size_t(ports_ / 2) + lags)
      return "interface configuration";
   auto const pmaps = Pelko::Ptr<Qos::Status const>(status)->pmapType(Qos::mapQos_);
   if (!pmaps || pmaps->pmapSize() != std::size_t(policyMapsFor(ports_)))
      return "policy-map statuses";
   auto const cmaps = Pelko::Ptr<Qos::Status const>(status)->cmapType(Qos::mapQos_);
   if (!cmaps || cmaps->cmapSize() != std::size_t(4 * policyMapsFor(ports_)))
      return "class-map statuses";
   std::size_t members = 0;
   status->servicePolicyStatusForEach(
       [&](auto const&, auto const& sp) { members += sp->intfIdsSize(); });
   if (members < std::size_t(ports_)) return "service-policy members";
   if (!pfc || pfc->portConfigSize() < std::size_t(ports_ / 2)) return "PFC ports";
   if (!dscpMaps || dscpMaps->qosMapToIdSize() == 0) return "map associations";
   auto const policing = Pelko::Ptr<Qos::Status const>(status)->policingStatus();
   if (!policing || policing->intfPolicerSize() != std::size_t(ports_)) return "interface policers";
   if (!status->dscpRewriteEnabled() || status->watchdogTimeout() != 1.5) return "global settings";
   return {};
}

}  // namespace QosBench
