#pragma once
// The service-policy machines driven through the configuration state
// machine: the tests write the service-policy configuration, the LAG
// membership and the policy-map statuses the policy-map machines would
// publish, and read the service-policy statuses. A test that asks the
// machines themselves makes the service policies alone on the same
// entities.
#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Qos/Counters/PolicyMapCounters.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/Qos/ClassMap/ServicePoliciesAlone.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace SpStatusTest {

using Qos::Agent::ServicePolicyConfigSm;
using Strings = std::vector<std::string>;
using StringSet = std::set<std::string>;

inline Qos::ServicePolicyKey spKey(int type, int dir, std::string const& pmap) {
   return {static_cast<Qos::MapType>(type), static_cast<Qos::Direction>(dir), pmap};
}

// Writes down every clear the machines ask of the counter poller; the
// agent reaches it through `handle` while it is bound there.
class FakeCounterPoll : public Qos::Agent::PolicyMapCounters {
public:
   FakeCounterPoll() { handle.is(this); }
   void clearCounters(Qos::MapType type, Pelko::String const& pmapName) override {
      clears.push_back(fmt::format("{}:{}", static_cast<int>(type), pmapName));
   }
   void updateHwShadow(Qos::MapType, Pelko::String const&) override {}
   Strings clears;
   Qos::Agent::PolicyMapCountersHandle handle;
};

class FakeAclVersions : public Qos::Agent::ClassMapAclVersions {
public:
   std::optional<Pelko::U64> aclCurrVersion(Qos::MapType,
                                            Pelko::String const& cmap) const override {
      auto const it = versions.find(cmap);
      if (it == versions.end()) return std::nullopt;
      return it->second;
   }
   std::map<std::string, Pelko::U64> versions;
};

class Fixture : public ConfigSmTest::Fixture {
protected:
   ~Fixture() override { alone.reset(); }
   static Kiv::EventLoop& loop() { return Kiv::EventLoop::instance(); }

   // The machine made with `poller` as the agent's counter poller.
   void buildWith(FakeCounterPoll& poller) {
      auto in = inputs();
      in.policyMapCounters = &poller.handle;
      sm = Qos::Agent::configSmFactory(in);
      run();
   }
   // The service policies alone on the entities as they stand, switched on.
   Qos::Agent::ServicePolicies& buildAlone(FakeCounterPoll* poller = nullptr) {
      alone.reset();
      auto in = inputs();
      if (poller) in.policyMapCounters = &poller->handle;
      alone.emplace(in);
      return alone->services();
   }

   // The service policy of `key` attached to `intfs`.
   Pelko::Ptr<Qos::ServicePolicyConfig> attach(Qos::ServicePolicyKey const& key,
                                               Strings const& intfs) {
      auto sp = config->servicePolicyConfigIs(key);
      for (auto const& i : intfs) sp->intfIdsIs(Plexa::IntfId(i), true);
      return sp;
   }
   void detach(Qos::ServicePolicyKey const& key, std::string const& intf) {
      config->servicePolicyConfig(key)->intfIdsDel(Plexa::IntfId(intf));
   }
   // A configured policy-map with the status its machine keeps, and one
   // class counter that holds per-interface counters named `counterNames`.
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatusIs(int type, std::string const& name,
                                                 Strings const& counterNames = {}) {
      auto const mapType = static_cast<Qos::MapType>(type);
      qosAclConfig->pmapTypeIs(mapType)->pmapIs(name, mapType);
      run();
      auto pmap = status->pmapTypeIs(mapType)->pmapIs(name);
      auto counter = pmap->cmapCountersIs(Qos::CounterKey{"c1", Qos::Direction::directionInput_});
      for (auto const& n : counterNames) {
         counter->counterIntfStatusIs(n);
         counter->policerStatusIs(n);
      }
      return pmap;
   }
   // The names of the per-interface counters left in the policy-map's class.
   StringSet counterNames(int type, std::string const& name) const {
      StringSet out;
      auto const typeStatus = status->pmapType(static_cast<Qos::MapType>(type));
      auto const pmap = typeStatus ? typeStatus->pmap(name) : nullptr;
      if (!pmap) return out;
      pmap->cmapCountersForEach([&](Qos::CounterKey const&, auto const& c) {
         c->counterIntfStatusForEach([&](Pelko::String const& n, auto const&) { out.insert(n); });
      });
      return out;
   }
   // A new version of the policy-map's configuration, which its machine
   // commits: the service policies of the policy-map are asked while the
   // status's cfgChange is set.
   void commitPmap(int type, std::string const& name) {
      auto const mapType = static_cast<Qos::MapType>(type);
      auto pmap = qosAclConfig->pmapTypeIs(mapType)->pmapIs(name, mapType);
      pmap->versionIs(pmap->version() + 1);
      run();
   }
   // The pairs of a service policy's status ("member" or "member:lag");
   // nullopt without status.
   std::optional<StringSet> pairs(Qos::ServicePolicyKey const& key) const {
      auto const st = status->servicePolicyStatus(key);
      if (!st) return std::nullopt;
      StringSet out;
      st->intfIdsForEach([&](Qos::IntfPairKey const& p, bool) {
         out.insert(p.lagIntf.empty() ? p.memberIntf.stringValue()
                                      : p.memberIntf.stringValue() + ":" + p.lagIntf.stringValue());
      });
      return out;
   }
   // Every status with its pairs, and the yellow listing.
   std::map<std::string, std::string> snapshot() const {
      std::map<std::string, std::string> out;
      status->servicePolicyStatusForEach([&](Qos::ServicePolicyKey const& k, auto const&) {
         out[Kiv::keyToText(k)] = fmt::format("{}", fmt::join(*pairs(k), " "));
      });
      status->servicePolicyDP1StatusForEach(
          [&](Qos::ServicePolicyKey const& k) { out["yellow " + Kiv::keyToText(k)] = ""; });
      return out;
   }
   // A machine of the service policies made alone.
   Pelko::Ptr<ServicePolicyConfigSm> machine(Qos::ServicePolicyKey const& key) const {
      return alone->machine(key);
   }
   Pelko::U32 inputVersion(Qos::ServicePolicyKey const& key) const {
      return status->servicePolicyStatus(key)->inputVersion();
   }
   Pelko::U32 version(Qos::ServicePolicyKey const& key) const {
      return status->servicePolicyStatus(key)->version();
   }

   std::optional<ServicePoliciesAlone> alone;
};

}  // namespace SpStatusTest
