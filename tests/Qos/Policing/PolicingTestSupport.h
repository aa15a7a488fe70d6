#pragma once
// The interface-policing machines on entities of the test's own: the
// policing configuration, status and map, the request and response sets,
// the LAG input and the counter baseline, with an owner that answers from
// the LAG input. Writers of configuration entries commit them as their
// producer does (the data, then `uniqueId`), and requests read back as
// short texts ("update profile gold 11", "delete in Ethernet1:Port-Channel1
// 41 silver/shared", "update out :Port-Channel1 42 /shared").
#include <fmt/format.h>

#include <cstddef>
#include <initializer_list>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Qos/Policing/InterfacePolicingSm.h"
#include "Qos/Policing/PolicingOwner.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Runa/TaskScheduler.h"

namespace PolicingTest {

using Dir = InterfacePolicing::PolicerDir;
using Name = InterfacePolicing::PolicerName;
using Type = InterfacePolicing::PolicerType;
inline constexpr Dir in = Dir::policerDirInput_;
inline constexpr Dir out = Dir::policerDirOutput_;
inline constexpr Dir cpu = Dir::policerDirCpu_;

inline Qos::IntfPairKey portKey(char const* port) {
   return {Plexa::IntfId(port), Plexa::IntfId()};
}
inline Qos::IntfPairKey lagKey(char const* lag) {
   return {Plexa::IntfId(), Plexa::IntfId(lag)};
}
inline Qos::IntfPairKey memberKey(char const* member, char const* lag) {
   return {Plexa::IntfId(member), Plexa::IntfId(lag)};
}

inline char const* dirText(Dir dir) {
   return dir == in ? "in" : dir == out ? "out" : dir == cpu ? "cpu" : "?";
}

// A key as "member:lag", either half empty when absent.
inline std::string keyText(Qos::IntfPairKey const& key) {
   return key.memberIntf.stringValue() + ":" + key.lagIntf.stringValue();
}

// A record as "<update|delete> <kind> <names> <uniqueId>".
inline std::string requestText(InterfacePolicing::CodefRequestBase const& r) {
   std::string const event =
       r.eventType() == InterfacePolicing::ConfigEventType::eventUpdate_ ? "update" : "delete";
   std::string const id = fmt::format("{}", r.uniqueId().value());
   if (auto const* p = dynamic_cast<InterfacePolicing::CodefRequestProfile const*>(&r))
      return fmt::format("{} profile {} {}", event, p->profileName(), id);
   if (auto const* i = dynamic_cast<InterfacePolicing::CodefRequestPolicerInstance const*>(&r))
      return fmt::format("{} instance {} of {} {}", event, i->policerInstanceName(),
                         i->profileName(), id);
   if (auto const* g =
           dynamic_cast<InterfacePolicing::CodefRequestPriorityGroupInstance const*>(&r))
      return fmt::format("{} group {} {}", event, g->priorityGroupInstanceName(), id);
   auto const& f = dynamic_cast<InterfacePolicing::CodefRequestIntfPolicer const&>(r);
   return fmt::format("{} {} {} {} {}/{}", event, dirText(f.policerDir()), keyText(f.intfPairKey()),
                      id, f.dedicatedPolicerName(), f.groupPolicerName());
}

// The applied interface policers of a status, as "<dir> member:lag uniqueId".
inline std::set<std::string> appliedIntfPolicers(Qos::PolicingStatus const& status) {
   std::set<std::string> out;
   auto const add = [&](char const* dir) {
      return [&out, dir](Qos::IntfPairKey const& key, auto const& entry) {
         out.insert(fmt::format("{} {} {}", dir, keyText(key), entry->uniqueId().value()));
      };
   };
   status.intfPolicerForEach(add("in"));
   status.intfPolicerOutputForEach(add("out"));
   status.intfPolicerCpuForEach(add("cpu"));
   return out;
}

// The request task's trace read back: the levels a capture of it enables,
// and what its lines say of the requests. The machine and the task that the
// configuration state machine makes work on request and response sets of
// their own; their trace is how a test of the configuration state machine
// sees the requests.
inline constexpr char taskTraceLevels[] = "InterfacePolicingCodef/0,3,8";

// The interface-policer requests the task applied, oldest first, as
// "<update|delete> member:lag uniqueId dedicated/group".
inline std::vector<std::string> appliedIntfPolicerRequests(std::vector<std::string> const& texts) {
   static std::regex const head(
       R"(processIntfPolicerConfigBacklog \S+ Type: \S+ Event: event(\w+)_ uniqueId: (\S+))");
   static std::regex const names(
       R"(processIntfPolicerConfigBacklogMember intf: (.*), Lag intf: (.*), )"
       R"(Dedicated Policer: (.*), Group Policer: (.*))");
   std::vector<std::string> out;
   std::string event;
   std::string uniqueId;
   for (auto const& text : texts) {
      std::smatch m;
      if (std::regex_search(text, m, head)) {
         event = m[1] == "Update" ? "update" : "delete";
         uniqueId = m[2];
      } else if (std::regex_search(text, m, names)) {
         out.push_back(fmt::format("{} {}:{} {} {}/{}", event, m[1].str(), m[2].str(), uniqueId,
                                   m[3].str(), m[4].str()));
      }
   }
   return out;
}

// The requests in flight at the newest task, from its intake and its runs:
// taken in and not yet applied, or applied and not yet withdrawn by the
// machine (a withdrawal is taken in at once, as the response is written).
// A new task starts on sets of its own; switched on, a task takes in every
// request without a response that does not wait in its backlog already.
inline std::size_t requestsInFlight(std::vector<std::string> const& texts) {
   constexpr std::string_view task = "QosInterfacePolicingCodefSm::";
   constexpr std::string_view intake = "handleBacklogEnqueue";
   constexpr std::string_view applied = "processBacklogHelper";
   std::multiset<std::string> queued;
   std::multiset<std::string> answered;
   auto const take = [](std::multiset<std::string>& set, std::string const& record) {
      auto const it = set.find(record);
      if (it == set.end()) return false;
      set.erase(it);
      return true;
   };
   for (std::string_view text : texts) {
      if (!text.starts_with(task)) continue;
      text.remove_prefix(task.size());
      if (text == "handleInitialized") {
         queued.clear();
         answered.clear();
      } else if (text.starts_with(intake)) {
         std::string const record(text.substr(intake.size()));
         if (!take(answered, record)) queued.insert(record);
      } else if (text.starts_with(applied)) {
         std::string const record(text.substr(applied.size()));
         take(queued, record);
         answered.insert(record);
      }
   }
   return queued.size() + answered.size();
}

// The owner of the machine: the LAG membership of the LAG input, walked.
class FakePolicingOwner : public Qos::Agent::PolicingOwner {
public:
   FakePolicingOwner(Pelko::Ptr<Lag::Input::Config const> lagInput, Pelko::Ptr<Qos::Shadow> shadow)
       : shadow(std::move(shadow)), lagInput_(std::move(lagInput)) {}

