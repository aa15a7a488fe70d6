// The service-policy machines of the configuration state machine, the
// finders over all service policies and the start-up reconciliation of the
// statuses an earlier run left.
#include "Qos/ClassMap/ServicePolicies.h"

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "model/Qos/IntfClassification.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

namespace {

// Keeps one machine per service-policy configuration entry and answers which service policy lists
// or holds an interface. The finders take their answer from the index while it is followed;
// otherwise they walk the configuration or the status key by key and end at the first match.
// Start-up runs in a fixed order: index on, recorded pairs reconciled, machines made, input
// versions raised. The machines call back into the finders through their owner pointer, so the
// index has to be current before a machine acts.
constexpr ChildAttr servicePolicyConfigSmAttr{"servicePolicyConfigSm", "Qos::Agent::ConfigSm"};

// The status of a removed entry goes with the machine's preparation.
struct ServicePolicyRules : FollowRules {
   static constexpr ChildAttr attr = servicePolicyConfigSmAttr;
   static Pelko::Ptr<ServicePolicyConfigSm> make(
       Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry, ServicePolicies& owner) {
      // The machine takes the key from the entry itself and this collection as its owner, so its
      // questions come back to the finders below.
      return ServicePolicyConfigSm::ServicePolicyConfigSmIs(&owner, entry->key(), entry,
                                                            Kiv::activityManager().clock());
   }
   static void prepare(ServicePolicyConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

// One handler serves an entry that came, went or was replaced: the entry is looked up afresh, and
// a null result stands for a key that is no longer configured.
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
   // A machine already under the key matches only with the same owner and the same entry entity.
   // The clock is not compared, so a request that differs in the clock alone still counts as a
   // match.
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

void ServicePolicies::notificationActiveIs(bool on) {
   // The index is switched ahead of the machines in both directions. A repeat is skipped, as after
   // initServicePolicyCfg, which has already turned the index on by itself.
   if (on != index_.followed()) index_.followedIs(on);
   machines_.notificationActiveIs(on);
}

void ServicePolicies::servicePolicyConfigSmDelAll() {
   // The owner pointers are cleared before the collection lets go, so a machine that somebody
   // still references no longer reaches back into this object.
   machines_.forEach(
       [](Qos::ServicePolicyKey const&, ServicePolicyConfigSm& c) { c.configSmIs(nullptr); });
   machines_.delAll();
}

bool ServicePolicies::servicePolicyIntfIs(Qos::ServicePolicyKey const& key,
                                          Plexa::IntfId const& member, Plexa::IntfId const& lag,
                                          bool add) {
   // The local reference keeps the machine alive through the call, even if the change should lead
   // to its removal from the collection.
   Pelko::Ptr<ServicePolicyConfigSm> const sm = machines_.find(key);
   if (!sm) return false;
   add ? sm->addIntf(member, lag) : sm->delIntf(member, lag);
   return true;
}

namespace {

// The machines of a policy-map are looked up by key, one per direction;
// the directions' statuses are independent of each other.
template <class Fn>
void forEachMachineOf(ServicePolicies::Machines const& machines, Qos::MapType type,
                      Pelko::String const& pmapName, Fn&& fn) {
   // Input is served before output, and a direction without a machine is passed over silently.
   for (auto const direction : {Qos::Direction::directionInput_, Qos::Direction::directionOutput_})
      if (Pelko::Ptr<ServicePolicyConfigSm> const sm = machines.find({type, direction, pmapName}))
         fn(*sm);
}

}  // namespace

void ServicePolicies::updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) {
   forEachMachineOf(machines_, type, pmapName,
                    [](ServicePolicyConfigSm& sm) { sm.updateServicePolicyVersion(); });
}

void ServicePolicies::updateServicePolicyDP1Status(Qos::MapType type,
                                                   Pelko::String const& pmapName) {
   forEachMachineOf(machines_, type, pmapName,
                    [](ServicePolicyConfigSm& sm) { sm.updateServicePolicyDP1Status(false); });
}

ServicePolicyFound ServicePolicies::findIntfServicePolicy(Plexa::IntfId const& intf,
                                                          Qos::MapType type,
                                                          Qos::Direction direction) const {
   TRACE_AT(spTracer(), 8, "ConfigSm::findIntfServicePolicy ( {}, {}, {} )", intf, toString(type),
            toString(direction));
   // With the index followed no entry is visited here; the walk below is the fallback and gives
   // the first listing in the configuration's key order.
   if (index_.followed()) {
      auto const key = index_.firstListing(type, direction, intf);
      return key ? ServicePolicyFound{true, *key} : ServicePolicyFound{};
   }
   if (!in_.config) return {};
   for (auto k = in_.config->servicePolicyConfigFirstKey(); k;
        k = in_.config->servicePolicyConfigNextKey(*k)) {
      // Counted before the type and direction test, so the work count includes the entries that
      // are looked at and rejected.
      ServicePolicyIndex::visits().add();
      if (k->type != type || k->direction != direction) continue;
      if (in_.config->servicePolicyConfig(*k)->intfIds(intf)) return {true, *k};
   }
   return {};
}

namespace {

// True for a sub-interface of the LAG but not for the LAG itself, so callers test the LAG
// separately. For LAG 10, sub-interface 10.5 matches, while 10 and 20.5 do not. The parent is only
// asked for once the id is known to be a sub-interface.
bool isLagSubIntfOf(Plexa::IntfId const& intf, Plexa::IntfId const& lag) {
   return Plexa::SubIntfId::isSubIntfId(intf) && Qos::isLagPort(intf) &&
          Plexa::SubIntfId::parentIntfId(intf) == lag;
}

}  // namespace

// Tells whether a configured policy of this type and direction has the member in its status,
// either under the LAG or under one of the LAG's sub-interfaces. For member 1 and LAG 10 that
// means the pair (1, 10), or (1, 10.5) where the policy lists 10.5.
bool ServicePolicies::lagStatusHolds(Plexa::IntfId const& member, Plexa::IntfId const& lag,
                                     Qos::MapType type, Qos::Direction direction) const {
   if (!in_.config || !in_.status) return false;
   if (index_.followed()) {
      // A status counts for the policy whose configuration entry stands.
      bool held = false;
      index_.forEachHolding(type, direction, Qos::IntfPairKey(member, lag),
                            [&](Qos::ServicePolicyKey const& key) {
                               // The visit goes on after a hit, so the result is latched: a later
                               // key without a configuration entry must not reset it.
                               held = held || in_.config->servicePolicyConfig(key);
                            });
      if (held) return true;
      // The second stage covers pairs recorded under a sub-interface. The listings come for all
      // map types and directions, hence the filter, and the LAG itself is left out because the
      // first stage has settled that pair.
      forEachLagListing(lag, [&](Qos::ServicePolicyKey const& key, Plexa::IntfId const& listed) {
         if (held || key.type != type || key.direction != direction || !isLagSubIntfOf(listed, lag))
            return;
         auto const status = in_.status->servicePolicyStatus(key);
         // A plain assignment is enough, as the callback returns early once a holder has been
         // found.
         held = status && status->intfIds(Qos::IntfPairKey(member, listed));
      });
      return held;
   }
   // The walk is driven by the configuration rather than the status, so a status whose entry is
   // gone does not count, just as on the indexed path.
   for (auto k = in_.config->servicePolicyConfigFirstKey(); k;
        k = in_.config->servicePolicyConfigNextKey(*k)) {
      ServicePolicyIndex::visits().add();
      if (k->type != type || k->direction != direction) continue;
      auto const status = in_.status->servicePolicyStatus(*k);
      if (!status) continue;
      if (status->intfIds(Qos::IntfPairKey(member, lag))) return true;
      for (auto const& [intf, _] : in_.config->servicePolicyConfig(*k)->intfIds())
         if (isLagSubIntfOf(intf, lag) && status->intfIds(Qos::IntfPairKey(member, intf)))
            return true;
   }
   return false;
}

void ServicePolicies::forEachLagListing(
    Plexa::IntfId const& lag,
    FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const {
   if (index_.followed()) return index_.forEachLagListing(lag, fn);
   if (!in_.config) return;
   in_.config->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& key, auto const& sp) {
      sp->intfIdsForEach([&](Plexa::IntfId const& listed, bool) {
         ServicePolicyIndex::visits().add();
         if (!Qos::isLagPort(listed)) return;
         // A sub-interface is reduced to its parent for the comparison only. For LAG 10, listings
         // of 10 and of 10.5 both match, and the callback gets the interface as listed, not the
         // parent.
         Plexa::IntfId const owner = Plexa::SubIntfId::isSubIntfId(listed)
                                         ? Plexa::SubIntfId::parentIntfId(listed)
                                         : listed;
         if (owner == lag) fn(key, listed);
      });
   });
}

// Searches what the statuses record, not what is configured, and unlike lagStatusHolds does not
// ask for a configuration entry. The pair must match exactly: a status that holds the member under
// a sub-interface of the LAG is not found by asking for the LAG.
ServicePolicyFound ServicePolicies::findServicePolicyStatusWithIntf(
    Plexa::IntfId const& intf, Plexa::IntfId const& lag, Qos::MapType type,
    Qos::Direction direction) const {
   TRACE_AT(spTracer(), 8, "ConfigSm::findServicePolicyStatusWithIntf ( {}, {}, {}, {} )", intf,
            lag, toString(type), toString(direction));
   if (!in_.status) return {};
   Qos::IntfPairKey const pair(intf, lag);
   if (index_.followed()) {
      auto const key = index_.firstHolding(type, direction, pair);
      return key ? ServicePolicyFound{true, *key} : ServicePolicyFound{};
   }
   for (auto k = in_.status->servicePolicyStatusFirstKey(); k;
        k = in_.status->servicePolicyStatusNextKey(*k)) {
      ServicePolicyIndex::visits().add();
      if (k->type != type || k->direction != direction) continue;
      if (in_.status->servicePolicyStatus(*k)->intfIds(pair)) return {true, *k};
   }
   return {};
}

// Combines the index's rebuild count, the changes of this type and direction, and the LAG input's
// generation, so a change in any of the three gives a different stamp. If the index or the host
// does not keep track there is no stamp, because one without that part would miss changes.
std::optional<IntfWalkStamp> ServicePolicies::intfWalkStamp(Qos::MapType type,
                                                            Qos::Direction direction) const {
   if (!index_.followed()) return std::nullopt;
   auto const lagInput = host_.lagInputGeneration();
   if (!lagInput) return std::nullopt;
   return IntfWalkStamp{index_.rebuilds(), index_.groupChanges(type, direction), *lagInput};
}

void ServicePolicies::initServicePolicyCfg() {
   TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg");
   spTracer().record(8, "initServicePolicyCfg");
   // Followed before the first machine, which follows its entry after it.
   if (!index_.followed()) index_.followedIs(true);
   // Stale pairs go before any machine exists, so that the machines build on the pairs that still
   // stand.
   reconcileStatusIntfs();
   if (in_.config)
      in_.config->servicePolicyConfigForEach(
          [&](Qos::ServicePolicyKey const& key, auto const&) { handleServicePolicyConfig(key); });
   // A second pass, after all machines are made: a raise during a machine's own start-up would not
   // be committed by its timer, which handleInitialized leaves idle.
   machines_.forEach([&](Qos::ServicePolicyKey const& key, ServicePolicyConfigSm& sm) {
      if (!in_.status || !in_.status->servicePolicyStatus(key)) return;
      // The second check runs only if the first finds nothing, and the version rises by 1 even
      // when both classes and named policers changed.
      if (sm.pmapCmapCfgChange() || sm.pmapNamedPolicerCfgChange()) sm.incrementInputVersion(1);
   });
}

// Checks the member's LAG first, then whether any policy lists the interface, then whether it is
// this one. When the LAG has changed, the listing is not looked up and found stays as the caller
// passed it.
ServicePolicies::PairOutcome ServicePolicies::pairStands(Qos::ServicePolicyKey const& key,
                                                         Qos::IntfPairKey const& pair,
                                                         ServicePolicyFound& found) const {
   Plexa::IntfId const cur = getLagIntfId(pair.memberIntf);
   Plexa::IntfId cmp = pair.lagIntf;
   // The host answers with the LAG, while a pair may be recorded under its sub-interface, so the
   // parent is compared. A member recorded under 10.5 passes while its LAG is 10 and fails once it
   // is 20. A pair with an empty LAG passes only while the host also answers with an empty id.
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
      return PairOutcome::lagChanged;
   }
   // A pair without a LAG is looked up by its port, the others by the recorded interface. A
   // sub-interface is not reduced to its parent here, since the policy lists the sub-interface
   // itself.
   Plexa::IntfId const& configured = pair.lagIntf.empty() ? pair.memberIntf : pair.lagIntf;
   found = findIntfServicePolicy(configured, key.type, key.direction);
   if (!found) {
      TRACE_AT(spTracer(), 8,
               "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config doesnot exists, "
               "remove intf",
               key, pair);
      return PairOutcome::unlisted;
   }
   TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config exist",
            key, pair);
   // The finder gives one policy, the first that lists the interface. If that is another key than
   // the recorded one, the pair counts as moved.
   if (found.spKey == key) {
      TRACE_AT(spTracer(), 8,
               "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy config not changed - "
               "nothing to do ",
               key, pair);
      return PairOutcome::stands;
   }
   TRACE_AT(spTracer(), 8,
            "ConfigSm::initServicePolicyCfg ( {} {} ) - service-policy changed to {} remove intf "
            "{}",
            key, pair, found.spKey, pair);
   return PairOutcome::moved;
}

