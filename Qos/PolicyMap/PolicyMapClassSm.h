#pragma once
// Follows the status of one class-map that a class action of the policy-map
// uses: every version of it commits the policy-map again.
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

class PolicyMapConfigSm;

class PolicyMapClassSm : public NestedSm<PolicyMapConfigSm, Qos::ClassMapStatus> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void handleClassMapStatusVersion();
};

}  // namespace Qos::Agent