   Plexa::IntfId getLagIntfId(Plexa::IntfId port) const override {
      auto const entry = lagInput_->phyIntf(port);
      return entry && entry->lag() ? entry->lag()->intfId() : Plexa::IntfId();
   }
   std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const override {
      std::vector<Plexa::IntfId> ports;
      lagInput_->phyIntfForEach([&](Plexa::IntfId const& port, auto const& entry) {
         if (entry->lag() && entry->lag()->intfId() == lag) ports.push_back(port);
      });
      return ports;
   }
   Pelko::Ptr<Qos::Shadow> counterShadow() const override { return shadow; }

   Pelko::Ptr<Qos::Shadow> shadow;

private:
   Pelko::Ptr<Lag::Input::Config const> lagInput_;
};

struct PolicingInputs {
   Pelko::Ptr<Qos::PolicingConfig> config = Qos::PolicingConfig::PolicingConfigIs("policingConfig");
   Pelko::Ptr<Qos::PolicingStatus> status = Qos::PolicingStatus::PolicingStatusIs("policingStatus");
   Pelko::Ptr<Qos::QosPolicingMap> map = Qos::QosPolicingMap::QosPolicingMapIs("qosPolicingMap");
   Pelko::Ptr<Lag::Input::Config> lagInput = Lag::Input::Config::ConfigIs("cli");
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefConfig> requests =
       InterfacePolicing::IntfPolicingCodefConfig::IntfPolicingCodefConfigIs("codefConfig");
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefStatus> responses =
       InterfacePolicing::IntfPolicingCodefStatus::IntfPolicingCodefStatusIs("codefStatus");
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   FakePolicingOwner owner{lagInput, Qos::Shadow::ShadowIs("shadow")};

