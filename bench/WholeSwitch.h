#pragma once
// A whole switch for the agent: a state that uses every built subsystem at
// once, on n ports in groups of eight, started as the platform starts the
// agent.
//
// Each group: four plain ports and a LAG of the other four, every port at
// 100 Gbps; the first two plain ports have a sub-interface each that names
// its port's scheduler group. The command line's input gives the plain
// ports and the LAG trust modes, percent shape rates, named maps, eight
// queues (the lower half round-robin with shares, the upper half strict
// with a rate and ECN), a scheduler group and PFC port settings, and puts
// them into an input service policy; the QoS profile's input, at a lower
// priority, gives the plain ports a default CoS and a guaranteed bandwidth.
// Globally: the command line's global maps and rewrite switches, named maps
// and profiles, PFC and its watchdog; the configuration version time. The
// QoS ACL input holds one policy-map per 64 ports (at least two), each
// with four classes of class-maps that match ACLs, policers (the last
// class's a named policer, one per 16 ports) and a class-default with an
// action, counted per interface. Map status follows the named maps the
// ports use.
//
// Interface policing as operators configure it: per 64 ports (or as many
// as `groupPorts` asks, a multiple of eight) a profile group (a policer
// profile, an instance of it, a priority-group instance and a packet-size
// adjustment profile) that every port and LAG of those ports names; an input policer on every plain
// port and every LAG (applied per member, or once per LAG with `aggregateLag`), an output policer
// on every sub-interface, a cpu policer on every fourth port, and one port in 512 with a profile of
// its own. The hardware counts per interface: one ACL slice every class on every interface of its
// policy-map, one policing slice every input policer.
#include <stdlib.h>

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

// One trace directory for every agent of the run (ZEPHLOGDIR), made at the
// first call; the benchmark's main removes it at its end.
inline std::string const& traceDir() {
   static std::string const dir = [] {
      char pattern[] = "/tmp/qos-bench-XXXXXX";
      std::string made = ::mkdtemp(pattern);
      ::setenv("ZEPHLOGDIR", made.c_str(), 1);
      return made;
   }();
   return dir;
}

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

// Ports per profile group, unless a switch asks for another number.
inline constexpr int defaultGroupPorts = 64;

// Names of the i-th profile group.
inline std::string profileOf(int i) {
   return "gold" + std::to_string(i);
}
inline std::string instanceOf(int i) {
   return "shared-gold" + std::to_string(i);
}
inline std::string groupInstanceOf(int i) {
   return "voice-video" + std::to_string(i);
}
inline std::string pktSizeProfileOf(int i) {
   return "ipg-adjust" + std::to_string(i);
}
inline std::string namedPolicer(int i) {
   return "np" + std::to_string(i);
}
// The sub-interface of a plain port that has one.
inline std::string subIntfOf(int p) {
   return ethernet(p) + ".10";
}

// The profile group of the group of eight ports g.
inline int profileGroupOf(int g, int groupPorts) {
   return g / (groupPorts / 8);
}

inline Json intfJson(int group, bool lag, int groupPorts) {
   Json queues = Json::object();
   for (int q = 0; q < 8; ++q) queues[std::to_string(q) + ":0"] = queueJson(q);
   Json j = {{"trustMode", group % 2},
             {"shapeRate", lag ? Json{{"rate", 40'000'000}, {"unit", 0}, {"shared", true}}
                               : Json{{"rate", 50}, {"percent", 50}}},
             {"txQueueConfig", queues},
             {"dscpToTcMapName", group % 3 ? "dc-dscp" : "default-map"},
             {"cosToTcProfileName", group % 2 ? "voice-cos" : "global-profile"},
             {"expToTcProfileName", "mpls-exp"},
             {"policerPktSizeAdjProfileName", pktSizeProfileOf(profileGroupOf(group, groupPorts))}};
   if (!lag) {
      j["schedulerGroupName"] = "sg";
      j["schedulerGroupConfig"] = {{"sg", {{"shapeRate", {{"rate", 20'000'000}, {"unit", 0}}}}}};
      j["pfcPortConfig"] = {{"enabled", true}, {"priorities", 24}, {"watchdogPortAction", 2}};
   }
   return j;
}

