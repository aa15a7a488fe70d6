/*
 * Keeps one slice machine per entry of the ACL-slice hardware status directory. The handler
 * without arguments walks the directory and runs the named handler for each entry, and that one
 * looks the entry up and lets the keyed children follow the result.
 */
#include "Qos/PolicyMap/PolicyMapAclSlices.h"

#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Kiv/Dir.h"

namespace Qos::Agent {

namespace {

// A slice machine is named after its directory entry.
struct SliceOwner {
   // Both members are references, so the struct serves only for the duration of one follow call.
   PolicyMapConfigSm& sm;
   Pelko::String const& sliceName;
};

struct SliceRules : FollowRules {
   static constexpr ChildAttr attr{"aclSliceHwStatusSm", "Qos::Agent::PolicyMapConfigSm"};
   static Pelko::Ptr<AclSliceHwStatusSm> make(Pelko::Ptr<Qos::AclSliceHwStatus const> const& entry,
                                              SliceOwner& owner) {
      return AclSliceHwStatusSm::AclSliceHwStatusSmIs(owner.sliceName, entry, &owner.sm);
   }
};

}  // namespace

void PolicyMapAclSlices::handleAclSliceHwStatus() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleAclSliceHwStatus()",
                     "handleAclSliceHwStatus");
   auto const& dir = env().aclSliceHwStatusDir;
   // Without a directory the walk ends here and the existing slice machines are left as they are.
   if (!dir) return;
   dir->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const&) {
      handleAclSliceHwStatus(name);
   });
}

void PolicyMapAclSlices::handleAclSliceHwStatus(Pelko::String const& sliceName) {
   traceHandlerEntry(
       *this, "void Qos::Agent::PolicyMapConfigSm::handleAclSliceHwStatus(Pelko::String const&)",
       "handleAclSliceHwStatus( {} )", sliceName);
   auto const& dir = env().aclSliceHwStatusDir;
   // The entry is looked up afresh by name and is null when the directory or the entry is missing;
   // the null is passed to follow like any other result.
   Pelko::Ptr<Qos::AclSliceHwStatus const> const slice =
       dir ? dir->entryOf<Qos::AclSliceHwStatus>(sliceName) : nullptr;
   SliceOwner owner{owner_, sliceName};
   sms_.follow<SliceRules>(sliceName, slice, owner);
}

}  // namespace Qos::Agent
