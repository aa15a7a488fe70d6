/*
 * Turns each event in a class's config tree into the trace lines of the handlers that take the
 * change, and passes changes of a policer's identity on to the shared policers. An event arrives
 * with the path from the class down to the changed entity; the path is reduced to a place in the
 * class, and the deepest part of that place picks the lines. Start-up replay and class deletion
 * have no event and walk a class action directly. Handler names are text to be written here, not
 * functions to be called, so the order of the lines is itself the result.
 */
#include "Qos/PolicyMap/PolicyMapClassHooks.h"

#include <optional>
#include <string_view>

#include "Qos/PolicyMap/PolicyMapSharedPolicers.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"

namespace Qos::Agent {

namespace {

using PolicerType = InterfacePolicing::PolicerType;
using Colour = Qos::PolicerActionColour;
using Attr = Qos::PolicerTypeConfig::Attr;

// Only policers of this type get lines for their attributes and colour actions; policers of other
// types still reach the shared policers.
constexpr PolicerType plain = PolicerType::defaultPolicer_;

// The argument lists of the handlers' signatures.
constexpr std::string_view classArgs = "Pelko::String const&, bool";
constexpr std::string_view policyArgs = "Pelko::String const&, Qos::ActionType, bool";
constexpr std::string_view policerArgs =
    "Pelko::String const&, bool, InterfacePolicing::PolicerType";
constexpr std::string_view colourArgs =
    "Pelko::String const&, Qos::ActionType, Qos::PolicerActionColour, bool, "
    "InterfacePolicing::PolicerType";

// The ten attribute handlers of a plain policer, in the order a policer
// bound anew runs them.
struct PolicerHandler {
   Pelko::FieldId attr;
   char const* name;
};

// replayOrder holds indexes into this table, so moving a row changes both orders. Indexes 0, 4, 1,
// 5 give cir, cirUnit, bc, bcUnit: the replay puts each unit right after its value, while a
// rebound policer runs the four values first.
constexpr PolicerHandler bindOrder[] = {
    {Attr::cir, "handlePolicerCir"},         {Attr::bc, "handlePolicerBc"},
    {Attr::pir, "handlePolicerPir"},         {Attr::be, "handlePolicerBe"},
    {Attr::cirUnit, "handlePolicerCirUnit"}, {Attr::bcUnit, "handlePolicerBcUnit"},
    {Attr::pirUnit, "handlePolicerPirUnit"}, {Attr::beUnit, "handlePolicerBeUnit"},
    {Attr::colorAware, "handleColorAware"},  {Attr::couplingFlag, "handleCouplingFlag"},
};
// The same handlers in the order of the start-up replay.
constexpr int replayOrder[] = {0, 4, 1, 5, 2, 6, 3, 7, 8, 9};

// Returns null for an attribute outside the table, such as the colour collections, which
// policerEventReached then handles itself.
PolicerHandler const* policerHandler(Pelko::FieldId attr) {
   for (auto const& h : bindOrder)
      if (h.attr == attr) return &h;
   return nullptr;
}

// Where in a class an event landed: the class, and below it a policy
// action, a policer, a colour action of the policer, and a rate.
struct ClassPlace {
   Pelko::String cmapName;
   bool isClassDefault = false;
   std::optional<Qos::ActionType> policyAction;
   // Borrowed from the entity on the path, so a place must not outlive the path it was made from.
   Qos::PolicerTypeConfig const* policer = nullptr;
   std::optional<Colour> colour;
   // Has a meaning only when colour is set.
   Qos::ActionType colourAction{};
   bool rate = false;
};

// The match is by address, because the same action type may stand under several colours. Whatever
// is found under neither green nor yellow counts as red, without a lookup there.
Colour colourOf(Qos::PolicerConfig const& p, Qos::Action const& a) {
   if (p.greenActions(a.actionType()).ptr() == &a) return Colour::green_;
   if (p.yellowActions(a.actionType()).ptr() == &a) return Colour::yellow_;
   return Colour::red_;
}

// Walks from index 1, since index 0 is the class action given as top. A path of class action,
// policer, action, rate sets policer, colour, colourAction and rate; a path of class action,
// action, rate sets policyAction and rate and leaves colour empty.
ClassPlace placeOf(ConfigTreePath const& path, Qos::ClassAction const& top, bool isClassDefault) {
   ClassPlace place;
   place.cmapName = top.actionName();
   place.isClassDefault = isClassDefault;
   for (std::size_t i = 1; i < path.size(); ++i) {
      // A reactor whose entity is gone gives null here, which fails every cast below and is
      // skipped.
      Kiv::Entity const* e = path[i]->notifier().ptr();
      if (auto const* p = dynamic_cast<Qos::PolicerTypeConfig const*>(e)) {
         place.policer = p;
      } else if (auto const* a = dynamic_cast<Qos::Action const*>(e)) {
         // Policy actions and colour actions share one type, so the walk tells them apart by
         // whether a policer came before them on the path.
         if (place.policer) {
            place.colour = colourOf(*place.policer, *a);
            place.colourAction = a->actionType();
         } else {
            place.policyAction = a->actionType();
         }
      } else if (dynamic_cast<Qos::ActionRate const*>(e)) {
         place.rate = true;
      }
   }
   return place;
}

// Visits green, then yellow, then red; an action type present under two colours is visited once
// for each.
template <class Fn>
void colourEach(Qos::PolicerConfig const& p, Fn&& fn) {
   p.greenActions().forEach([&](Qos::ActionType const& t, auto const&) { fn(t, Colour::green_); });
   p.yellowActions().forEach(
       [&](Qos::ActionType const& t, auto const&) { fn(t, Colour::yellow_); });
   p.redActions().forEach([&](Qos::ActionType const& t, auto const&) { fn(t, Colour::red_); });
}

}  // namespace

// The top of the path is either a class priority, which is dealt with at once, or a class action;
// anything else is ignored. Below a class action the tests run from the deepest place upwards:
// rate, colour action, policer, policy action, then the class itself.
void PolicyMapClassHooks::eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) {
   if (zombie() || path.empty()) return;
   Kiv::Entity const* top = path.front()->notifier().ptr();
   if (auto const* prio = dynamic_cast<Qos::ClassPriority const*>(top)) {
      // A new priority follower writes nothing. A rebound one and a changed cmapName write one
      // line; changes of other attributes are dropped.
      if (event.kind == ConfigTreeEvent::made) return;
      if (event.kind == ConfigTreeEvent::attribute &&
          event.attr != Qos::ClassPriority::Attr::cmapName)
         return;
      // Compared by address, so an ordinary class priority with the same number as a control-plane
      // one is not mistaken for it.
      bool const copp =
          pmapConfig() && pmapConfig()->coppStaticClassPrio(prio->priority()).ptr() == prio;
      if (copp)
         traceMachineEntry(*this, "handleCoppStaticClassPrioCmapName", "unsigned int",
                           "handleCoppStaticClassPrioCmapName ( {} )", prio->priority());
      else
         traceMachineEntry(*this, "handleClassPrioCmapName", "unsigned int",
                           "handleClassPrioCmapName ( {} )", prio->priority());
      return;
   }
   auto const* action = dynamic_cast<Qos::ClassAction const*>(top);
   if (!action) return;
   // The class-default action is known by being the very entity the config holds, not by its name;
   // with no config the answer is false.
   bool const isClassDefault = pmapConfig() && pmapConfig()->classActionDefault().ptr() == action;
   ClassPlace const place = placeOf(path, *action, isClassDefault);
   // Must come before the colour and policy-action tests, because a rate's path sets one of those
   // as well.
   if (place.rate) {
      // A rate reactor bound anew runs its unit and value hooks.
      int const times = event.kind == ConfigTreeEvent::attribute ? 1 : 2;
      // A changed attribute writes one line; a made or rebound rate writes the same line twice.
      for (int i = 0; i < times; ++i) {
         // Without a colour, policyAction is dereferenced, so a rate has to lie below an action on
         // the path.
         if (place.colour)
            tracePolicerActionEntry("handlePolicerActionRate", place.cmapName, place.colourAction,
                                    *place.colour, isClassDefault, place.policer->policerType());
         else
            tracePolicyActionEntry("handlePolicyActionRate", place.cmapName, *place.policyAction,
                                   isClassDefault);
      }
      return;
   }
   // A made colour action writes nothing, a rebound one writes its value line and then its rate
   // line, and an attribute change writes only the line of that attribute.
   if (place.colour) {
      auto const kind = event.kind;
      auto const type = place.policer->policerType();
      if (kind == ConfigTreeEvent::rebound ||
          (kind == ConfigTreeEvent::attribute && event.attr == Qos::Action::Attr::value))
         tracePolicerActionEntry("handlePolicerActionVal", place.cmapName, place.colourAction,
                                 *place.colour, isClassDefault, type);
      if (kind == ConfigTreeEvent::rebound ||
          (kind == ConfigTreeEvent::attribute && event.attr == Qos::Action::Attr::rate))
         tracePolicerActionEntry("handlePolicerActionRate", place.cmapName, place.colourAction,
                                 *place.colour, isClassDefault, type);
      return;
   }
   // The policer itself changed, since a change in one of its colour actions or their rates has
   // returned above.
   if (place.policer) {
      policerEventReached(place.cmapName, isClassDefault, *place.policer, event);
      return;
   }
   // Follows the same pattern as a colour action: value before rate on a rebind, nothing when
   // made.
   if (place.policyAction) {
      auto const kind = event.kind;
      if (kind == ConfigTreeEvent::rebound ||
          (kind == ConfigTreeEvent::attribute && event.attr == Qos::Action::Attr::value))
         tracePolicyActionEntry("handlePolicyActionValue", place.cmapName, *place.policyAction,
                                isClassDefault);
      if (kind == ConfigTreeEvent::rebound ||
          (kind == ConfigTreeEvent::attribute && event.attr == Qos::Action::Attr::rate))
         tracePolicyActionEntry("handlePolicyActionRate", place.cmapName, *place.policyAction,
                                isClassDefault);
      return;
   }
   // Nothing below the class was on the path, so the event belongs to the class action's own
   // attributes.
   classEventReached(place.cmapName, isClassDefault, event);
}