// A sub-interface: a rate of its own under its port's scheduler group.
inline Json subIntfJson() {
   return {{"shapeRate", {{"rate", 5'000'000}, {"unit", 0}}}, {"schedulerGroupName", "sg"}};
}

inline int policyMapsFor(int ports) {
   return ports / 64 < 2 ? 2 : ports / 64;
}

inline Json hardwareJson(bool aggregateLag) {
   Json queues = Json::object(), cliQueues = Json::object();
   for (int q = 0; q < 8; ++q) {
      Json const h = {{"hwTxQueueId", q}, {"txQueue", {{"id", q}, {"type", 0}}}, {"schGroupId", 0}};
      queues[std::to_string(q)] = h;
      cliQueues[std::to_string(q) + ":0"] = h;
   }
   return {{"hwInitialized", true},
           {"intfPolicingAggregateLag", aggregateLag},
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

// Whether the plain port has a sub-interface, a cpu policer, a profile of
// its own (k: its place in its group of eight, from 1).
inline bool hasSubIntf(int k) {
   return k <= 2;
}
inline bool hasCpuPolicer(int k) {
   return k == 1 || k == 3;
}
inline bool hasOwnProfile(int p) {
   return p % 512 == 2;
}
inline std::string ownProfileOf(int p) {
   return "own" + std::to_string(p);
}

// The interface policers naming the profile group of their ports.
inline Json groupPolicer(int group, double id, int groupPorts) {
   int const i = profileGroupOf(group, groupPorts);
   return {{"policerName", {{"1", profileOf(i)}, {"2", instanceOf(i)}, {"3", groupInstanceOf(i)}}},
           {"uniqueId", id}};
}

inline Json profileJson(double id, int cir) {
   return {{"profileConfig", {{"cir", cir}, {"cirUnit", 2}, {"bc", 64}, {"bcUnit", 1}}},
           {"uniqueId", id}};
}

// The policing configuration of a switch of `ports` ports.
inline Json policingJson(int ports, int groupPorts) {
   Json profiles = Json::object(), instances = Json::object(), groups = Json::object();
   Json pktSizes = Json::object();
   Json in = Json::object(), out = Json::object(), cpu = Json::object();
   double id = 10;
   for (int i = 0; i * groupPorts < ports; ++i) {
      profiles[profileOf(i)] = profileJson(++id, 100'000 + i);
      instances[instanceOf(i)] = {{"profileName", profileOf(i)}, {"uniqueId", ++id}};
      groups[groupInstanceOf(i)] = {{"profile", {{"5", profileOf(i)}, {"6", profileOf(i)}}},
                                    {"uniqueId", ++id}};
      pktSizes[pktSizeProfileOf(i)] = {{"policerPktSizeAdj", 20}};
   }
   for (int g = 0; g * 8 < ports; ++g) {
      for (int k = 1; k <= 4; ++k) {
         int const p = 8 * g + k;
         if (hasOwnProfile(p)) {
            profiles[ownProfileOf(p)] = profileJson(++id, 50'000);
            in[ethernet(p)] = {{"policerName", {{"1", ownProfileOf(p)}}}, {"uniqueId", ++id}};
         } else {
            in[ethernet(p)] = groupPolicer(g, ++id, groupPorts);
         }
         if (hasSubIntf(k))
            out[subIntfOf(p)] = {{"policerName", {{"1", profileOf(profileGroupOf(g, groupPorts))}}},
                                 {"uniqueId", ++id}};
         if (hasCpuPolicer(k))
            cpu[ethernet(p)] = {{"policerName", {{"1", profileOf(profileGroupOf(g, groupPorts))}}},
                                {"uniqueId", ++id}};
      }
      in[portChannel(g + 1)] = groupPolicer(g, ++id, groupPorts);
   }
   return {{"profile", profiles},
           {"policerInstance", instances},
           {"priorityGroupInstance", groups},
           {"intfPolicer", in},
           {"intfPolicerOutput", out},
           {"intfPolicerCpu", cpu},
           {"policerPktSizeAdjProfile", pktSizes}};
}

// The class-maps, policy-maps and ACLs: policy-map i has the classes
// cm(4i) to cm(4i+3), each class-map matching its own ACL and counted; the
// class cm(c) polices with the named policer np(c) while there is one (one
// per 16 ports), else with a plain policer of its own.
inline void aclJson(Json& state, int policyMaps, int namedPolicers) {
   Json acls = Json::object(), cmaps = Json::object(), pmaps = Json::object();
   Json named = Json::object();
   for (int c = 0; c < namedPolicers; ++c)
      named[namedPolicer(c)] = {{"cir", 20'000 + c}, {"cirUnit", 1},        {"bc", 256},
                                {"bcUnit", 1},       {"uniqueId", 500 + c}, {"version", 1}};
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
         Json const policer = c < namedPolicers
                                  ? Json{{"named", true}, {"policerName", namedPolicer(c)}}
                                  : Json{{"cir", 10'000},
                                         {"cirUnit", 1},
                                         {"bc", 256},
                                         {"bcUnit", 1},
                                         {"redActions", {{"5", {{"value", 1}}}}}};
         actions[classMap(c)] = {
             {"policyAction", {{"2", {{"value", 10 + k}}}, {"3", {{"value", k}}}}},
             {"policer", {{"0", policer}}},
             {"count", true}};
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
                                   {"pmapType", {{"1", {{"pmap", pmaps}}}}},
                                   {"namedPolicer", named},
                                   {"perIntfCounter", true}}}};
}

// The hardware's counts: one ACL slice with every class of every
// policy-map on each of its interfaces, one policing slice with every
// input policer.
inline void countersJson(Json& state, Json const& policies, Json const& inputPolicers) {
   Json pmaps = Json::object();
   for (auto const& [key, policy] : policies.items()) {
      std::string const name = key.substr(key.rfind(':') + 1);
      int const i = std::stoi(name.substr(2));
      Json perIntf = Json::object();
      for (auto const& [intf, _] : policy["intfIds"].items())
         perIntf[intf] = {{"outCount", 10}, {"outBytes", 12'500}};
      Json cmaps = Json::object();
      for (int k = 0; k < 4; ++k) cmaps[classMap(4 * i + k)] = {{"counterIntfStatus", perIntf}};
      cmaps["class-default"] = {{"counterIntfStatus", perIntf}};
      pmaps["0:" + name] = {{"version", 1}, {"cmap", cmaps}};
   }
   Json policers = Json::object();
   for (auto const& [key, _] : inputPolicers.items())
      policers[key] = {{"counter", {{"pktInCount", 10}, {"byteInCount", 12'500}}}};
   state["qos/hardware/acl/status/slice"] = {{"type", "Kiv::Dir"}, {"value", Json::object()}};
   state["qos/hardware/acl/status/slice/slice0"] = {
       {"type", "Qos::AclSliceHwStatus"}, {"value", {{"pmapType", {{"1", {{"pmap", pmaps}}}}}}}};
   state["qos/hardware/policing/status"] = {{"type", "Kiv::Dir"}, {"value", Json::object()}};
   state["qos/hardware/policing/status/slice0"] = {{"type", "Qos::InterfacePolicingHwStatus"},
                                                   {"value", {{"intfPolicerHwStatus", policers}}}};
}

// The state of a switch of `ports` ports (a multiple of eight).
inline Json wholeSwitchJson(int ports, bool aggregateLag = false,
                            int groupPorts = defaultGroupPorts) {
   Json phy = Json::object(), lagConfig = Json::object(), lagStatus = Json::object();
   Json cliIntfs = Json::object(), profileIntfs = Json::object();
   int const policyMaps = policyMapsFor(ports);
   Json policies = Json::object();
   for (int g = 0; g * 8 < ports; ++g) {
      std::string const lag = portChannel(g + 1);
      Json members = Json::object();
      Json& sp = policies["1:0:" + policyMap(g % policyMaps)]["intfIds"];
      for (int k = 1; k <= 8; ++k) {
         int const p = 8 * g + k;
         std::string const port = ethernet(p);
         phy[port] = {{"speed", 10}};
         if (k <= 4) {
            cliIntfs[port] = intfJson(g, false, groupPorts);
            if (hasSubIntf(k)) cliIntfs[subIntfOf(p)] = subIntfJson();
            profileIntfs[port] = {{"defaultCos", 2},
                                  {"guaranteedBw", {{"bw", 1'000'000}, {"unit", 0}}}};
            sp[port] = true;
         } else {
            lagConfig[port] = {{"lag", {{"intfId", lag}}}};
            members[port] = {{"speed", 10}};
         }
      }
      lagStatus[lag] = {{"speed", 10}, {"member", members}};
      cliIntfs[lag] = intfJson(g, true, groupPorts);
      sp[lag] = true;
   }
   Json cli = cliGlobalsJson();
   cli["intfConfig"] = cliIntfs;
   cli["servicePolicyConfig"] = policies;
   cli["policingConfig"] = policingJson(ports, groupPorts);
   Json state = {
       {"interface/status/eth/phy/all",
        {{"type", "Interface::AllEthPhyIntfStatusDir"}, {"value", {{"intfStatus", phy}}}}},
       {"interface/status/eth/lag",
        {{"type", "Interface::EthLagIntfStatusDir"}, {"value", {{"intfStatus", lagStatus}}}}},
       {"lag/input/config/cli",
        {{"type", "Lag::Input::Config"}, {"value", {{"phyIntf", lagConfig}}}}},
       {"qos/hardware/status/global",
        {{"type", "Qos::HwStatus"}, {"value", hardwareJson(aggregateLag)}}},
       {"qos/hardware/config",
        {{"type", "Qos::HwConfig"}, {"value", {{"configVersionUpdateTime", 12.5}}}}},
       {"qos/input/config", {{"type", "Kiv::Dir"}, {"value", Json::object()}}},
       {"qos/input/config/cli", {{"type", "Qos::Input::Config"}, {"value", cli}}},
       {"qos/input/config/qosProfile",
        {{"type", "Qos::Input::Config"},
         {"value", {{"intfConfigPriority", 10}, {"intfConfig", profileIntfs}}}}}};
   aclJson(state, policyMaps, ports / 16);
   countersJson(state, policies, cli["policingConfig"]["intfPolicer"]);
   return state;
}

// The agent started on a whole switch as the platform starts it; the
// state is made before and is not part of start().
class WholeSwitch {
public:
   explicit WholeSwitch(int ports, bool aggregateLag = false, int groupPorts = defaultGroupPorts)
       : ports_(ports), aggregateLag_(aggregateLag), groupPorts_(groupPorts) {
      Kiv::EventLoop::instance().reset();
      Json const state = wholeSwitchJson(ports, aggregateLag, groupPorts);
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
   bool aggregateLag() const { return aggregateLag_; }
   int groupPorts() const { return groupPorts_; }
   // Profile groups: as many policer profiles, instances, priority-group
   // instances and packet-size adjustment profiles.
   int profileGroups() const { return (ports_ + groupPorts_ - 1) / groupPorts_; }
   // Interfaces with a status: the ports and the sub-interfaces.
   int intfs() const { return ports_ + ports_ / 4; }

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
   bool aggregateLag_;
   int groupPorts_;
};

inline std::string WholeSwitch::missing() const {
   auto const status = at<Qos::Status>("qos/status");
   auto const config = at<Qos::Config>("qos/config");
   auto const pfc = at<Pfc::Config>("dcb/pfc/config");
   auto const dscpMaps = at<QosLib::QosMapAssociationConfig>("qos/qosMapConfig/dscpToTcMap/intf");
   std::size_t const lags = std::size_t(ports_ / 8);
   std::size_t const subIntfs = std::size_t(ports_ / 4);
   if (!status || status->intfStatusSize() != std::size_t(ports_) + subIntfs)
      return "interface statuses";
   if (!config || config->intfConfigSize() != std::size_t(ports_ / 2) + lags + subIntfs)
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
   // Per member, a LAG's policer stands on each of its four members.
   std::size_t const inputs = std::size_t(ports_ / 2) + (aggregateLag_ ? lags : 4 * lags);
   if (!policing || policing->intfPolicerSize() != inputs ||
       policing->intfPolicerOutputSize() != subIntfs || policing->intfPolicerCpuSize() != 2 * lags)
      return "interface policers";
   std::size_t const groups = std::size_t(profileGroups());
   if (policing->profileSize() != groups + std::size_t((ports_ + 509) / 512) ||
       policing->priorityGroupInstanceSize() != groups)
      return "policer profiles";
   if (status->namedPolicerSize() != std::size_t(ports_ / 16)) return "named policers";
   if (!status->dscpRewriteEnabled() || status->watchdogTimeout() != 1.5) return "global settings";
   return {};
}

}  // namespace QosBench
