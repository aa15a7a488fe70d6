#pragma once
// The class-maps of one map type: one class-map machine per class-map of
// that type in the agent-local QoS ACL configuration, made and removed as
// class-maps come and go. At its start it reconciles what an earlier run
// left in the class-map status of its type: statuses without configuration
// go (after raising the version of every policy-map status whose policy-map
// still names them), and those whose ACL version or unique id no longer
// match take a new version.
#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class ClassMapTypeConfigSm : public ChildSm<ClassMapTypeConfigSm, Qos::ClassMapTypeConfig, void> {
public:
   static Pelko::Ptr<ClassMapTypeConfigSm> ClassMapTypeConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
       Pelko::Ptr<Acl::Config const> const& aclConfig) {
      return switchedOn(qosAclConfig, status, cmapTypeConfig, aclConfig);
   }

   ClassMapTypeConfigSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                        Pelko::Ptr<Qos::Status> const& status,
                        Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
                        Pelko::Ptr<Acl::Config const> const& aclConfig);
   ~ClassMapTypeConfigSm() override;

   Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig() const { return qosAclConfig_; }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig() const { return followed(); }
   Pelko::Ptr<Acl::Config const> const& aclConfig() const { return aclConfig_.get(); }
   Qos::MapType mapType() const;
   bool initialized() const { return initialized_; }

   void onCmap(Pelko::String const& name) { handleClassMapConfig(name); }
   void onNotificationActive(bool active);

   // The class-map `name` of this type added, changed or removed.
   void handleClassMapConfig(Pelko::String const& name);
   void handleInitialized();
   void doPrepareToDie();

   // The machine of cmapConfig's name: the one made with these inputs, or a
   // new one; one made with other inputs is refused.
   Pelko::Ptr<ClassMapConfigSm> cmapConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
       Pelko::Ptr<Acl::Config const> const& aclConfig);
   Pelko::Ptr<ClassMapConfigSm> cmapConfigSmDel(Pelko::String const& name) {
      return cmapConfigSm_.del(name);
   }
   void cmapConfigSmDelAll() { cmapConfigSm_.delAll(); }
   Pelko::Ptr<ClassMapConfigSm> cmapConfigSm(Pelko::String const& name) const {
      return cmapConfigSm_.find(name);
   }
   std::size_t cmapConfigSmSize() const { return cmapConfigSm_.size(); }
   // fn(machine); the current one may be removed by fn.
   template <class Fn>
   void cmapConfigSmForEach(Fn&& fn) const {
      cmapConfigSm_.forEach([&](Pelko::String const&, ClassMapConfigSm& c) { fn(c); });
   }

   // The ACL configuration's type entries, by the generator's typed hooks.
   struct AclConfigHooks {
      ClassMapTypeConfigSm& sm;
      void onConfig(Acl::AclType const& type);
   };

private:
   // Start-up: stale statuses deleted, changed ones re-versioned.
   void deleteStaleStatuses(Qos::ClassMapTypeStatus& typeStatus);
   void reversionChangedStatuses(Qos::ClassMapTypeStatus& typeStatus);

   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig_;
   Pelko::Ptr<Qos::Status> status_;
   SmInput<Acl::Config const> aclConfig_;
   KeyedChildren<Pelko::String, ClassMapConfigSm> cmapConfigSm_;
   bool initialized_ = false;

public:
   using Rows = InputRows<FollowedRow, InputRow<&ClassMapTypeConfigSm::aclConfig_, AclConfigHooks>>;
};

}  // namespace Qos::Agent
