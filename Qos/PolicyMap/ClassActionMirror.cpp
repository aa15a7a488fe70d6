#include "Qos/PolicyMap/ClassActionMirror.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/Numbers.h"

namespace Qos::Agent {

namespace {

using PolicerType = InterfacePolicing::PolicerType;
using Colour = Qos::PolicerActionColour;

// What an action's value sets and the values that mean one: the value is a
// plain 32-bit number, so a DSCP of 99 would reach the hardware agents as
// it stands. Actions of the other kinds take any value.
struct ValueDomain {
   std::string_view what;
   Pelko::U32 max;
};

// The drop precedences a packet can carry (the model's type has room for
// one more).
constexpr Pelko::U32 dropPrecedenceMax = 2;

std::optional<ValueDomain> valueDomain(Qos::ActionType type) {
   switch (type) {
      case Qos::ActionType::actionSetCos_:
         return ValueDomain{"CoS", Qos::Cos::max};
      case Qos::ActionType::actionSetDscp_:
         return ValueDomain{"DSCP", Qos::Dscp::max};
      case Qos::ActionType::actionSetTc_:
         return ValueDomain{"traffic class", Qos::TrafficClass::max};
      case Qos::ActionType::actionSetExp_:
         return ValueDomain{"EXP", Qos::Exp::max};
      case Qos::ActionType::actionSetDropPrecedence_:
         return ValueDomain{"drop precedence", dropPrecedenceMax};
      default:
         return std::nullopt;
   }
}

// The class being mirrored, for the line of an action it skips: the
// handler that copies the value, with its arguments.
struct Site {
   PolicyMapConfigSm const& sm;
   Pelko::String const& cmapName;
   bool isClassDefault;
   std::optional<Colour> colour;  // set for a colour action of the plain policer

   // True when the value means something for its kind; otherwise the
   // action is reported and left out of the status, as if not configured.
   bool meaningful(Qos::ActionType type, Pelko::U32 value) const {
      auto const domain = valueDomain(type);
      if (!domain || value <= domain->max) return true;
      Trace::Facility& f = policyMapTracer();
      if (!f.enabled(0)) return false;
      if (colour)
         f.trace(0,
                 "{}handlePolicerActionVal( {}, {}, {}, {}, {} ): value {} is no {} (0 to {}); "
                 "not copied",
                 sm.prefix(), cmapName, type, *colour, isClassDefault, PolicerType::defaultPolicer_,
                 value, domain->what, domain->max);
      else
         f.trace(0,
                 "{}handlePolicyActionValue( {}, {}, {} ): value {} is no {} (0 to {}); not copied",
                 sm.prefix(), cmapName, type, isClassDefault, value, domain->what, domain->max);
      return false;
   }
};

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
// configuration lacks, or holds with a value of no meaning, go; the others
// are made and filled.
template <class Config, class Status, class Is, class Del>
void mirrorActions(Config const& config, Status const& status, Site const& site, Is&& is,
                   Del&& del) {
   std::vector<std::pair<Qos::ActionType, Pelko::Ptr<Qos::Action const>>> kept;
   config.forEach([&](Qos::ActionType const& type, auto const& action) {
      if (site.meaningful(type, action->value())) kept.emplace_back(type, action);
   });
   auto const isKept = [&](Qos::ActionType type) {
      return std::any_of(kept.begin(), kept.end(), [&](auto const& k) { return k.first == type; });
   };
   std::vector<Qos::ActionType> gone;
   status.forEach([&](Qos::ActionType const& type, auto const&) {
      if (!isKept(type)) gone.push_back(type);
   });
   for (auto type : gone) del(type);
   for (auto const& [type, action] : kept) mirrorAction(*action, *is(type));
}

void mirrorPolicer(Qos::PolicerTypeConfig const& config, Qos::PolicerTypeConfig& status,
                   bool copyFlags, Site site) {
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
   site.colour = Colour::green_;
   mirrorActions(
       config.greenActions(), s.greenActions(), site, [&](auto t) { return s.greenActionsIs(t); },
       [&](auto t) { s.greenActionsDel(t); });
   site.colour = Colour::yellow_;
   mirrorActions(
       config.yellowActions(), s.yellowActions(), site,
       [&](auto t) { return s.yellowActionsIs(t); }, [&](auto t) { s.yellowActionsDel(t); });
   site.colour = Colour::red_;
   mirrorActions(
       config.redActions(), s.redActions(), site, [&](auto t) { return s.redActionsIs(t); },
       [&](auto t) { s.redActionsDel(t); });
}

void mirrorClass(Qos::ClassAction const& config, Qos::ClassAction& status, bool copyFlags,
                 Site const& site) {
   setIfChanged(status.count(), config.count(), [&](auto v) { status.countIs(v); });
   mirrorActions(
       config.policyAction(), status.policyAction(), site,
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
   mirrorPolicer(*policer, *statusPolicer, copyFlags, site);
}

std::optional<Pelko::U32> dropPrecedence(Qos::ClassAction const& action) {
   auto const a = action.policyAction(Qos::ActionType::actionSetDropPrecedence_);
   return a ? std::optional<Pelko::U32>(a->value()) : std::nullopt;
}

}  // namespace

bool mirrorClassAction(Qos::ClassAction const& config, Qos::ClassAction& status, bool copyFlags,
                       PolicyMapConfigSm const& sm, bool isClassDefault) {
   auto const dpBefore = dropPrecedence(status);
   mirrorClass(config, status, copyFlags, {sm, config.actionName(), isClassDefault, std::nullopt});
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
