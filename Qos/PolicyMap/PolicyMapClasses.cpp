// The classes of a policy-map: the followers of its class actions, its
// class-default action and its class priorities, the mirror of each into
// the status, and the followers of the class-map statuses the class
// actions use.
#include <utility>
#include <vector>

#include "Qos/PolicyMap/ClassActionMirror.h"
#include "Qos/PolicyMap/ClassActionTree.h"
#include "Qos/PolicyMap/ClassDefaultReactor.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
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

// Each handler runs before the follower of its entry is made, re-pointed
// or removed.
void PolicyMapConfigSm::onClassAction(Pelko::String const& cmapName) {
   handleClassAction(cmapName);
   auto const config = pmapConfig();
   followTree(classAction_, cmapName, config ? config->classAction(cmapName) : nullptr, this,
              classActionShape(), zombie());
}

void PolicyMapConfigSm::onClassActionDefault() {
   handleClassActionDefault();
   auto const config = pmapConfig();
   followTree(classActionDefault_, 0, config ? config->classActionDefault() : nullptr, this,
              classActionShape(), zombie());
}

void PolicyMapConfigSm::onClassPrio(Pelko::U32 const& priority) {
   handleClassPrio(priority);
   auto const config = pmapConfig();
   auto const entry = config ? config->classPrio(priority) : nullptr;
   bool const gone = !entry && classPrio_.find(priority);
   followTree(classPrio_, priority, entry, this, classPriorityShape(), zombie());
   if (gone)
      traceHandlerEntry(*this,
                        "void Qos::Agent::PolicyMapConfigSm::handleClassPrioDeletion(unsigned int)",
                        "handleClassPrioDeletion ( {} )", priority);
}

void PolicyMapConfigSm::onCoppStaticClassPrio(Pelko::U32 const& priority) {
   handleCoppStaticClassPrio(priority);
   auto const config = pmapConfig();
   followTree(coppStaticClassPrio_, priority,
              config ? config->coppStaticClassPrio(priority) : nullptr, this, classPriorityShape(),
              zombie());
}

void PolicyMapConfigSm::subtreeChanged(ConfigTreeFollower& top) {
   if (zombie()) return;
   if (classActionDefault_.find(0) == &top) {
      mirrorClassActionDefault(true);
   } else if (auto const* action = dynamic_cast<Qos::ClassAction const*>(top.notifier().ptr())) {
      mirrorClass(action->actionName(), true);
   } else {
      mirrorClassPriorities();
   }
}

bool PolicyMapConfigSm::colorAwareAndCouplingEnabled() {
   return Toggle::getToggleState("ColorAwareAndCouplingPolicer");
}

void PolicyMapConfigSm::handleClassAction(Pelko::String const& cmapName) {
   traceHandlerEntry(*this,
                     "void Qos::Agent::PolicyMapConfigSm::handleClassAction(Pelko::String const&)",
                     "handleClassAction ( {} )", cmapName);
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   if (!pmapConfig() || !pmapConfig()->classAction(cmapName)) {
      traceHandlerEntry(
          *this,
          "void Qos::Agent::PolicyMapConfigSm::handleClassActionDeletion(Pelko::String const&)",
          "handleClassActionDeletion ( {} )", cmapName);
      if (auto const gone = status->classAction(cmapName)) traceClassDeletion(*gone, false);
      if (mapType() == Qos::mapQos_) deleteCmapAllPolicerChangeNotifiees(cmapName);
   }
   mirrorClass(cmapName, true);
   updatePolicyClassSm(cmapName, false);
}

void PolicyMapConfigSm::mirrorClass(Pelko::String const& cmapName, bool shared) {
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classAction(cmapName) : nullptr;
   bool dpChanged = false;
   if (config)
      dpChanged = mirrorClassAction(*config, *status->classActionIs(cmapName),
                                    colorAwareAndCouplingEnabled(), *this, false);
   else
      dpChanged = hasDropPrecedence(status->classActionDel(cmapName));
   if (dpChanged) dropPrecedenceChanged(*this);
   if (!config)
      dropCmapNotifiees(cmapName);
   else if (shared)
      handleSharedPolicers(cmapName, false);
}

// The start-up replay of one configured class.
void PolicyMapConfigSm::replayClass(Pelko::String const& cmapName) {
   auto const config = pmapConfig() ? pmapConfig()->classAction(cmapName) : nullptr;
   if (!config) return;
   mirrorClass(cmapName, false);
   replayClassEntries(*config, false);
   updatePolicyClassSm(cmapName, true);
}

