/*
 * Tells a config tree follower how to walk the policing status: which children an entity has,
 * which written attributes matter, and how to visit the one entry a write named. The three
 * functions of the policing shape work as a set, so a collection added to one has to be added to
 * the others. Profiles go one level deeper, to their config, while both kinds of instance end in
 * leaves.
 */
#include "Qos/PolicyMap/PolicingStatusTree.h"

#include <string>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

namespace {

void leaf(Kiv::Entity const&, ConfigTreeVisit&) {}

constexpr ConfigTreeShape leafShape{&leaf};

// A profile without a config visits no child, so its subtree is then empty.
void profileChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   auto const& profile = static_cast<InterfacePolicing::PolicerProfile const&>(e);
   if (auto config = profile.profileConfig()) visit.child("config", config, leafShape);
}

constexpr ConfigTreeShape profileShape{&profileChildren};

using Status = Qos::PolicingStatus;

// Keys are prefixed by their collection: one name may stand in several.
void policingChildren(Kiv::Entity const& e, ConfigTreeVisit& visit) {
   // The cast is unchecked, so this shape may only be applied to a policing status.
   auto const& status = static_cast<Status const&>(e);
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

// The shared policers resolve through the profiles, the instances and the
// priority-group instances alone; the interface policers and the
// packet-size adjustment profiles beside them are not followed.
ConfigTreeWrite policingWritten(Pelko::FieldId attr, void const* key) {
   if (attr != Status::Attr::profile && attr != Status::Attr::policerInstance &&
       attr != Status::Attr::priorityGroupInstance)
      return ConfigTreeWrite::unfollowed;
   // A write with a key concerns that one entry and leads to policingEntry; without a key the
   // whole collection counts as changed.
   return key ? ConfigTreeWrite::entry : ConfigTreeWrite::any;
}

void policingEntry(Kiv::Entity const& e, Pelko::FieldId attr, void const* key,
                   ConfigTreeVisit& visit) {
   auto const& status = static_cast<Status const&>(e);
   auto const& name = keyOf<InterfacePolicing::PolicerName>(key);
   switch (attr) {
      case Status::Attr::profile:
         // The key must be spelled as in policingChildren: a profile named gold is "profile:gold"
         // in both, so the single visit meets the same child as the full walk.
         visit.child("profile:" + name.value(), status.profile(name), profileShape);
         break;
      case Status::Attr::policerInstance:
         visit.child("instance:" + name.value(), status.policerInstance(name), leafShape);
         break;
      // policingWritten answers entry for three attributes only, which leaves
      // priorityGroupInstance here; a fourth one accepted there needs its own case.
      default:
         visit.child("pg:" + name.value(), status.priorityGroupInstance(name), leafShape);
         break;
   }
}

constexpr ConfigTreeShape policingShape{&policingChildren, &policingWritten, &policingEntry};

}  // namespace

ConfigTreeShape const& policingStatusShape() {
   return policingShape;
}

}  // namespace Qos::Agent
