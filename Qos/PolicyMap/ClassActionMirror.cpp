#include "Qos/PolicyMap/ClassActionMirror.h"

#include <map>
#include <optional>
#include <vector>

namespace Qos::Agent {

namespace {

template <class V, class Set>
void setIfChanged(V const& current, V const& wanted, Set&& set) {
   if (!(current == wanted)) set(wanted);
}

void mirrorAction(Qos::Action const& config, Qos::Action& status) {
   setIfChanged(status.value(), config.value(), [&](auto v) { status.valueIs(v); });
   auto const rate = config.rate();
   if (!rate) {
      if (status.rate()) status.rateDel();
      return;
   }
   auto statusRate = status.rate();
   if (!statusRate) statusRate = status.rateIs();
   setIfChanged(statusRate->rateUnit(), rate->rateUnit(),
                [&](auto v) { statusRate->rateUnitIs(v); });
   setIfChanged(statusRate->val(), rate->val(), [&](auto v) { statusRate->valIs(v); });
}

// One collection of actions, keyed by action type: entries the
// configuration lacks go, the others are made and filled.
template <class Config, class Status, class Is, class Del>
void mirrorActions(Config const& config, Status const& status, Is&& is, Del&& del) {
   std::vector<Qos::ActionType> gone;
   status.forEach([&](Qos::ActionType const& type, auto const&) {
      if (!config.contains(type)) gone.push_back(type);
   });
   for (auto type : gone) del(type);
   config.forEach(
       [&](Qos::ActionType const& type, auto const& action) { mirrorAction(*action, *is(type)); });
}

void mirrorPolicer(Qos::PolicerTypeConfig const& config, Qos::PolicerTypeConfig& status,
                   bool copyFlags) {
   auto& s = status;
   setIfChanged(s.policerName(), config.policerName(), [&](auto const& v) { s.policerNameIs(v); });
   setIfChanged(s.cir(), config.cir(), [&](auto v) { s.cirIs(v); });
   setIfChanged(s.cirUnit(), config.cirUnit(), [&](auto v) { s.cirUnitIs(v); });
   setIfChanged(s.bc(), config.bc(), [&](auto v) { s.bcIs(v); });
   setIfChanged(s.bcUnit(), config.bcUnit(), [&](auto v) { s.bcUnitIs(v); });
   setIfChanged(s.pir(), config.pir(), [&](auto v) { s.pirIs(v); });
   setIfChanged(s.pirUnit(), config.pirUnit(), [&](auto v) { s.pirUnitIs(v); });
   setIfChanged(s.be(), config.be(), [&](auto v) { s.beIs(v); });
   setIfChanged(s.beUnit(), config.beUnit(), [&](auto v) { s.beUnitIs(v); });
   if (copyFlags) {
      setIfChanged(s.colorAware(), config.colorAware(), [&](auto v) { s.colorAwareIs(v); });
      setIfChanged(s.couplingFlag(), config.couplingFlag(), [&](auto v) { s.couplingFlagIs(v); });
   }
   mirrorActions(
       config.greenActions(), s.greenActions(), [&](auto t) { return s.greenActionsIs(t); },
       [&](auto t) { s.greenActionsDel(t); });
   mirrorActions(
       config.yellowActions(), s.yellowActions(), [&](auto t) { return s.yellowActionsIs(t); },
       [&](auto t) { s.yellowActionsDel(t); });
   mirrorActions(
       config.redActions(), s.redActions(), [&](auto t) { return s.redActionsIs(t); },
       [&](auto t) { s.redActionsDel(t); });
}

void mirrorClass(Qos::ClassAction const& config, Qos::ClassAction& status, bool copyFlags) {
   setIfChanged(status.count(), config.count(), [&](auto v) { status.countIs(v); });
   mirrorActions(
       config.policyAction(), status.policyAction(),
       [&](auto t) { return status.policyActionIs(t); },
       [&](auto t) { status.policyActionDel(t); });
   // A policer of a type the class does not hold goes, whatever its type:
   // nothing else would take away one an earlier run left.
   std::vector<InterfacePolicing::PolicerType> gone;
   status.policer().forEach([&](InterfacePolicing::PolicerType const& type, auto const&) {
      if (!config.policer(type)) gone.push_back(type);
   });
   for (auto type : gone) status.policerDel(type);
   constexpr auto plain = InterfacePolicing::PolicerType::defaultPolicer_;
   auto const policer = config.policer(plain);
   if (!policer) return;
   auto statusPolicer = status.policer(plain);
   if (!statusPolicer) statusPolicer = status.policerIs(plain);
   mirrorPolicer(*policer, *statusPolicer, copyFlags);
}

std::optional<Pelko::U32> dropPrecedence(Qos::ClassAction const& action) {
   auto const a = action.policyAction(Qos::ActionType::actionSetDropPrecedence_);
   return a ? std::optional<Pelko::U32>(a->value()) : std::nullopt;
}

}  // namespace

bool mirrorClassAction(Qos::ClassAction const& config, Qos::ClassAction& status, bool copyFlags) {
   auto const dpBefore = dropPrecedence(status);
   mirrorClass(config, status, copyFlags);
   return dropPrecedence(status) != dpBefore;
}

void mirrorClassPriorities(Qos::PolicyMapConfig const* config, Qos::PolicyMapStatus& status) {
   // Wanted: priority to class-map name. Walking in ascending order, a
   // name seen again moves to the higher priority.
   std::map<Pelko::U32, Pelko::String> wanted;
   std::map<Pelko::String, Pelko::U32> byName;
   if (config) {
      config->classPrioForEach([&](Pelko::U32 const& p, auto const& entry) {
         Pelko::String const& name = entry->cmapName();
         if (!name.empty()) {
            if (auto it = byName.find(name); it != byName.end()) wanted.erase(it->second);
            byName[name] = p;
         }
         wanted[p] = name;
      });
   }
   std::vector<Pelko::U32> gone;
   status.classPrioForEach([&](Pelko::U32 const& p, auto const&) {
      if (!wanted.count(p)) gone.push_back(p);
   });
   for (auto p : gone) status.classPrioDel(p);
   for (auto const& [p, name] : wanted) {
      auto entry = status.classPrioIs(p);
      setIfChanged(entry->cmapName(), name, [&](auto const& v) { entry->cmapNameIs(v); });
   }

   gone.clear();
   status.coppStaticClassPrioForEach([&](Pelko::U32 const& p, auto const&) {
      if (!config || !config->coppStaticClassPrio(p)) gone.push_back(p);
   });
   for (auto p : gone) status.coppStaticClassPrioDel(p);
   if (!config) return;
   config->coppStaticClassPrioForEach([&](Pelko::U32 const& p, auto const& entry) {
      auto s = status.coppStaticClassPrioIs(p);
      setIfChanged(s->cmapName(), entry->cmapName(), [&](auto const& v) { s->cmapNameIs(v); });
   });
}

}  // namespace Qos::Agent