void PolicyMapConfigSm::handleClassActionDefault() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDefault()",
                     "handleClassActionDefault");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   if (!pmapConfig() || !pmapConfig()->classActionDefault())
      if (auto const gone = status->classActionDefault()) traceClassDeletion(*gone, true);
   mirrorClassActionDefault(true);
}

void PolicyMapConfigSm::mirrorClassActionDefault(bool shared) {
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classActionDefault() : nullptr;
   auto action = status->classActionDefault();
   bool const dpBefore = hasDropPrecedence(action);
   if (!config) {
      // Its notifiees go with it: a notification would find no policer.
      dropCmapNotifiees(BuiltInNames::classDefault);
      status->classActionDefaultDel();
      if (dpBefore) dropPrecedenceChanged(*this);
      return;
   }
   // A status action of another name is replaced by an empty one.
   if (!action || action->actionName() != config->actionName())
      action = status->classActionDefaultIs(config->actionName());
   if (mirrorClassAction(*config, *action, colorAwareAndCouplingEnabled(), *this, true) ||
       dpBefore != hasDropPrecedence(action))
      dropPrecedenceChanged(*this);
   if (shared) handleSharedPolicers(BuiltInNames::classDefault, true);
}

void PolicyMapConfigSm::handleClassPrio(Pelko::U32 priority) {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassPrio(unsigned int)",
                     "handleClassPrio ( {} )", priority);
   mirrorClassPriorities();
}

void PolicyMapConfigSm::handleCoppStaticClassPrio(Pelko::U32 priority) {
   traceHandlerEntry(*this,
                     "void Qos::Agent::PolicyMapConfigSm::handleCoppStaticClassPrio(unsigned int)",
                     "handleCoppStaticClassPrio ( {} )", priority);
   mirrorClassPriorities();
}

void PolicyMapConfigSm::handleClassPrio() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleCoppStaticClassPrio()",
                     "handleCoppStaticClassPrio");
   if (auto const config = pmapConfig())
      config->coppStaticClassPrioForEach([&](Pelko::U32 const& p, auto const&) {
         traceHandlerEntry(
             *this, "void Qos::Agent::PolicyMapConfigSm::handleCoppStaticClassPrio(unsigned int)",
             "handleCoppStaticClassPrio ( {} )", p);
         traceHandlerEntry(
             *this,
             "void Qos::Agent::PolicyMapConfigSm::handleCoppStaticClassPrioCmapName(unsigned int)",
             "handleCoppStaticClassPrioCmapName ( {} )", p);
      });
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassPrio()",
                     "handleClassPrio");
   if (auto const config = pmapConfig())
      config->classPrioForEach([&](Pelko::U32 const& p, auto const&) {
         traceHandlerEntry(*this,
                           "void Qos::Agent::PolicyMapConfigSm::handleClassPrio(unsigned int)",
                           "handleClassPrio ( {} )", p);
         traceHandlerEntry(
             *this, "void Qos::Agent::PolicyMapConfigSm::handleClassPrioCmapName(unsigned int)",
             "handleClassPrioCmapName ( {} )", p);
      });
   mirrorClassPriorities();
}

void PolicyMapConfigSm::mirrorClassPriorities() {
   if (!initialized()) return;
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   Qos::Agent::mirrorClassPriorities(pmapConfig().ptr(), *status);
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
         pmapClassSm_
             .is(cmapName, cmapStatus, zombie(),
                 [&] { return Pelko::make<PolicyMapClassSm>(cmapStatus, this); })
             ->handleInitialized();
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
   if (commit && env_.scheduler) return classLeavesAfterChange(cmapName);
   classLeaves(cmapName, commit);
}

void PolicyMapConfigSm::classLeavesAfterChange(Pelko::String const& cmapName) {
   leaving_.push_back(cmapName);
   if (!leaveTask_) leaveTask_ = Pelko::make<LeaveTask>(env_.scheduler, this, "Classes leave");
   leaveTask_->scheduleTask();
}

void PolicyMapConfigSm::leaveClasses() {
   auto const names = std::exchange(leaving_, {});
   if (zombie() || !initialized()) return;
   bool committed = false;
   for (auto const& cmapName : names) {
      if (!pmapClassSm_.find(cmapName)) continue;
      bool const used = pmapConfig() && pmapConfig()->classAction(cmapName);
      if (used && cmapTypeStatus_ && cmapTypeStatus_->cmap(cmapName)) continue;
      classLeaves(cmapName, !committed);
      committed = true;
   }
}

void PolicyMapConfigSm::classLeaves(Pelko::String const& cmapName, bool commit) {
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   Pelko::Ptr<PolicyMapClassSm> const leaving(pmapClassSm_.find(cmapName));
   leaving->doPrepareToDie(commit);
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
