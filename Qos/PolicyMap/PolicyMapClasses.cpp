// The classes of a policy-map: the followers of its class actions, its
// class-default action and its class priorities, the mirror of each into
// the status, and the followers of the class-map statuses the class
// actions use.
#include "Qos/PolicyMap/PolicyMapClasses.h"

#include <vector>

#include "Qos/PolicyMap/ClassActionMirror.h"
#include "Qos/PolicyMap/ClassActionTree.h"
#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"
#include "Qos/PolicyMap/PolicyMapClassHooks.h"
#include "Qos/PolicyMap/PolicyMapClassMaps.h"
#include "Qos/PolicyMap/PolicyMapSharedPolicers.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// A null action counts as having none, so callers can pass the result of a lookup or a deletion
// directly.
bool hasDropPrecedence(Pelko::Ptr<Qos::ClassAction const> const& action) {
   return action && action->policyAction(Qos::ActionType::actionSetDropPrecedence_);
}

}  // namespace

void PolicyMapClasses::dropPrecedenceChanged() const {
   if (env().servicePolicies)
      env().servicePolicies->updateServicePolicyDP1Status(mapType(), pmapName());
}

// Until the machine is initialized, the handlers called from here write their trace entries and
// return, so the lasting effect is the followers themselves.
void PolicyMapClasses::followClasses() {
   auto const config = pmapConfig();
   if (!config) return;
   config->classActionForEach([&](Pelko::String const& name, auto const&) { onClassAction(name); });
   // The class-default reactor is set on the owner before the class-default action gets its
   // follower.
   owner_.classDefaultIs(config->classDefault());
   onClassActionDefault();
   config->classPrioForEach([&](Pelko::U32 const& p, auto const&) { onClassPrio(p); });
   config->coppStaticClassPrioForEach(
       [&](Pelko::U32 const& p, auto const&) { onCoppStaticClassPrio(p); });
}

// Only followers and reactors go; the mirrored entries in the status stay.
void PolicyMapClasses::dropClasses() {
   classAction_.delAll();
   owner_.classDefaultDel();
   classActionDefault_.delAll();
   classPrio_.delAll();
   coppStaticClassPrio_.delAll();
   classMaps_.release();
}

// Each handler runs before the follower of its entry is made, re-pointed
// or removed.
void PolicyMapClasses::onClassAction(Pelko::String const& cmapName) {
   // The configuration is read again after the handler; a null entry there means the class action
   // went, and its follower goes with it.
   handleClassAction(cmapName);
   auto const config = pmapConfig();
   followTree(classAction_, cmapName, config ? config->classAction(cmapName) : nullptr, this,
              classActionShape(), zombie());
}

void PolicyMapClasses::onClassActionDefault() {
   handleClassActionDefault();
   auto const config = pmapConfig();
   followTree(classActionDefault_, 0, config ? config->classActionDefault() : nullptr, this,
              classActionShape(), zombie());
}

void PolicyMapClasses::onClassPrio(Pelko::U32 const& priority) {
   handleClassPrio(priority);
   auto const config = pmapConfig();
   auto const entry = config ? config->classPrio(priority) : nullptr;
   // This must be worked out before followTree removes the follower, or the find would come back
   // empty and the deletion entry would not be written. A missing priority that had no follower
   // writes no deletion entry.
   bool const gone = !entry && classPrio_.find(priority);
   followTree(classPrio_, priority, entry, this, classPriorityShape(), zombie());
   if (gone)
      traceHandlerEntry(*this,
                        "void Qos::Agent::PolicyMapConfigSm::handleClassPrioDeletion(unsigned int)",
                        "handleClassPrioDeletion ( {} )", priority);
}

void PolicyMapClasses::onCoppStaticClassPrio(Pelko::U32 const& priority) {
   handleCoppStaticClassPrio(priority);
   auto const config = pmapConfig();
   followTree(coppStaticClassPrio_, priority,
              config ? config->coppStaticClassPrio(priority) : nullptr, this, classPriorityShape(),
              zombie());
}

// Finds which mirror to run from the top of the changed tree. The handlers and their trace entries
// are not involved.
void PolicyMapClasses::subtreeChanged(ConfigTreeFollower& top) {
   if (zombie()) return;
   // The class-default is tested first and by identity, because its action could also pass the
   // cast below and would then be mirrored as a named class.
   if (classActionDefault_.find(0) == &top) {
      mirrorClassActionDefault(true);
   } else if (auto const* action = dynamic_cast<Qos::ClassAction const*>(top.notifier().ptr())) {
      mirrorClass(action->actionName(), true);
   } else {
      // What remains is a follower of either priority collection. The priorities are mirrored as a
      // whole, so the key is not needed.
      mirrorClassPriorities();
   }
}

