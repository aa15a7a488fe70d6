#pragma once
// The state machine of one class-map: mirrors its configuration (an entry
// of the agent-local QoS ACL configuration) into the class-map status of
// the same name under the map type of its type machine (the collection it
// was found in, whatever type the entry itself names): the three scalars
// and every match clause, value by value. Per clause it keeps an
// ACL-tracking child and a nested match reactor that routes the clause's
// value changes to the rows of its table (ClassMapMatchHooks.h). The status version moves on the
// configuration's commit marker and on changes of a tracked ACL.
#include "Qos/ClassMap/ClassMapMatchSm.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/Ranges.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ClassMapConfigSm : public ChildSm<ClassMapConfigSm, Qos::ClassMapConfig, void> {
public:
   using Option = Qos::ClassMapMatchOption;
   class NestedSm_Match;

   static Pelko::Ptr<ClassMapConfigSm> ClassMapConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
       Pelko::Ptr<Acl::Config const> const& aclConfig, Qos::MapType mapType) {
      return switchedOn(qosAclConfig, status, cmapConfig, aclConfig, mapType);
   }

   // Follows the configuration, makes the reactors of its clauses and runs
   // the start-up reconciliation; `mapType` is its type machine's.
   ClassMapConfigSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                    Pelko::Ptr<Qos::Status> const& status,
                    Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
                    Pelko::Ptr<Acl::Config const> const& aclConfig, Qos::MapType mapType);
   ~ClassMapConfigSm() override;

   Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig() const { return qosAclConfig_; }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig() const { return followed(); }
   Pelko::Ptr<Acl::Config const> const& aclConfig() const { return aclConfig_; }
   Pelko::String cmapName() const;
   Qos::MapType mapType() const { return mapType_; }
   bool initialized() const { return initialized_; }

   // Changes of the configuration: the typed hooks, and `match`, which adds
   // and removes reactors also while the machine is a zombie.
   void onFollowed(Pelko::FieldId attr, void const* key);
   void onCpType() { handleClassMapCpType(); }
   void onCpStaticType() { handleClassMapCpStaticType(); }
   void onMatchCondition() { handleClassMapMatchCondition(); }
   void onVersion() { handleClassMapConfigVersion(); }
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   void handleClassMapCpType();
   void handleClassMapCpStaticType();
   void handleClassMapMatchCondition();
   // The clause of `option` added, replaced or removed: its ACL tracking
   // and its status clause, which takes the whole configured clause.
   void handleClassMapMatch(Option option);
   void handleInitialized();
   // Before the class-map type machine removes it: the ACL tracking goes,
   // and the class-map's status with it.
   void doPrepareToDie();

   // The current version of the ACL that the first clause names (IPv4 and
   // IPv6 access groups only); 0 without one.
   Pelko::U64 aclCurrVersion() const;
   // The status takes a new version, then the current ACL version and
   // unique id.
   void updateClassMapStatusVersion();
   void handleClassMapConfigVersion();
   // The ACL type's entry of the ACL configuration came, went or was
   // replaced: the clauses of that type follow the new one.
   void handleAclTypeConfig(Acl::AclType type);

   // The ACL-tracking children, one per clause.
   Pelko::Ptr<ClassMapMatchSm> cmapMatchSmIs(
       Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch,
       Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
       Pelko::Ptr<Qos::Status> const& status,
       Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig, ClassMapConfigSm* owner);
   Pelko::Ptr<ClassMapMatchSm> cmapMatchSmDel(Option option) { return cmapMatchSm_.del(option); }
   Pelko::Ptr<ClassMapMatchSm> cmapMatchSm(Option option) const {
      return cmapMatchSm_.find(option);
   }
   std::size_t cmapMatchSmSize() const { return cmapMatchSm_.size(); }
   // The nested match reactors, one per configured clause.
   Pelko::Ptr<NestedSm_Match> matchIs(Pelko::Ptr<Qos::ClassMapMatch const> const& match);
   Pelko::Ptr<Qos::ClassMapMatch const> matchDel(Option option);
   NestedSm_Match* match(Option option) const { return match_.find(option); }
   std::size_t matchSize() const { return match_.size(); }

   // The configured clause of a known option; the status and its clause
   // (the class-map type status and the class-map status must exist).
   Pelko::Ptr<Qos::ClassMapMatch const> configMatch(Option option) const;
   Pelko::Ptr<Qos::ClassMapStatus> cmapStatus() const;
   Pelko::Ptr<Qos::ClassMapMatch> statusMatch(Option option) const;

   // The ACLs an access-group clause of `option` names one of; null for
   // the other options and while the type has none.
   Pelko::Ptr<Acl::AclTypeConfig const> aclTypeConfigFor(Option option) const;

   // A change of `match`: the status side first, then the reactor.
   void handleMatchChange(Option option);

private:
   // The status clause made equal to the configured one: stale contents
   // removed, then every value written.
   void mirrorClause(Option option);
   void traceFirstClause() const;

   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig_;
   Pelko::Ptr<Qos::Status> status_;
   Pelko::Ptr<Acl::Config const> aclConfig_;
   Qos::MapType mapType_;
   KeyedChildren<Option, ClassMapMatchSm> cmapMatchSm_;
   NestedColl<Option, NestedSm_Match> match_;
   bool initialized_ = false;
   // The class-map status last found, and the type status it was found in.
   mutable Pelko::Ptr<Qos::ClassMapTypeStatus> typeStatus_;
   mutable Pelko::Ptr<Qos::ClassMapStatus> cmapStatus_;
};

}  // namespace Qos::Agent