// A status left without pairs by a removal goes at once. One whose
// configuration is gone goes too, also when it had no pairs to remove, and
// a yellow listing without status is dropped: no machine would take either
// away.
void ServicePolicies::reconcileStatusIntfs() {
   if (!in_.status) return;
   in_.status->servicePolicyStatusForEach([&](Qos::ServicePolicyKey const& key, auto const& s) {
      // The pairs are copied first, because the loop deletes from the same collection that this
      // walk reads.
      std::vector<Qos::IntfPairKey> pairs;
      s->intfIdsForEach([&](Qos::IntfPairKey const& pair, bool) { pairs.push_back(pair); });
      for (auto const& pair : pairs) {
         ServicePolicyFound found;
         PairOutcome const outcome = pairStands(key, pair, found);
         if (outcome == PairOutcome::stands) continue;
         s->intfIdsDel(pair);
         // The trace notes name the policy that lists the interface now.
         std::string const after = outcome == PairOutcome::moved
                                       ? fmt::format(" after change to {}", found.spKey)
                                       : std::string();
         // The return leaves only this status's callback; the walk goes on with the next status.
         // The remaining pairs need no check, since none are left.
         if (s->intfIdsSize() == 0) {
            TRACE_AT(spTracer(), 8,
                     "ConfigSm::initServicePolicyCfg ( {} {} ) - remove service-policy status{}",
                     key, pair, after);
            in_.status->servicePolicyStatusDel(key);
            return;
         }
         if (outcome != PairOutcome::lagChanged)
            TRACE_AT(spTracer(), 8,
                     "ConfigSm::initServicePolicyCfg ( {} {} ) - contains {} intfs after removing "
                     "intf{}",
                     key, pair, s->intfIdsSize(), after);
      }
      // A pair that stands implies that the entry exists, because the finder has just named this
      // key. The test therefore catches the statuses that arrived without pairs.
      if (!in_.config || !in_.config->servicePolicyConfig(key)) {
         TRACE_AT(spTracer(), 8,
                  "ConfigSm::initServicePolicyCfg ( {} ) - remove service-policy status", key);
         in_.status->servicePolicyStatusDel(key);
      }
   });
   // Runs after the statuses are reconciled, so the yellow listing of a status removed above is
   // dropped as well. The keys are gathered first and deleted after the walk, which keeps the
   // walked collection unchanged.
   std::vector<Qos::ServicePolicyKey> unlisted;
   in_.status->servicePolicyDP1StatusForEach([&](Qos::ServicePolicyKey const& key) {
      if (!in_.status->servicePolicyStatus(key)) unlisted.push_back(key);
   });
   for (auto const& key : unlisted) in_.status->servicePolicyDP1StatusDel(key);
}

void ServicePolicies::resetNamedPolicerStatuses() {
   if (!in_.status || !in_.qosAclConfig) return;
   in_.status->namedPolicerForEach([&](Pelko::String const& name, auto const& policerStatus) {
      TRACE_AT(spTracer(), 8, "ConfigSm::initServicePolicyCfg resetting namedPolicerStatus name {}",
               name);
      // A named policer that is no longer configured keeps the unique id its status already has.
      if (auto const config = in_.qosAclConfig->namedPolicer(name))
         policerStatus->uniqueIdIs(config->uniqueId());
   });
}

}  // namespace Qos::Agent
