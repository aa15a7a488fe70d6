#pragma once
// Follows one policer change notifiee of a class of the policy-map: each
// version the registry gives it has the class's shared policer copied again
// and the policy-map committed.
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapSharedPolicers;

class PolicerNotifieeSm : public NestedSm<PolicyMapSharedPolicers, Qos::PolicerChangeNotifiee> {
public:
   PolicerNotifieeSm(Pelko::Ptr<Qos::PolicerChangeNotifiee const> const& notifiee,
                     PolicyMapSharedPolicers* owner, Pelko::String cmapName, bool isClassDefault)
       : NestedSm(notifiee, owner),
         cmapName_(std::move(cmapName)),
         isClassDefault_(isClassDefault) {}

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   Pelko::String const& cmapName() const { return cmapName_; }
   bool isClassDefault() const { return isClassDefault_; }

private:
   Pelko::String cmapName_;
   bool isClassDefault_;
};

}  // namespace Qos::Agent
