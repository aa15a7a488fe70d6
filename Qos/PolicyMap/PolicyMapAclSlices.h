#pragma once
// The ACL-slice machines of a policy-map machine, one per slice entry of
// the ACL-slice hardware status directory.
#include <cstddef>

#include "Qos/PolicyMap/AclSliceHwStatusSm.h"
#include "Qos/PolicyMap/PolicyMapPart.h"

namespace Qos::Agent {

class PolicyMapAclSlices : public PolicyMapPart {
public:
   // `owner` owns the slice machines.
   PolicyMapAclSlices(PolicyMapView const& view, PolicyMapConfigSm& owner)
       : PolicyMapPart(view), owner_(owner) {}

   void handleAclSliceHwStatus();
   void handleAclSliceHwStatus(Pelko::String const& sliceName);
   AclSliceHwStatusSm* aclSliceHwStatusSm(Pelko::String const& sliceName) const {
      return sms_.find(sliceName).ptr();
   }
   void notificationActiveIs(bool on) { sms_.notificationActiveIs(on); }
   void delAll() { sms_.delAll(); }

private:
   PolicyMapConfigSm& owner_;
   KeyedChildren<Pelko::String, AclSliceHwStatusSm> sms_;
};

}  // namespace Qos::Agent