bool PolicyMapClasses::colorAwareAndCouplingEnabled() {
   return Toggle::getToggleState("ColorAwareAndCouplingPolicer");
}

void PolicyMapClasses::handleClassAction(Pelko::String const& cmapName) {
   traceHandlerEntry(*this,
                     "void Qos::Agent::PolicyMapConfigSm::handleClassAction(Pelko::String const&)",
                     "handleClassAction ( {} )", cmapName);
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   // The deletion step reads the class from the status, so it must come before mirrorClass deletes
   // it there.
   if (!pmapConfig() || !pmapConfig()->classAction(cmapName))
      handleClassActionDeletion(*status, cmapName);
   mirrorClass(cmapName, true);
   // If the class action went, toFollow gives null, and with commit false the class-map's follower
   // and counters go at once instead of being queued.
   classMaps_.updatePolicyClassSm(cmapName, false);
}

void PolicyMapClasses::handleClassActionDeletion(Qos::PolicyMapStatus& status,
                                                 Pelko::String const& cmapName) {
   traceHandlerEntry(
       *this, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDeletion(Pelko::String const&)",
       "handleClassActionDeletion ( {} )", cmapName);
   // The status may lack the class, for instance when it was never mirrored; then there are no
   // actions to trace.
   if (auto const gone = status.classAction(cmapName)) hooks_.traceClassDeletion(*gone, false);
   if (mapType() == Qos::mapQos_) policers_.deleteCmapAllPolicerChangeNotifiees(cmapName);
}

// Brings one class in the status in line with the configuration, whether it was added, changed or
// removed. The start-up replay passes shared as false and so leaves out the shared policers.
void PolicyMapClasses::mirrorClass(Pelko::String const& cmapName, bool shared) {
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classAction(cmapName) : nullptr;
   // For a configured class the mirror reports the change. For a removed one, the deleted action
   // tells: if it set drop precedence, the service policies must hear that it went.
   bool dpChanged = false;
   if (config)
      dpChanged = mirrorClassAction(*config, *status->classActionIs(cmapName),
                                    colorAwareAndCouplingEnabled(), owner_, false);
   else
      dpChanged = hasDropPrecedence(status->classActionDel(cmapName));
   // The notice comes after the status is written, so whoever reads the status on it finds the new
   // state.
   if (dpChanged) dropPrecedenceChanged();
   if (!config)
      policers_.dropCmapNotifiees(cmapName);
   else if (shared)
      policers_.handleSharedPolicers(cmapName, false);
}

// The start-up replay of one configured class.
void PolicyMapClasses::replayClass(Pelko::String const& cmapName) {
   auto const config = pmapConfig() ? pmapConfig()->classAction(cmapName) : nullptr;
   if (!config) return;
   mirrorClass(cmapName, false);
   hooks_.replayClassEntries(*config, false);
   // Making a follower does not commit; the true matters only if a follower already exists and is
   // rebound or removed.
   classMaps_.updatePolicyClassSm(cmapName, true);
}

void PolicyMapClasses::handleClassActionDefault() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDefault()",
                     "handleClassActionDefault");
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   // Traced before mirrorClassActionDefault deletes the status action that the trace reads.
   if (!pmapConfig() || !pmapConfig()->classActionDefault())
      if (auto const gone = status->classActionDefault()) hooks_.traceClassDeletion(*gone, true);
   mirrorClassActionDefault(true);
}

void PolicyMapClasses::mirrorClassActionDefault(bool shared) {
   if (!initialized()) return;
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   auto const config = pmapConfig() ? pmapConfig()->classActionDefault() : nullptr;
   auto action = status->classActionDefault();
   // Taken before the status action can be deleted or replaced below, since its old state is lost
   // after that.
   bool const dpBefore = hasDropPrecedence(action);
   if (!config) {
      // Its notifiees go with it: a notification would find no policer.
      policers_.dropCmapNotifiees(BuiltInNames::classDefault);
      status->classActionDefaultDel();
      if (dpBefore) dropPrecedenceChanged();
      return;
   }
   // A status action of another name is replaced by an empty one.
   if (!action || action->actionName() != config->actionName())
      action = status->classActionDefaultIs(config->actionName());
   // The second test covers a replaced action. If the old one set drop precedence and the new
   // name's does not, the mirror starts from an empty action and may see no change, but dpBefore
   // is true and the state now is false, so the service policies are told.
   if (mirrorClassAction(*config, *action, colorAwareAndCouplingEnabled(), owner_, true) ||
       dpBefore != hasDropPrecedence(action))
      dropPrecedenceChanged();
   // Shared policers come after the mirror, so the status action is already in place for them.
   if (shared) policers_.handleSharedPolicers(BuiltInNames::classDefault, true);
}

