// The service-policy machines of the configuration state machine, the
// finders over all service policies and the start-up reconciliation of the
// statuses an earlier run left.
#include "Qos/ClassMap/ServicePolicies.h"

#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr servicePolicyConfigSmAttr{"servicePolicyConfigSm", "Qos::Agent::ConfigSm"};

// The status of a removed entry goes with the machine's preparation.
struct ServicePolicyRules : FollowRules {
   static constexpr ChildAttr attr = servicePolicyConfigSmAttr;
   static Pelko::Ptr<ServicePolicyConfigSm> make(
       Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry, ServicePolicies& owner) {
      return ServicePolicyConfigSm::ServicePolicyConfigSmIs(&owner, entry->key(), entry,
                                                            Kiv::activityManager().clock());
   }
   static void prepare(ServicePolicyConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

void ServicePolicies::handleServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   TRACE_AT(spTracer(), 8, "ConfigSm::handleServicePolicyConfig ( {} )", key);
   spTracer().record(8, "handleServicePolicyConfig {} {} {}", key.pmapName,
                     static_cast<int>(key.type), static_cast<int>(key.direction));
   auto const entry = in_.config ? in_.config->servicePolicyConfig(key) : nullptr;
   machines_.follow<ServicePolicyRules>(key, entry, *this);
}

Pelko::Ptr<ServicePolicyConfigSm> ServicePolicies::servicePolicyConfigSmIs(
    ServicePolicyOwner* configSm, Qos::ServicePolicyKey const& key,
    Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig,
    Pelko::Ptr<Kiv::Clock const> const& clock) {
   nonNullArg(servicePolicyConfig, servicePolicyConfigSmAttr);
   return machines_.is(
       key,
       [&](ServicePolicyConfigSm const& c) {
          return c.configSm() == configSm && c.servicePolicyConfig() == servicePolicyConfig;
       },
       [&] {
          return ServicePolicyConfigSm::ServicePolicyConfigSmIs(configSm, key, servicePolicyConfig,
                                                                clock);
       },
       servicePolicyConfigSmAttr);
}

void ServicePolicies::servicePolicyConfigSmDelAll() {
   machines_.forEach(
       [](Qos::ServicePolicyKey const&, ServicePolicyConfigSm& c) { c.configSmIs(nullptr); });
   machines_.delAll();
}

bool ServicePolicies::servicePolicyIntfIs(Qos::ServicePolicyKey const& key,
                                          Plexa::IntfId const& member, Plexa::IntfId const& lag,
                                          bool add) {
   Pelko::Ptr<ServicePolicyConfigSm> const sm = machines_.find(key);
   if (!sm) return false;
   add ? sm->addIntf(member, lag) : sm->delIntf(member, lag);
   return true;
}

void ServicePolicies::updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) {
   machines_.forEach([&](Qos::ServicePolicyKey const& key, ServicePolicyConfigSm& sm) {
      if (key.type == type && key.pmapName == pmapName) sm.updateServicePolicyVersion();
   });
}

ServicePolicyFound ServicePolicies::findIntfServicePolicy(Plexa::IntfId const& intf,
                                                          Qos::MapType type,
                                                          Qos::Direction direction) const {
   TRACE_AT(spTracer(), 8, "ConfigSm::findIntfServicePolicy ( {}, {}, {} )", intf, toString(type),
            toString(direction));
   if (!in_.config) return {};
   for (auto k = in_.config->servicePolicyConfigFirstKey(); k;
        k = in_.config->servicePolicyConfigNextKey(*k)) {
      if (k->type != type || k->direction != direction) continue;
      if (in_.config->servicePolicyConfig(*k)->intfIds(intf)) return {true, *k};
   }
   return {};
}

bool ServicePolicies::lagHasServicePolicy(Plexa::IntfId const& lag, Qos::MapType type,
                                          Qos::Direction direction) const {
   if (!in_.config) return false;
   for (auto k = in_.config->servicePolicyConfigFirstKey(); k;
        k = in_.config->servicePolicyConfigNextKey(*k)) {
      if (k->type != type || k->direction != direction) continue;
      auto const entry = in_.config->servicePolicyConfig(*k);
      if (entry->intfIds(lag)) return true;
      for (auto const& [intf, _] : entry->intfIds())
         if (Plexa::SubIntfId::isSubIntfId(intf) && Qos::isLagPort(intf) &&
             Plexa::SubIntfId::parentIntfId(intf) == lag)
            return true;
   }
   return false;
}