void PolicyMapClassHooks::classEventReached(Pelko::String const& cmapName, bool isClassDefault,
                                            ConfigTreeEvent const& event) {
   using A = Qos::ClassAction::Attr;
   switch (event.kind) {
      case ConfigTreeEvent::made:
         // A class action's follower is made silently; the class-default
         // action's is bound, which copies its count.
         if (isClassDefault) traceCountEntry(cmapName, true);
         return;
      case ConfigTreeEvent::rebound:
         traceCountEntry(cmapName, isClassDefault);
         return;
      // Only attribute changes go on to the tests below; the other two kinds have returned.
      case ConfigTreeEvent::attribute:
         break;
   }
   // The event's key names the action type whose entry in the collection was written.
   if (event.attr == A::policyAction) {
      tracePolicyActionEntry("handlePolicyAction", cmapName, event.keyAs<Qos::ActionType>(),
                             isClassDefault);
   } else if (event.attr == A::policer) {
      auto const type = event.keyAs<PolicerType>();
      // Runs for every policer type and ahead of the handlePolicer line. The replay has these two
      // the other way round, so anything traced by the shared policers changes sides.
      policers_.handlePolicingPolicers(sharedCmapName(cmapName, isClassDefault), isClassDefault,
                                       type);
      if (type == plain)
         traceMachineEntry(*this, "handlePolicer", policerArgs, "handlePolicer( {}, {}, {} )",
                           cmapName, isClassDefault, type);
   } else if (event.attr == A::count) {
      traceCountEntry(cmapName, isClassDefault);
   }
}

