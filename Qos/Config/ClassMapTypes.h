#pragma once
// The class-map side of the configuration state machine: one class-map type
// machine per map type (0, 1, 2), made at start-up (or when its type's
// configuration appears later) for the machine's whole life, and the stamps
// of the class-map statuses.
#include <optional>

#include "Qos/ClassMap/ClassMapTypeConfigSm.h"
#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "Qos/ClassMap/ServicePolicyUpdates.h"
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

class ClassMapTypes : public ClassMapAclVersions {
public:
   ClassMapTypes(ConfigInputs const& in, ServicePolicyUpdates& servicePolicies)
       : in_(in), servicePolicies_(servicePolicies) {}
   ClassMapTypes(ClassMapTypes const&) = delete;
   ClassMapTypes& operator=(ClassMapTypes const&) = delete;

   // Start-up: the class-map type machines of map types 0, 1 and 2, in that
   // order; a type the QoS ACL configuration lacks gets none until its
   // configuration appears.
   void initClassMapTypes();
   // The QoS ACL configuration's type entry of `type` came, went or was
   // replaced: a new entry gets a machine of its own, as at a start on it,
   // whose class-map statuses are stamped and whose stale class-maps' policy-maps
   // are committed again; a machine stays when its entry goes.
   void handleCmapTypeConfig(Qos::MapType type);
   // The machine made with these inputs, or a new one; a null type
   // configuration and other inputs are refused.
   Pelko::Ptr<ClassMapTypeConfigSm> cmapTypeConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
       Pelko::Ptr<Acl::Config const> const& aclConfig);
   Pelko::Ptr<ClassMapTypeConfigSm> cmapTypeConfigSm(Qos::MapType type) const {
      return cmapTypeConfigSm_.find(type);
   }
   // The class-map machine of a class-map; null when there is none.
   Pelko::Ptr<ClassMapConfigSm> cmapConfigSm(Qos::MapType type, Pelko::String const& name) const;

   // What the class-map machine of that class-map has seen of its ACL;
   // none without a machine.
   std::optional<Pelko::U64> aclCurrVersion(Qos::MapType type,
                                            Pelko::String const& cmapName) const override;

   // Start-up, once the service policies have compared them: every
   // class-map status with a machine takes its current ACL version and its
   // configuration's unique id.
   void resetCmapStatuses();

   void notificationActiveIs(bool on) { cmapTypeConfigSm_.notificationActiveIs(on); }
   void delAll() { cmapTypeConfigSm_.delAll(); }

private:
   Pelko::Ptr<ClassMapTypeConfigSm> typeMachineIs(
       Pelko::Ptr<Qos::ClassMapTypeConfig const> const& typeConfig);
   void stampCmapStatuses(Qos::MapType type, Qos::ClassMapTypeStatus& typeStatus);

   ConfigInputs const& in_;
   ServicePolicyUpdates& servicePolicies_;
   KeyedChildren<Qos::MapType, ClassMapTypeConfigSm> cmapTypeConfigSm_;
};

}  // namespace Qos::Agent
