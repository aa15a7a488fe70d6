#pragma once
// The ACL tracking of one match clause of a class-map. An access-group
// clause (IPv4, IPv6 or MAC) follows its ACL name and the ACLs of its type
// and keeps one tracker on the named ACL while that ACL exists; the other
// clauses track nothing. The class-map's status is re-versioned when the
// tracked ACL changes, is replaced or goes away.
#include "Qos/ClassMap/QosAclConfigSm.h"
#include "Qos/Sm/ChildSlot.h"
#include "Qos/Sm/ChildSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ClassMapConfigSm;

class ClassMapMatchSm : public ChildSm<ClassMapMatchSm, Qos::ClassMapMatch, ClassMapConfigSm> {
public:
   // aclTypeConfig: the ACLs of the clause's type (null for a clause that
   // names no ACL, or while the type has none).
   static Pelko::Ptr<ClassMapMatchSm> ClassMapMatchSmIs(
       Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig, ClassMapConfigSm* owner) {
      return switchedOn(cmapMatch, cmapConfig, status, aclTypeConfig, owner);
   }

   ClassMapMatchSm(Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch,
                   Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
                   Pelko::Ptr<Qos::Status> const& status,
                   Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig,
                   ClassMapConfigSm* owner);
   ~ClassMapMatchSm() override;

   Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch() const { return followed(); }
   Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig() const { return cmapConfig_; }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig() const {
      return aclTypeConfig_.get();
   }
   Pelko::Ptr<QosAclConfigSm> const& qosAclConfigSm() const { return qosAclConfigSm_.get(); }
   Qos::ClassMapMatchOption option() const;
   bool initialized() const { return initialized_; }

   void onStrValue() { handleStrValue(); }
   void onNotificationActive(bool active);

   void handleInitialized();
   void handleStrValue();
   // An ACL of the clause's type was added, replaced or removed.
   void handleQosAclConfig(Pelko::String const& name);
   // The tracker follows the ACL the clause names now, if it exists.
   void updateQosAclConfigSm();
   // Drops the tracker; with true the class-map's status is re-versioned.
   void doPrepareToDie(bool updateVersion);
   // The ACL type's entry came, went or was replaced: the clause follows the
   // new one, and a tracked ACL that went with the old one re-versions.
   void aclTypeConfigIs(Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig);

   // The tracker made with these inputs, or a new one in its place.
   Pelko::Ptr<QosAclConfigSm> qosAclConfigSmIs(
       Pelko::Ptr<Acl::AclConfig const> const& aclConfig, Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig, ClassMapMatchSm* owner);
   Pelko::Ptr<QosAclConfigSm> qosAclConfigSmDel() { return qosAclConfigSm_.del(); }

   // The ACL collection's changes, by the generator's typed hooks.
   struct AclTypeHooks {
      ClassMapMatchSm& sm;
      void onAcl(Pelko::String const& name) { sm.handleQosAclConfig(name); }
   };

private:
   bool tracksAcl() const;
   Pelko::String cmapName() const;

   Pelko::Ptr<Qos::ClassMapConfig const> cmapConfig_;
   Pelko::Ptr<Qos::Status> status_;
   SmInput<Acl::AclTypeConfig const> aclTypeConfig_;
   ChildSlot<QosAclConfigSm> qosAclConfigSm_;
   bool initialized_ = false;

public:
   using Rows = InputRows<FollowedRow, InputRow<&ClassMapMatchSm::aclTypeConfig_, AclTypeHooks>>;
};

}  // namespace Qos::Agent