void PolicyMapClassHooks::policerEventReached(Pelko::String const& cmapName, bool isClassDefault,
                                              Qos::PolicerTypeConfig const& policer,
                                              ConfigTreeEvent const& event) {
   auto const type = policer.policerType();
   // A new policer follower writes nothing here; the write to the class's policer collection is
   // handled in classEventReached.
   if (event.kind == ConfigTreeEvent::made) return;
   // A rebound plain policer writes its ten attribute lines in table order before its shared
   // policer is handled; other types go straight to the shared policer.
   if (event.kind == ConfigTreeEvent::rebound) {
      if (type == plain)
         for (auto const& h : bindOrder)
            traceMachineEntry(*this, h.name, policerArgs, "{}( {}, {}, {} )", h.name, cmapName,
                              isClassDefault, type);
      policers_.handlePolicingPolicers(sharedCmapName(cmapName, isClassDefault), isClassDefault,
                                       type);
      return;
   }
   // Tested before the type check below, so that policers of every type reach the shared policers
   // when this attribute changes.
   if (event.attr == Attr::policerTypeInfo) {
      policers_.handlePolicingPolicers(sharedCmapName(cmapName, isClassDefault), isClassDefault,
                                       type);
      return;
   }
   // From here on only the plain policer's attributes matter.
   if (type != plain) return;
   if (PolicerHandler const* h = policerHandler(event.attr)) {
      traceMachineEntry(*this, h->name, policerArgs, "{}( {}, {}, {} )", h->name, cmapName,
                        isClassDefault, type);
      return;
   }
   // Stays empty for an attribute that is neither in the table nor a colour collection, and then
   // no line is written.
   std::optional<Colour> colour;
   if (event.attr == Attr::greenActions) colour = Colour::green_;
   if (event.attr == Attr::yellowActions) colour = Colour::yellow_;
   if (event.attr == Attr::redActions) colour = Colour::red_;
   if (colour)
      tracePolicerActionEntry("handlePolicerAction", cmapName, event.keyAs<Qos::ActionType>(),
                              *colour, isClassDefault, type);
}

