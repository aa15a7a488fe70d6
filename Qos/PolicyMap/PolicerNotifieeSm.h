#pragma once
// Follows one policer change notifiee of a class of the policy-map: each
// version the registry gives it has the class's shared policer copied again
// and the policy-map committed.
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapNamedPolicers;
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

// Follows one named policer's status: a new version, a replaced entry or
// its removal commits the policy-map when one of its classes polices with it.
class NamedPolicerStatusSm : public NestedSm<PolicyMapNamedPolicers, Qos::NamedPolicerStatus> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void handleNamedPolicerStatusVersion();
   void handleNamedPolicerStatusDel();

protected:
   void onNotifier() override;
};

}  // namespace Qos::Agent
