/*
 * Passes a change of one ACL up to the class-map that matches it. A machine is made through
 * QosAclConfigSmIs, and a notification enters at onCurrCfg and climbs through the owning clause
 * machine to the class-map machine, which writes the new version. The status held here is only
 * handed out, and the class-map configuration supplies the name in traces.
 */
#pragma once
// Follows the current configuration of the one ACL an access-group clause
// names: each new current configuration re-versions the class-map's status.
#include "Qos/Sm/ChildSm.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// A forward declaration is enough for the owner pointer; the source file includes the full type.
class ClassMapMatchSm;

class QosAclConfigSm : public ChildSm<QosAclConfigSm, Acl::AclConfig, ClassMapMatchSm> {
public:
   static Pelko::Ptr<QosAclConfigSm> QosAclConfigSmIs(
       Pelko::Ptr<Acl::AclConfig const> const& aclConfig, Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig, ClassMapMatchSm* owner) {
      return switchedOn(aclConfig, status, cmapConfig, owner);
   }

   QosAclConfigSm(Pelko::Ptr<Acl::AclConfig const> const& aclConfig,
                  Pelko::Ptr<Qos::Status> const& status,
                  Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig, ClassMapMatchSm* owner);
   ~QosAclConfigSm() override;

   // The ACL is kept by the base as the followed object, so there is no second pointer to hold in
   // step.
   Pelko::Ptr<Acl::AclConfig const> const& aclConfig() const { return followed(); }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig() const { return cmapConfig_; }
   bool initialized() const { return initialized_; }

   void onCurrCfg() { handleCurrCfg(); }
   void handleInitialized();
   void handleCurrCfg();
   void doPrepareToDie();

private:
   Pelko::Ptr<Qos::Status> status_;
   Pelko::Ptr<Qos::ClassMapConfig const> cmapConfig_;
   // Set once, at the end of construction.
   bool initialized_ = false;
};

}  // namespace Qos::Agent
