#pragma once
// The class-map statuses a policy-map's class actions use, each followed
// for its version. A class whose class-map status went leaves: a commit
// (with the class still in the status) when asked, then its entries go. The
// classes whose statuses one change removes leave together once the change
// is complete, after one commit (at once without a scheduler); one whose
// status came back by then stays.
#include <vector>

#include "Qos/PolicyMap/AfterChangeTask.h"
#include "Qos/PolicyMap/PolicyMapClassSm.h"
#include "Qos/PolicyMap/PolicyMapPart.h"

namespace Qos::Agent {

class PolicyMapCommit;
class PolicyMapConfigSm;

class PolicyMapClassMaps : public PolicyMapPart {
public:
   // `owner` owns the class machines and follows the class-map statuses.
   PolicyMapClassMaps(PolicyMapView const& view, PolicyMapConfigSm& owner, PolicyMapCommit& commit)
       : PolicyMapPart(view), owner_(owner), commit_(commit) {}

   void handleClassMapStatus(Pelko::String const& cmapName);
   // `commit` commits when a follower goes or is rebound.
   void updatePolicyClassSm(Pelko::String const& cmapName, bool commit);
   // The bookkeeping of class-maps an earlier run followed goes.
   void removeStaleClassMaps(Qos::PolicyMapStatus& status);
   void leaveClasses();
   PolicyMapClassSm* pmapClassSm(Pelko::String const& cmapName) const {
      return sms_.find(cmapName);
   }
   void notificationActiveIs(bool on) { sms_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { sms_.zombieIs(zombie); }
   // Every follower, and the task, let go.
   void release();

private:
   using LeaveTask = AfterChangeTask<PolicyMapClassMaps, &PolicyMapClassMaps::leaveClasses>;

   // The class-map status a class action uses; null when no class action
   // uses the class-map or it has no status.
   Pelko::Ptr<Qos::ClassMapStatus const> toFollow(Pelko::String const& cmapName) const;
   void classLeavesAfterChange(Pelko::String const& cmapName);
   void classLeaves(Pelko::String const& cmapName, bool commit);
   void countersDel(Qos::PolicyMapStatus& status, Pelko::String const& cmapName) const;

   PolicyMapConfigSm& owner_;
   PolicyMapCommit& commit_;
   NestedColl<Pelko::String, PolicyMapClassSm> sms_;
   Pelko::Ptr<LeaveTask> leaveTask_;
   std::vector<Pelko::String> leaving_;
};

}  // namespace Qos::Agent
