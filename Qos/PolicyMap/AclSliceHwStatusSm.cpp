// The ACL-slice machines of a policy-map machine and the release of a held
// version by the hardware's acknowledgement.
#include "Qos/PolicyMap/AclSliceHwStatusSm.h"

#include <utility>

#include <fmt/format.h>

#include "Qos/PolicyMap/AclSliceHwLookup.h"
#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Carries what a new type machine needs from its slice. The name is only a reference, so the
// struct must not outlive the call it is built for; the machine made keeps its own copy.
struct ParentOf {
   Pelko::String const& sliceName;
   Qos::MapType type;
   PolicyMapConfigSm* owner;
};

struct TypeRules : FollowRules {
   static constexpr ChildAttr attr{"aclSliceHwPmapTypeSm", "Qos::Agent::AclSliceHwStatusSm"};
   static Pelko::Ptr<AclSliceHwPmapTypeSm> make(
       Pelko::Ptr<Qos::PolicyMapTypeHwStatus const> const& entry, ParentOf const& p) {
      return AclSliceHwPmapTypeSm::AclSliceHwPmapTypeSmIs(p.sliceName, p.type, entry, p.owner);
   }
};

// Adds the entry's key, which the leaf copies so that it can look the entry up again at each
// change.
struct LeafOwner {
   ParentOf parent;
   Qos::PolicyMapHwStatusKey const& key;
};

struct LeafRules : FollowRules {
   static constexpr ChildAttr attr{"aclSliceHwPmapSm", "Qos::Agent::AclSliceHwPmapTypeSm"};
   // Goes through the leaf's own factory, which checks the version at once, so the owner's commit
   // may already have run by the time this returns.
   static Pelko::Ptr<AclSliceHwPmapSm> make(Pelko::Ptr<Qos::PolicyMapHwStatus const> const& entry,
                                            LeafOwner const& o) {
      return AclSliceHwPmapSm::AclSliceHwPmapSmIs(o.key, o.parent.sliceName, o.parent.type, entry,
                                                  o.parent.owner);
   }
};

}  // namespace

// The slice.

AclSliceHwStatusSm::AclSliceHwStatusSm(Pelko::String sliceName,
                                       Pelko::Ptr<Qos::AclSliceHwStatus const> const& status,
                                       PolicyMapConfigSm* owner)
    : ChildSm(status, owner), sliceName_(std::move(sliceName)) {
   // Picks up the types the slice already holds; onPmapType brings later changes. This runs in the
   // constructor body, when sliceName_ and the collection of children are already built.
   handleAclSliceHwPmapType();
}

AclSliceHwStatusSm::~AclSliceHwStatusSm() {
   tearDown([&] { aclSliceHwPmapTypeSm_.delAll(); });
}

void AclSliceHwStatusSm::handleAclSliceHwPmapType() {
   TRACE_AT(policyMapTracer(), 8, "{}handleAclSliceHwPmapType", fmt::ptr(this));
   if (!followed()) return;
   followed()->pmapTypeForEach(
       [&](Qos::MapType const& type, auto const&) { handleAclSliceHwPmapType(type); });
}

void AclSliceHwStatusSm::handleAclSliceHwPmapType(Qos::MapType type) {
   TRACE_AT(policyMapTracer(), 8, "{}handleAclSliceHwPmapType ( {} ) ", fmt::ptr(this), type);
   policyMapTracer().record(
       8, "void Qos::Agent::AclSliceHwStatusSm::handleAclSliceHwPmapType(Qos::MapType)");
   // Another map type, a slice no longer followed and a missing type status all come down to a
   // null entry, which means no machine. One call to follow can therefore serve arrival and
   // removal alike.
   Pelko::Ptr<Qos::PolicyMapTypeHwStatus const> entry =
       followed() && type == Qos::mapQos_ ? followed()->pmapType(type) : nullptr;
   ParentOf const parent{sliceName_, type, configSm()};
   aclSliceHwPmapTypeSm_.follow<TypeRules>(type, entry, parent);
}

// The map type.

AclSliceHwPmapTypeSm::AclSliceHwPmapTypeSm(
    Pelko::String sliceName, Qos::MapType type,
    Pelko::Ptr<Qos::PolicyMapTypeHwStatus const> const& typeStatus, PolicyMapConfigSm* owner)
    : ChildSm(typeStatus, owner), sliceName_(std::move(sliceName)), mapType_(type) {
   // Comes after the initialisers because the leaves made here copy sliceName_ and mapType_.
   handleAclSliceHwPmap();
}

AclSliceHwPmapTypeSm::~AclSliceHwPmapTypeSm() {
   tearDown([&] { aclSliceHwPmapSm_.delAll(); });
}