   Pelko::Ptr<Qos::Agent::InterfacePolicingSm> machine(bool aggregateLag = false) {
      return Qos::Agent::InterfacePolicingSm::InterfacePolicingSmIs({.configSm = &owner,
                                                                     .config = config,
                                                                     .status = status,
                                                                     .codefConfig = requests,
                                                                     .codefStatus = responses,
                                                                     .qosPolicingMap = map,
                                                                     .aggregateLag = aggregateLag});
   }
   Pelko::Ptr<Qos::Agent::QosInterfacePolicingCodefSm> task(bool aggregateLag = false) {
      return Qos::Agent::QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSmIs(
          scheduler, 3, "Schedule the job to process Interface Policing commands",
          {.codefConfig = requests,
           .codefStatus = responses,
           .policerMap = map,
           .policingConfig = config,
           .policingStatus = status,
           .lagInputConfig = lagInput,
           .aggregateLag = aggregateLag,
           .owner = &owner});
   }

   // Configuration entries, committed.
   void profile(char const* name, double uniqueId, Pelko::U64 cir = 100) {
      auto const p = config->profileIs(Name(name));
      auto const values = p->profileConfigIs();
      values->cirIs(cir);
      values->bcIs(cir / 2);
      p->uniqueIdIs(uniqueId);
   }
   void instance(char const* name, char const* profileName, double uniqueId) {
      auto const i = config->policerInstanceIs(Name(name));
      i->profileNameIs(Name(profileName));
      i->uniqueIdIs(uniqueId);
   }
   void group(char const* name, std::initializer_list<std::pair<int, char const*>> profiles,
              double uniqueId) {
      auto const g = config->priorityGroupInstanceIs(Name(name));
      for (auto const& [priority, profileName] : profiles)
         g->profileIs(Qos::ProfilePriority(static_cast<Pelko::U8>(priority)), Name(profileName));
      g->uniqueIdIs(uniqueId);
   }
   static Pelko::Ptr<Qos::IntfPolicerInfoConfig> intfPolicerEntry(Qos::PolicingConfig& c, Dir dir,
                                                                  Qos::IntfPairKey const& key) {
      return dir == in    ? c.intfPolicerIs(key)
             : dir == out ? c.intfPolicerOutputIs(key)
                          : c.intfPolicerCpuIs(key);
   }
   void intfPolicer(Dir dir, Qos::IntfPairKey const& key, char const* dedicated, char const* shared,
                    double uniqueId) {
      auto const e = intfPolicerEntry(*config, dir, key);
      if (*dedicated) e->policerNameIs(Type::profilePolicer_, Name(dedicated));
      if (*shared) e->policerNameIs(Type::policerInstancePolicer_, Name(shared));
      e->uniqueIdIs(uniqueId);
   }
   void intfPolicerDel(Dir dir, Qos::IntfPairKey const& key) {
      if (dir == in) config->intfPolicerDel(key);
      if (dir == out) config->intfPolicerOutputDel(key);
      if (dir == cpu) config->intfPolicerCpuDel(key);
   }
   // An applied status entry, as an earlier run left it.
   void appliedIntfPolicer(Dir dir, Qos::IntfPairKey const& key, char const* dedicated,
                           double uniqueId) {
      auto const e = dir == in    ? status->intfPolicerIs(key)
                     : dir == out ? status->intfPolicerOutputIs(key)
                                  : status->intfPolicerCpuIs(key);
      if (*dedicated) e->policerNameIs(Type::profilePolicer_, Name(dedicated));
      e->uniqueIdIs(uniqueId);
   }
   // The port joins `lag` ("": it leaves the LAG it is in).
   void member(char const* port, char const* lag) {
      auto const entry = lagInput->phyIntfIs(Plexa::IntfId(port));
      if (*lag)
         entry->lagIs(Plexa::IntfId(lag));
      else
         entry->lagDel();
   }

   // The request set, oldest first.
   std::vector<std::string> pending() const {
      std::vector<std::string> out;
      requests->requestForEach(
          [&](InterfacePolicing::CodefRequestPtr const& r) { out.push_back(requestText(*r)); });
      return out;
   }
   // The request set, forgotten.
   std::vector<std::string> takePending() {
      auto texts = pending();
      requests->requestDelAll();
      return texts;
   }

   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }
};

}  // namespace PolicingTest
