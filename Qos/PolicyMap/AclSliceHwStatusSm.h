#pragma once
// The machines that follow the ACL-slice hardware status down to the
// entries of one policy-map on behalf of its policy-map machine: one per
// slice, under it one for the QoS map type, under that one per hardware
// entry whose key names the policy-map. A change of an entry's valid flag
// or version lets the owner release a version it holds.
#include <cstddef>

#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapKeys.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class PolicyMapConfigSm;

class AclSliceHwPmapSm
    : public ChildSm<AclSliceHwPmapSm, Qos::PolicyMapHwStatus, PolicyMapConfigSm> {
public:
   // Made switched on; it checks the entry it finds at once, so that an
   // entry that comes already programmed releases what it acknowledges.
   static Pelko::Ptr<AclSliceHwPmapSm> AclSliceHwPmapSmIs(
       Qos::PolicyMapHwStatusKey const& key, Pelko::String const& sliceName, Qos::MapType type,
       Pelko::Ptr<Qos::PolicyMapHwStatus const> const& entry, PolicyMapConfigSm* owner);

   AclSliceHwPmapSm(Qos::PolicyMapHwStatusKey key, Pelko::String sliceName, Qos::MapType type,
                    Pelko::Ptr<Qos::PolicyMapHwStatus const> const& entry,
                    PolicyMapConfigSm* owner);

   Qos::PolicyMapHwStatusKey const& key() const { return key_; }
   Pelko::String const& sliceName() const { return sliceName_; }
   Qos::MapType mapType() const { return mapType_; }
   PolicyMapConfigSm* pmapConfigSm() const { return configSm(); }

   void onValid() { handleHwSliceStatusVersion(); }
   void onVersion() { handleHwSliceStatusVersion(); }
   // Re-runs the owner's commit when it holds a version and the entry is
   // valid with a version not beyond the held counter; a commit that holds
   // again leaves the held version as it was.
   void handleHwSliceStatusVersion();

private:
   Qos::PolicyMapHwStatusKey key_;
   Pelko::String sliceName_;
   Qos::MapType mapType_;
};

class AclSliceHwPmapTypeSm
    : public ChildSm<AclSliceHwPmapTypeSm, Qos::PolicyMapTypeHwStatus, PolicyMapConfigSm> {
public:
   static Pelko::Ptr<AclSliceHwPmapTypeSm> AclSliceHwPmapTypeSmIs(
       Pelko::String const& sliceName, Qos::MapType type,
       Pelko::Ptr<Qos::PolicyMapTypeHwStatus const> const& typeStatus, PolicyMapConfigSm* owner) {
      return switchedOn(sliceName, type, typeStatus, owner);
   }

   // Follows the type status and makes the leaves of the entries it holds.
   AclSliceHwPmapTypeSm(Pelko::String sliceName, Qos::MapType type,
                        Pelko::Ptr<Qos::PolicyMapTypeHwStatus const> const& typeStatus,
                        PolicyMapConfigSm* owner);
   ~AclSliceHwPmapTypeSm() override;

   Pelko::String const& sliceName() const { return sliceName_; }
   Qos::MapType mapType() const { return mapType_; }
   PolicyMapConfigSm* pmapConfigSm() const { return configSm(); }
   Pelko::Ptr<AclSliceHwPmapSm> aclSliceHwPmapSm(Qos::PolicyMapHwStatusKey const& key) const {
      return aclSliceHwPmapSm_.find(key);
   }
   std::size_t aclSliceHwPmapSmSize() const { return aclSliceHwPmapSm_.size(); }

   void onPmap(Qos::PolicyMapHwStatusKey const& key) { handleAclSliceHwPmap(key); }
   void handleAclSliceHwPmap();
   // A leaf while the entry exists and names the owner's policy-map.
   void handleAclSliceHwPmap(Qos::PolicyMapHwStatusKey const& key);
   void onNotificationActive(bool on) { aclSliceHwPmapSm_.notificationActiveIs(on); }

private:
   Pelko::String sliceName_;
   Qos::MapType mapType_;
   KeyedChildren<Qos::PolicyMapHwStatusKey, AclSliceHwPmapSm> aclSliceHwPmapSm_;
};

class AclSliceHwStatusSm
    : public ChildSm<AclSliceHwStatusSm, Qos::AclSliceHwStatus, PolicyMapConfigSm> {
public:
   static Pelko::Ptr<AclSliceHwStatusSm> AclSliceHwStatusSmIs(
       Pelko::String const& sliceName, Pelko::Ptr<Qos::AclSliceHwStatus const> const& status,
       PolicyMapConfigSm* owner) {
      return switchedOn(sliceName, status, owner);
   }

   // Follows the slice and makes the machine of its QoS map type.
   AclSliceHwStatusSm(Pelko::String sliceName,
                      Pelko::Ptr<Qos::AclSliceHwStatus const> const& status,
                      PolicyMapConfigSm* owner);
   ~AclSliceHwStatusSm() override;

   Pelko::String const& sliceName() const { return sliceName_; }
   PolicyMapConfigSm* pmapConfigSm() const { return configSm(); }
   Pelko::Ptr<AclSliceHwPmapTypeSm> aclSliceHwPmapTypeSm(Qos::MapType type) const {
      return aclSliceHwPmapTypeSm_.find(type);
   }

   void onPmapType(Qos::MapType const& type) { handleAclSliceHwPmapType(type); }
   void handleAclSliceHwPmapType();
   // Only the QoS map type gets a machine: no other type holds versions.
   void handleAclSliceHwPmapType(Qos::MapType type);
   void onNotificationActive(bool on) { aclSliceHwPmapTypeSm_.notificationActiveIs(on); }

private:
   Pelko::String sliceName_;
   KeyedChildren<Qos::MapType, AclSliceHwPmapTypeSm> aclSliceHwPmapTypeSm_;
};

}  // namespace Qos::Agent