void AclSliceHwPmapTypeSm::handleAclSliceHwPmap() {
   TRACE_AT(policyMapTracer(), 8, "{}handleAclSliceHwPmap", fmt::ptr(this));
   if (!followed()) return;
   // Passes every key of the type status, whichever policy-map it names; the handler for a single
   // key does the filtering, so that keys arriving through onPmap meet the same test.
   followed()->pmapForEach(
       [&](Qos::PolicyMapHwStatusKey const& key, auto const&) { handleAclSliceHwPmap(key); });
}

void AclSliceHwPmapTypeSm::handleAclSliceHwPmap(Qos::PolicyMapHwStatusKey const& key) {
   TRACE_AT(policyMapTracer(), 8, "{}handleAclSliceHwPmap ( {} , {} ) ", fmt::ptr(this), mapType_,
            key.pmapName);
   policyMapTracer().record(8,
                            "void Qos::Agent::AclSliceHwPmapTypeSm::handleAclSliceHwPmap(Qos::"
                            "PolicyMapHwStatusKey const&)");
   // The owner can be null, so its name is read only after a check.
   Pelko::String const ownerName = configSm() ? configSm()->pmapName() : Pelko::String();
   Pelko::Ptr<Qos::PolicyMapHwStatus const> entry =
       followed() && key.pmapName == ownerName ? followed()->pmap(key) : nullptr;
   LeafOwner const owner{{sliceName_, mapType_, configSm()}, key};
   aclSliceHwPmapSm_.follow<LeafRules>(key, entry, owner);
}

// The entry.

Pelko::Ptr<AclSliceHwPmapSm> AclSliceHwPmapSm::AclSliceHwPmapSmIs(
    Qos::PolicyMapHwStatusKey const& key, Pelko::String const& sliceName, Qos::MapType type,
    Pelko::Ptr<Qos::PolicyMapHwStatus const> const& entry, PolicyMapConfigSm* owner) {
   // The version check waits until switchedOn has returned the finished machine. It stays out of
   // the constructor because it can run the owner's whole commit, which should not meet a
   // half-built leaf.
   auto sm = switchedOn(key, sliceName, type, entry, owner);
   sm->handleHwSliceStatusVersion();
   return sm;
}

AclSliceHwPmapSm::AclSliceHwPmapSm(Qos::PolicyMapHwStatusKey key, Pelko::String sliceName,
                                   Qos::MapType type,
                                   Pelko::Ptr<Qos::PolicyMapHwStatus const> const& entry,
                                   PolicyMapConfigSm* owner)
    : ChildSm(entry, owner),
      key_(std::move(key)),
      sliceName_(std::move(sliceName)),
      mapType_(type) {}

// Runs for a new leaf and at each change of the entry's valid flag or version. With version 7
// held, a valid entry at 7 or 5 runs the commit again, while one at 8, or one not valid, changes
// nothing.
void AclSliceHwPmapSm::handleHwSliceStatusVersion() {
   TRACE_AT(policyMapTracer(), 8, "{}handleHwSliceStatusVersion ( {} , {} ) ", fmt::ptr(this),
            mapType_, key_.pmapName);
   policyMapTracer().record(8, "void Qos::Agent::AclSliceHwPmapSm::handleHwSliceStatusVersion()");
   PolicyMapConfigSm* const owner = configSm();
   if (!owner) return;
   PolicyMapCommit& commit = owner->commit();
   // Tested before the lookup, so the slices are walked only when a version is actually held.
   if (!commit.versionQueueEnabled() || !commit.hasPendingVersion()) return;
   // Asks the whole directory instead of this leaf's own entry: with several slices, the one
   // furthest behind decides, even if the change came from another.
   auto const entry = getAclSliceHwPmapStatus(owner->env().aclSliceHwStatusDir, mapType_, key_);
   // A report beyond the held counter acknowledges nothing that is held.
   if (!entry || !entry->valid() || entry->version() > commit.pendingVersion()) return;
   // Copied now because the commit may clear or replace it, and both branches below still need the
   // number.
   Pelko::U32 const pending = commit.pendingVersion();
   // commit is a reference obtained from the owner and is read again after the run, so the owner
   // has to last until the end of this method.
   Pelko::AnchorPtr<PolicyMapConfigSm> const anchor(owner);
   commit.handlePolicyMapConfigVersion();
   // Still pending means the run held again. The number from before is written back, so that a
   // held 7 stays 7 and a later report is measured against the same counter.
   if (commit.hasPendingVersion()) {
      commit.pendingVersionIs(pending);
      TRACE_AT(policyMapTracer(), 8, "{}handleHwSliceStatusVersion Reverting Pending Version to {}",
               fmt::ptr(this), pending);
   } else {
      TRACE_AT(policyMapTracer(), 8, "{}handleHwSliceStatusVersion Updating Pending Version {}",
               fmt::ptr(this), pending);
   }
}

}  // namespace Qos::Agent
