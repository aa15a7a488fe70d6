#pragma once
// Follows the status of one class-map that a class action of the policy-map
// uses: every version of it commits the policy-map again.
#include <string>

#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

class PolicyMapConfigSm;

class PolicyMapClassSm : public NestedSm<PolicyMapConfigSm, Qos::ClassMapStatus> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   // Made: nothing to commit.
   void handleInitialized();
   void handleClassMapStatusVersion();
   // On its way out; with `commit` the policy-map commits first.
   void doPrepareToDie(bool commit);
   // The head of its trace lines.
   std::string prefix() const;
};

}  // namespace Qos::Agent
