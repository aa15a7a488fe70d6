#pragma once
// The walks over the interfaces the inputs configure that the merges of
// whole collections share.
#include <unordered_set>
#include <vector>

#include "Qos/Input/InputSet.h"
#include "model/Qos/InputEntities.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

// fn(intf) once for every interface that keys(input) lists for some input,
// in the order the inputs first list them. keys(input, visit) calls
// visit(intf) for each.
template <class Keys, class Fn>
void forEachListedIntf(InputSet const& inputs, Keys&& keys, Fn&& fn) {
   std::vector<Plexa::IntfId> order;
   std::unordered_set<Plexa::IntfId> seen;
   inputs.forEach([&](Qos::Input::Config const& in) {
      keys(in, [&](Plexa::IntfId const& intf) {
         if (seen.insert(intf).second) order.push_back(intf);
      });
   });
   for (auto const& intf : order) fn(intf);
}

// fn(intf) once for every interface that some input has an entry for.
template <class Fn>
void forEachConfiguredIntf(InputSet const& inputs, Fn&& fn) {
   forEachListedIntf(
       inputs,
       [](Qos::Input::Config const& in, auto&& visit) {
          in.intfConfigForEach([&](Plexa::IntfId const& intf, auto const&) { visit(intf); });
       },
       fn);
}

}  // namespace Qos::Agent
