#include "Qos/PolicyMap/PolicingStatusTree.h"

#include <string>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

namespace {

void leaf(Kiv::Entity const&, ConfigTreeVisit&) {}

constexpr ConfigTreeShape leafShape{&leaf};

void profileChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   auto const& profile = static_cast<InterfacePolicing::PolicerProfile const&>(e);
   if (auto config = profile.profileConfig()) visit.child("config", config, leafShape);
}

constexpr ConfigTreeShape profileShape{&profileChildren};

// Keys are prefixed by their collection: one name may stand in several.
void policingChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   auto const& status = static_cast<Qos::PolicingStatus const&>(e);
   status.profile().forEach([&](InterfacePolicing::PolicerName const& name, auto const& p) {
      visit.child("profile:" + name.value(), p, profileShape);
   });
   status.policerInstance().forEach([&](InterfacePolicing::PolicerName const& name, auto const& p) {
      visit.child("instance:" + name.value(), p, leafShape);
   });
   status.priorityGroupInstance().forEach(
       [&](InterfacePolicing::PolicerName const& name, auto const& p) {
          visit.child("pg:" + name.value(), p, leafShape);
       });
}

constexpr ConfigTreeShape policingShape{&policingChildren};

}  // namespace

ConfigTreeShape const& policingStatusShape() {
   return policingShape;
}

}  // namespace Qos::Agent
