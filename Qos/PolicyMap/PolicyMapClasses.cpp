// The classes of a policy-map: the followers of its class actions, its
// class-default action and its class priorities, the mirror of each into
// the status, and the followers of the class-map statuses the class
// actions use.
#include <vector>

#include "Qos/PolicyMap/ClassActionMirror.h"
#include "Qos/PolicyMap/ClassActionTree.h"
#include "Qos/PolicyMap/ClassDefaultReactor.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

bool hasDropPrecedence(Pelko::Ptr<Qos::ClassAction const> const& action) {
   return action && action->policyAction(Qos::ActionType::actionSetDropPrecedence_);
}

void dropPrecedenceChanged(PolicyMapConfigSm const& sm) {
   if (sm.env().host) sm.env().host->updateServicePolicyDp1Status(sm.mapType(), sm.pmapName());
}

}  // namespace

void PolicyMapConfigSm::followClasses() {
   auto const config = pmapConfig();
   if (!config) return;
   config->classActionForEach([&](Pelko::String const& name, auto const&) { onClassAction(name); });
   classDefaultIs(config->classDefault());
   onClassActionDefault();
   config->classPrioForEach([&](Pelko::U32 const& p, auto const&) { onClassPrio(p); });
   config->coppStaticClassPrioForEach(
       [&](Pelko::U32 const& p, auto const&) { onCoppStaticClassPrio(p); });
}

void PolicyMapConfigSm::dropClasses() {
   classAction_.delAll();
   classDefaultDel();
   classActionDefault_.delAll();
   classPrio_.delAll();
   coppStaticClassPrio_.delAll();
   pmapClassSm_.delAll();
}

void PolicyMapConfigSm::onClassAction(Pelko::String const& cmapName) {
   auto const config = pmapConfig();
   followTree(classAction_, cmapName, config ? config->classAction(cmapName) : nullptr, this,
              classActionShape(), zombie());
   handleClassAction(cmapName);
}

void PolicyMapConfigSm::onClassActionDefault() {
   auto const config = pmapConfig();
   followTree(classActionDefault_, 0, config ? config->classActionDefault() : nullptr, this,
              classActionShape(), zombie());
   handleClassActionDefault();
}

void PolicyMapConfigSm::onClassPrio(Pelko::U32 const& priority) {
   auto const config = pmapConfig();
   followTree(classPrio_, priority, config ? config->classPrio(priority) : nullptr, this,
              classPriorityShape(), zombie());
   handleClassPrio();
}

void PolicyMapConfigSm::onCoppStaticClassPrio(Pelko::U32 const& priority) {
   auto const config = pmapConfig();
   followTree(coppStaticClassPrio_, priority,
              config ? config->coppStaticClassPrio(priority) : nullptr, this, classPriorityShape(),
              zombie());
   handleClassPrio();
}

void PolicyMapConfigSm::subtreeChanged(ConfigTreeFollower& top) {
   if (zombie()) return;
   if (classActionDefault_.find(0) == &top) {
      handleClassActionDefault();
   } else if (auto const* action = dynamic_cast<Qos::ClassAction const*>(top.notifier().ptr())) {
      handleClassAction(action->actionName());
   } else {
      handleClassPrio();
   }
}

void PolicyMapConfigSm::handleClassAction(Pelko::String const& cmapName) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassAction ( {} )", prefix(), cmapName);
   policyMapTracer().record(
       8, "void Qos::Agent::PolicyMapConfigSm::handleClassAction(Pelko::String const&)");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classAction(cmapName) : nullptr;
   bool dpChanged = false;
   if (config)
      dpChanged = mirrorClassAction(*config, *status->classActionIs(cmapName));
   else
      dpChanged = hasDropPrecedence(status->classActionDel(cmapName));
   if (dpChanged) dropPrecedenceChanged(*this);
   if (config)
      handleSharedPolicers(cmapName, false);
   else
      deleteCmapAllPolicerChangeNotifiees(cmapName);
   updatePolicyClassSm(cmapName, false);
}

void PolicyMapConfigSm::handleClassActionDefault() {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassActionDefault", prefix());
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDefault()");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classActionDefault() : nullptr;
   auto action = status->classActionDefault();
   bool const dpBefore = hasDropPrecedence(action);
   if (!config) {
      // Its notifiees go with it: a notification would find no policer.
      deleteCmapAllPolicerChangeNotifiees(BuiltInNames::classDefault);
      status->classActionDefaultDel();
      if (dpBefore) dropPrecedenceChanged(*this);
      return;
   }
   // A status action of another name is replaced by an empty one.
   if (!action || action->actionName() != config->actionName())
      action = status->classActionDefaultIs(config->actionName());
   if (mirrorClassAction(*config, *action) || dpBefore != hasDropPrecedence(action))
      dropPrecedenceChanged(*this);
   handleSharedPolicers(BuiltInNames::classDefault, true);
}

