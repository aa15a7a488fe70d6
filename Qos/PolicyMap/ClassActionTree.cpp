/*
 * Describes what hangs below a class action as a set of constant shapes, each wrapping a function
 * that hands an entity's children to the visit. Every child is passed with its own shape, which
 * leads the walk from class action to policers, on to actions and then to rates, where the leaf
 * shape ends it.
 */
#include "Qos/PolicyMap/ClassActionTree.h"

#include <fmt/core.h>

#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

namespace {

void leaf(Kiv::Entity const&, ConfigTreeVisit&) {}

constexpr ConfigTreeShape leafShape{&leaf};

void actionChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   // The cast is unchecked, so a shape must only be paired with entities of the type its function
   // expects.
   auto const& action = static_cast<Qos::Action const&>(e);
   if (auto rate = action.rate()) visit.child("rate", rate, leafShape);
}

constexpr ConfigTreeShape actionShape{&actionChildren};

// Keys are prefixed by their collection, so that the same action type in
// two collections stays apart.
template <class Coll>
void visitActions(char const* prefix, Coll const& coll, ConfigTreeVisit& visit) {
   coll.forEach([&](Qos::ActionType const& type, auto const& action) {
      // The enum is written as its number: type 2 gives "green2" in one collection and "red2" in
      // another.
      visit.child(fmt::format("{}{}", prefix, static_cast<unsigned>(type)), action, actionShape);
   });
}

void policerChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   auto const& policer = static_cast<Qos::PolicerTypeConfig const&>(e);
   visitActions("green", policer.greenActions(), visit);
   visitActions("yellow", policer.yellowActions(), visit);
   visitActions("red", policer.redActions(), visit);
}

constexpr ConfigTreeShape policerShape{&policerChildren};

void classActionChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   auto const& classAction = static_cast<Qos::ClassAction const&>(e);
   visitActions("action", classAction.policyAction(), visit);
   // Policers of every type are visited, not only the plain one.
   classAction.policer().forEach([&](InterfacePolicing::PolicerType const& type, auto const& p) {
      visit.child(fmt::format("policer{}", static_cast<unsigned>(type)), p, policerShape);
   });
}

constexpr ConfigTreeShape classShape{&classActionChildren};

}  // namespace

ConfigTreeShape const& classActionShape() {
   return classShape;
}

ConfigTreeShape const& classPriorityShape() {
   return leafShape;
}

}  // namespace Qos::Agent