ServicePolicyFound ServicePolicies::findServicePolicyStatusWithIntf(
    Plexa::IntfId const& intf, Plexa::IntfId const& lag, Qos::MapType type,
    Qos::Direction direction) const {
   TRACE_AT(spTracer(), 8, "ConfigSm::findServicePolicyStatusWithIntf ( {}, {}, {}, {} )", intf,
            lag, toString(type), toString(direction));
   if (!in_.status) return {};
   Qos::IntfPairKey const pair(intf, lag);
   for (auto k = in_.status->servicePolicyStatusFirstKey(); k;
        k = in_.status->servicePolicyStatusNextKey(*k)) {
      if (k->type != type || k->direction != direction) continue;
      if (in_.status->servicePolicyStatus(*k)->intfIds(pair)) return {true, *k};
   }
   return {};
}

void ServicePolicies::initServicePolicyCfg() {
   TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg");
   spTracer().record(8, "initServicePolicyCfg");
   reconcileStatusIntfs();
   if (in_.config)
      in_.config->servicePolicyConfigForEach(
          [&](Qos::ServicePolicyKey const& key, auto const&) { handleServicePolicyConfig(key); });
   machines_.forEach([&](Qos::ServicePolicyKey const& key, ServicePolicyConfigSm& sm) {
      if (!in_.status || !in_.status->servicePolicyStatus(key)) return;
      if (sm.pmapCmapCfgChange() || sm.pmapNamedPolicerCfgChange()) sm.incrementInputVersion(1);
   });
}

bool ServicePolicies::pairStands(Qos::ServicePolicyKey const& key,
                                 Qos::IntfPairKey const& pair) const {
   Plexa::IntfId const cur = getLagIntfId(pair.memberIntf);
   Plexa::IntfId cmp = pair.lagIntf;
   if (Qos::isLagPort(cmp) && Plexa::SubIntfId::isSubIntfId(cmp)) {
      cmp = Plexa::SubIntfId::parentIntfId(cmp);
      TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg {} is sub-intf of {}", pair.lagIntf,
               cmp);
   }
   if (cur != cmp) {
      TRACE_AT(spTracer(), 8,
               "ConfigSm::initServicePolicyCfg ( {} {} ) - port-channel changed to {} remove "
               "intf {}",
               key, pair, cur, pair);
      return false;
   }
   Plexa::IntfId const& configured = pair.lagIntf.empty() ? pair.memberIntf : pair.lagIntf;
   auto const found = findIntfServicePolicy(configured, key.type, key.direction);
   if (!found) {
      TRACE_AT(spTracer(), 8,
               "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config doesnot exists, "
               "remove intf",
               key, pair);
      return false;
   }
   TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config exist",
            key, pair);
   if (found.spKey == key) {
      TRACE_AT(spTracer(), 8,
               "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config not changed - "
               "nothing to do ",
               key, pair);
      return true;
   }
   TRACE_AT(spTracer(), 8,
            "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy changed to {} remove intf "
            "{}",
            key, pair, found.spKey, pair);
   return false;
}

// A status whose configuration is gone goes too, also one without pairs;
// a yellow listing without status is dropped.
void ServicePolicies::reconcileStatusIntfs() {
   if (!in_.status) return;
   in_.status->servicePolicyStatusForEach([&](Qos::ServicePolicyKey const& key, auto const& s) {
      std::vector<Qos::IntfPairKey> stale;
      s->intfIdsForEach([&](Qos::IntfPairKey const& pair, bool) {
         if (!pairStands(key, pair)) stale.push_back(pair);
      });
      for (auto const& pair : stale) s->intfIdsDel(pair);
      bool const configured = in_.config && in_.config->servicePolicyConfig(key);
      if ((!stale.empty() || !configured) && s->intfIdsSize() == 0) {
         TRACE_AT(spTracer(), 8,
                  "ConfigSm::initServicePolicyCfg ( {} ) - remove service-policy "
                  "status",
                  key);
         in_.status->servicePolicyStatusDel(key);
      } else if (!stale.empty()) {
         TRACE_AT(spTracer(), 8,
                  "ConfigSm::initServicePolicyCfg ( {} ) - contains {} intfs after removing intf",
                  key, s->intfIdsSize());
      }
   });
   std::vector<Qos::ServicePolicyKey> unlisted;
   in_.status->servicePolicyDP1StatusForEach([&](Qos::ServicePolicyKey const& key) {
      if (!in_.status->servicePolicyStatus(key)) unlisted.push_back(key);
   });
   for (auto const& key : unlisted) in_.status->servicePolicyDP1StatusDel(key);
}

}  // namespace Qos::Agent