// The priority serves the trace entry only; the mirror always covers the whole set of priorities.
void PolicyMapClasses::handleClassPrio(Pelko::U32 priority) {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassPrio(unsigned int)",
                     "handleClassPrio ( {} )", priority);
   mirrorClassPriorities();
}

void PolicyMapClasses::handleCoppStaticClassPrio(Pelko::U32 priority) {
   traceHandlerEntry(*this,
                     "void Qos::Agent::PolicyMapConfigSm::handleCoppStaticClassPrio(unsigned int)",
                     "handleCoppStaticClassPrio ( {} )", priority);
   mirrorClassPriorities();
}

// Writes the entries for all configured priorities, the static ones first, and then mirrors once.
// Two static and three plain priorities give four and six entries inside the loops, but still a
// single mirror.
void PolicyMapClasses::handleClassPrio() {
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

void PolicyMapClasses::mirrorClassPriorities() {
   if (!initialized()) return;
   auto const status = pmapStatus();
   PELKO_ASSERT_MSG(status, "pmapStatus");
   // The qualified name is needed: the member of the same name hides the free function. The
   // configuration may be null and is passed on as a plain pointer.
   Qos::Agent::mirrorClassPriorities(pmapConfig().ptr(), *status);
}

void PolicyMapClasses::removeStaleClasses(Qos::PolicyMapStatus& status) {
   auto const config = pmapConfig();
   std::vector<Pelko::String> stale;
   status.classActionForEach([&](Pelko::String const& name, auto const&) {
      // Without a configuration, every class in the status is stale. Names are gathered first so
      // that the walk does not run over a collection being changed.
      if (!config || !config->classAction(name)) stale.push_back(name);
   });
   for (auto const& name : stale) status.classActionDel(name);
   // Class-map entries are judged by their followers rather than by the configuration, so this
   // relies on replayClass having made the followers.
   classMaps_.removeStaleClassMaps(status);
}

void PolicyMapClasses::notificationActiveIs(bool on) {
   classAction_.notificationActiveIs(on);
   // The class-default reactor is held by the owner outside the collections and may be absent, so
   // it is switched separately. The class-map followers are not reached from here;
   // PolicyMapClassMaps has its own switch.
   if (auto* const classDefault = owner_.classDefault()) classDefault->hasNotificationActiveIs(on);
   classActionDefault_.notificationActiveIs(on);
   classPrio_.notificationActiveIs(on);
   coppStaticClassPrio_.notificationActiveIs(on);
}

void PolicyMapClasses::zombieIs(bool zombie) {
   classAction_.zombieIs(zombie);
   if (auto* const classDefault = owner_.classDefault()) classDefault->kivDoZombieReactors(zombie);
   classActionDefault_.zombieIs(zombie);
   classPrio_.zombieIs(zombie);
   coppStaticClassPrio_.zombieIs(zombie);
}

// Events inside a tree go to the hooks; bringing the status in line is left to subtreeChanged.
void PolicyMapClasses::eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) {
   hooks_.eventReached(path, event);
}

// The start-up replay of the classes.
void PolicyMapClasses::replay(Qos::PolicyMapStatus& status) {
   // The entry is written directly instead of calling handleClassActionDefault, which would also
   // bring the shared policers in line.
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDefault()",
                     "handleClassActionDefault");
   mirrorClassActionDefault(false);
   if (auto const config = pmapConfig()) {
      if (auto const classActionDefault = config->classActionDefault())
         hooks_.replayClassEntries(*classActionDefault, true);
      config->classActionForEach(
          [&](Pelko::String const& name, auto const&) { replayClass(name); });
   }
   // Last, because a class-map whose follower has not been made yet would be taken for stale and
   // lose its counters.
   removeStaleClasses(status);
}

}  // namespace Qos::Agent