void PolicyMapConfigSm::handleClassPrio() {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassPrio", prefix());
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::handleClassPrio()");
   if (!initialized()) return;
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   mirrorClassPriorities(pmapConfig().ptr(), *status);
}

void PolicyMapConfigSm::removeStaleClasses(Qos::PolicyMapStatus& status) {
   auto const config = pmapConfig();
   std::vector<Pelko::String> stale;
   status.classActionForEach([&](Pelko::String const& name, auto const&) {
      if (!config || !config->classAction(name)) stale.push_back(name);
   });
   for (auto const& name : stale) status.classActionDel(name);
   // The bookkeeping of class-maps an earlier run followed.
   stale.clear();
   status.cmapEnabledForEach([&](Pelko::String const& name, bool) {
      if (!pmapClassSm_.find(name)) stale.push_back(name);
   });
   for (auto const& name : stale) {
      status.cmapCountersDel({name, Qos::Direction::directionInput_});
      if (mapType() != Qos::mapControlPlane_)
         status.cmapCountersDel({name, Qos::Direction::directionOutput_});
      status.cmapEnabledDel(name);
   }
}

void PolicyMapConfigSm::handleClassMapStatus(Pelko::String const& cmapName) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassMapStatus ( {} )", prefix(), cmapName);
   policyMapTracer().record(
       8, "void Qos::Agent::PolicyMapConfigSm::handleClassMapStatus(Pelko::String const&)");
   updatePolicyClassSm(cmapName, true);
}

void PolicyMapConfigSm::updatePolicyClassSm(Pelko::String const& cmapName, bool commit) {
   TRACE_AT(policyMapTracer(), 8, "{}updatePolicyClassSm ( {},{} ) ", prefix(), cmapName, commit);
   policyMapTracer().record(
       8, "void Qos::Agent::PolicyMapConfigSm::updatePolicyClassSm(Pelko::String const&, bool)");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   // Without a class-map type status no class-map is followed.
   Pelko::Ptr<Qos::ClassMapStatus const> const cmapStatus =
       cmapTypeStatus_ ? cmapTypeStatus_->cmap(cmapName) : nullptr;
   bool const used = pmapConfig() && pmapConfig()->classAction(cmapName);
   PolicyMapClassSm* const follower = pmapClassSm_.find(cmapName);
   if (used && cmapStatus) {
      if (!follower) {
         pmapClassSm_.is(cmapName, cmapStatus, zombie(),
                         [&] { return Pelko::make<PolicyMapClassSm>(cmapStatus, this); });
         status->cmapCountersIs({cmapName, Qos::Direction::directionInput_});
         if (mapType() != Qos::mapControlPlane_)
            status->cmapCountersIs({cmapName, Qos::Direction::directionOutput_});
         status->cmapEnabledIs(cmapName, true);
      } else if (follower->followed() != cmapStatus) {
         // Replaced under the same name: the new object is what counts.
         follower->notifierIs(cmapStatus);
         if (commit) updatePolicyMapStatusVersion();
      }
      return;
   }
   if (!follower) return;
   if (commit) updatePolicyMapStatusVersion();
   pmapClassSm_.del(cmapName);
   status->cmapCountersDel({cmapName, Qos::Direction::directionInput_});
   if (mapType() != Qos::mapControlPlane_)
      status->cmapCountersDel({cmapName, Qos::Direction::directionOutput_});
   status->cmapEnabledDel(cmapName);
}

void PolicyMapConfigSm::cmapTypeStatusDispatch(Pelko::Publisher const*,
                                               Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                               void const* key, void const*) {
   runGuarded(static_cast<PolicyMapConfigSm*>(subscriber->owner()), [&](PolicyMapConfigSm& sm) {
      if (attr != Qos::ClassMapTypeStatus::Attr::cmap || sm.zombie()) return;
      sm.handleClassMapStatus(keyOf<Pelko::String>(key));
   });
}

void PolicyMapConfigSm::onZombie(bool zombie) {
   classAction_.zombieIs(zombie);
   if (classDefault_) classDefault_->kivDoZombieReactors(zombie);
   classActionDefault_.zombieIs(zombie);
   classPrio_.zombieIs(zombie);
   coppStaticClassPrio_.zombieIs(zombie);
   pmapClassSm_.zombieIs(zombie);
   namedPolicerStatus_.zombieIs(zombie);
   notifieeSm_.zombieIs(zombie);
}

}  // namespace Qos::Agent
