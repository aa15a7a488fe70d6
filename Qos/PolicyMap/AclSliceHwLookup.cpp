/*
 * Walks the slices of a directory for one policy-map's entry and keeps whichever is least
 * programmed, skipping slices that lack the map type or the key.
 */
#include "Qos/PolicyMap/AclSliceHwLookup.h"

#include "platform/Pelko/Assertion.h"

namespace Qos::Agent {

namespace {

// Whether `a` reports less programmed than `b`.
bool behind(Qos::PolicyMapHwStatus const& a, Qos::PolicyMapHwStatus const& b) {
   // Validity outranks version: an invalid entry at version 9 is behind a valid one at version 3.
   if (a.valid() != b.valid()) return !a.valid();
   return a.version() < b.version();
}

}  // namespace

Pelko::Ptr<Qos::PolicyMapHwStatus const> getAclSliceHwPmapStatus(
    Pelko::Ptr<Kiv::Dir const> const& dir, Qos::MapType type,
    Qos::PolicyMapHwStatusKey const& key) {
   if (!dir) return nullptr;
   if (dir->entries() > 1)
      Pelko::softAssert(__FILE__, __LINE__, "Multiple sliceHwStatus is not supported.");
   Pelko::Ptr<Qos::PolicyMapHwStatus const> found;
   dir->entityPtrIteratorConst([&](std::string const&, Pelko::Ptr<Kiv::Entity> const& e) {
      auto const slice = Pelko::dynamicCast<Qos::AclSliceHwStatus>(e);
      if (!slice) return;
      auto const typeStatus = slice->pmapType(type);
      if (!typeStatus) return;
      Pelko::Ptr<Qos::PolicyMapHwStatus const> const entry = typeStatus->pmap(key);
      // On a tie the entry met first stays, since behind() is false for equals.
      if (entry && (!found || behind(*entry, *found))) found = entry;
   });
   return found;
}

}  // namespace Qos::Agent