// The start-up replay of one configured class, in the replay's order: the
// policy actions, the count, then every policer with its colour actions.
void PolicyMapClassHooks::replayClassEntries(Qos::ClassAction const& config, bool isClassDefault) {
   Pelko::String const& name = config.actionName();
   // Each action writes its rate line before its value line here, the reverse of a rebound action
   // in eventReached.
   config.policyAction().forEach([&](Qos::ActionType const& t, auto const&) {
      tracePolicyActionEntry("handlePolicyAction", name, t, isClassDefault);
      tracePolicyActionEntry("handlePolicyActionRate", name, t, isClassDefault);
      tracePolicyActionEntry("handlePolicyActionValue", name, t, isClassDefault);
   });
   traceCountEntry(name, isClassDefault);
   config.policer().forEach([&](PolicerType const& type, auto const& p) {
      if (type == plain)
         traceMachineEntry(*this, "handlePolicer", policerArgs, "handlePolicer( {}, {}, {} )", name,
                           isClassDefault, type);
      policers_.handlePolicingPolicers(sharedCmapName(name, isClassDefault), isClassDefault, type);
      // Leaves only this policer's turn in the loop; the remaining policers are still visited.
      if (type != plain) return;
      for (int i : replayOrder)
         traceMachineEntry(*this, bindOrder[i].name, policerArgs, "{}( {}, {}, {} )",
                           bindOrder[i].name, name, isClassDefault, type);
      // Each colour action writes all three of its lines before the next begins, with the green
      // ones first.
      colourEach(*p, [&](Qos::ActionType t, Colour c) {
         for (char const* h :
              {"handlePolicerAction", "handlePolicerActionVal", "handlePolicerActionRate"})
            tracePolicerActionEntry(h, name, t, c, isClassDefault, type);
      });
   });
}

// What the removal of a status class runs: one deletion per policy action,
// and one per colour action of its plain policer.
void PolicyMapClassHooks::traceClassDeletion(Qos::ClassAction const& status, bool isClassDefault) {
   // The name and the actions are read from the status class, so the lines cover what had been
   // mirrored and not what the config now holds.
   Pelko::String const& name = status.actionName();
   status.policyAction().forEach([&](Qos::ActionType const& t, auto const&) {
      tracePolicyActionEntry("handlePolicyActionDeletion", name, t, isClassDefault);
   });
   // A class without a plain policer writes no colour deletions.
   if (auto const p = status.policer(plain))
      colourEach(*p, [&](Qos::ActionType t, Colour c) {
         tracePolicerActionEntry("handlePolicerActionDeletion", name, t, c, isClassDefault, plain);
      });
}

void PolicyMapClassHooks::tracePolicyActionEntry(char const* handler, Pelko::String const& cmapName,
                                                 Qos::ActionType type, bool isClassDefault) const {
   Trace::Facility& f = policyMapTracer();
   // Checked first so that nothing is formatted while level 8 is off.
   if (!f.enabled(8)) return;
   f.trace(8, "{}{}( {}, {}, {} )", prefix(), handler, cmapName, type, isClassDefault);
   // The trace line carries the argument values, while the record carries the handler's signature,
   // built from the same name and a fixed argument list that must fit that handler.
   f.record(8, "void Qos::Agent::PolicyMapConfigSm::{}({})", handler, policyArgs);
}

void PolicyMapClassHooks::tracePolicerActionEntry(char const* handler,
                                                  Pelko::String const& cmapName,
                                                  Qos::ActionType type, Colour colour,
                                                  bool isClassDefault,
                                                  PolicerType policerType) const {
   // Colour actions of the other policer types reach no handler.
   if (policerType != plain) return;
   // The type check stands ahead of this, so callers may pass any policer type without testing it
   // themselves.
   Trace::Facility& f = policyMapTracer();
   if (!f.enabled(8)) return;
   f.trace(8, "{}{}( {}, {}, {}, {}, {} )", prefix(), handler, cmapName, type, colour,
           isClassDefault, policerType);
   f.record(8, "void Qos::Agent::PolicyMapConfigSm::{}({})", handler, colourArgs);
}

void PolicyMapClassHooks::traceCountEntry(Pelko::String const& cmapName,
                                          bool isClassDefault) const {
   // Goes through the shared entry helper, since the count handler takes just the class name and
   // the class-default flag.
   traceMachineEntry(*this, "handleCountAction", classArgs, "handleCountAction( {}, {} )", cmapName,
                     isClassDefault);
}

// Only calls to the shared policers use this name. Trace lines keep the action's own name, so a
// class-default action named "x" is traced as "x" while its notifiees are looked after under the
// built-in one.
Pelko::String PolicyMapClassHooks::sharedCmapName(Pelko::String const& cmapName,
                                                  bool isClassDefault) {
   // The class-default's notifiees go under the built-in class name.
   return isClassDefault ? Pelko::String(BuiltInNames::classDefault) : cmapName;
}

}  // namespace Qos::Agent
