// The policy-map machine: construction, the routing of its inputs, the
// start-up replay and tear-down.
#include "Qos/PolicyMap/PolicyMapConfigSm.h"

#include "Qos/PolicyMap/PolicyMapCollaborators.h"

#include <ostream>
#include <vector>

#include <fmt/core.h>

#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Mirrors one policy-map's configuration into its status and coordinates the collaborators in
// parts_ that do the detailed work. Construction follows the classes, takes in the ACL slices and
// runs handleInitialized once, which creates the status entry and replays the classes and the
// class-default into it. Later changes come in through onFollowed and InputHooks, which pass them
// to a collaborator or to the class-default handlers. A policy-map leaves through doPrepareToDie,
// which refuses two built-in ones, or straight through withdraw; both take the status entry away.
Trace::Facility& policyMapTracer() {
   // Looked up on the first call and kept by reference for the later ones.
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

std::ostream& operator<<(std::ostream& os, PolicyMapConfigSm const& sm) {
   return os << sm.prefix();
}

Pelko::Ptr<PolicyMapConfigSm> PolicyMapConfigSm::PolicyMapConfigSmIs(
    PolicyMapEnv const& env, PolicyMapTypeConfigSm* pmapTypeConfigSm,
    Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
    Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig) {
   return switchedOn(env, pmapTypeConfigSm, cmapTypeStatus, pmapConfig);
}

PolicyMapConfigSm::PolicyMapConfigSm(PolicyMapEnv const& env,
                                     PolicyMapTypeConfigSm* pmapTypeConfigSm,
                                     Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
                                     Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig)
    : ChildSm(pmapConfig, pmapTypeConfigSm),
      ClassDefaultMirror(*this),
      PolicyMapView(static_cast<Pelko::Node const&>(*this)),
      env_(env),
      mapType_(pmapTypeConfigSm ? pmapTypeConfigSm->mapType()
               : pmapConfig     ? pmapConfig->type()
                                : Qos::mapControlPlane_),
      parts_(std::make_unique<Collaborators>(
          *this, pmapTypeConfigSm ? pmapTypeConfigSm->pcnManager() : nullptr)),
      aclSliceHwStatusDir_(env.aclSliceHwStatusDir),
      cmapTypeStatus_(cmapTypeStatus) {
   // The order matters: handleInitialized comes last, because it sets initialized_ and replays the
   // classes that followClasses has begun to follow.
   startUp([&] {
      parts_->classes.followClasses();
      parts_->slices.handleAclSliceHwStatus();
      handleInitialized();
   });
}

// The zombie mark comes before what the machine registered is let go.
PolicyMapConfigSm::~PolicyMapConfigSm() {
   tearDown([&] {
      kivDoZombieReactors(true);
      parts_->release();
   });
}

void PolicyMapConfigSm::InputHooks::onCmap(Pelko::String const& cmapName) {
   sm.parts_->classMaps.handleClassMapStatus(cmapName);
}

void PolicyMapConfigSm::InputHooks::onEntry(std::string const& sliceName) {
   sm.parts_->slices.handleAclSliceHwStatus(sliceName);
}

void PolicyMapConfigSm::onFollowed(Pelko::FieldId attr, void const* key) {
   // A zombie machine drops the change here, before any collaborator sees it.
   if (zombie()) return;
   struct ConfigHooks {
      Collaborators& parts;
      PolicyMapConfigSm& sm;
      void onVersion() { parts.commit.handlePolicyMapConfigVersion(); }
      void onClassAction(Pelko::String const& cmapName) { parts.classes.onClassAction(cmapName); }
      void onClassActionDefault() { parts.classes.onClassActionDefault(); }
      void onClassPrio(Pelko::U32 const& priority) { parts.classes.onClassPrio(priority); }
      void onCoppStaticClassPrio(Pelko::U32 const& priority) {
         parts.classes.onCoppStaticClassPrio(priority);
      }
      void onClassDefault() { sm.onClassDefault(); }
   } hooks{*parts_, *this};
   // Turns the attribute and its key into a call on one of the hooks above. They hold only
   // references, so the struct need not outlive this call.
   Qos::PolicyMapConfig::kivDispatch(hooks, attr, key);
}

std::string PolicyMapConfigSm::prefix() const {
   return fmt::format("PolicyMapConfigSm( {}, {} )::", pmapName(), mapType());
}

// Read from the followed configuration at each call, so code that finds the status entry by this
// name depends on the configuration still being held.
Pelko::String PolicyMapConfigSm::pmapName() const {
   return pmapConfig() ? pmapConfig()->pmapName() : Pelko::String();
}

Pelko::Ptr<Qos::PolicyMapTypeStatus> PolicyMapConfigSm::pmapTypeStatus() const {
   return env_.status ? env_.status->pmapType(mapType()) : nullptr;
}

// Const on the machine does not reach the collaborators: parts_ is a const pointer to a non-const
// struct, so callers get a commit they can change.
PolicyMapCommit& PolicyMapConfigSm::commit() const {
   return parts_->commit;
}

PolicyMapNamedPolicers& PolicyMapConfigSm::namedPolicers() const {
   return parts_->namedPolicers;
}

PolicyMapAclSlices const& PolicyMapConfigSm::slices() const {
   return parts_->slices;
}

PolicyMapClasses const& PolicyMapConfigSm::classes() const {
   return parts_->classes;
}

PolicyMapClassMaps const& PolicyMapConfigSm::classMaps() const {
   return parts_->classMaps;
}

void PolicyMapConfigSm::onNotificationActive(bool on) {
   parts_->slices.notificationActiveIs(on);
   parts_->classes.notificationActiveIs(on);
   parts_->classMaps.notificationActiveIs(on);
   parts_->policers.notificationActiveIs(on);
}

// Carries the mark on to what the collaborators hold. PolicerNotifieeSm, for one, ignores version
// changes once it is a zombie.
void PolicyMapConfigSm::onZombie(bool zombie) {
   parts_->classes.zombieIs(zombie);
   parts_->classMaps.zombieIs(zombie);
   parts_->policers.zombieIs(zombie);
}

void PolicyMapConfigSm::handleInitialized() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleInitialized()",
                     "handleInitialized");
   PELKO_ASSERT(!initialized());
   // Set before the replay, since passes such as PolicyMapSharedPolicers::syncSharedPolicer return
   // at once while this is false.
   initialized_ = true;
   auto const typeStatus = pmapTypeStatus();
   PELKO_ASSERT_MSG(typeStatus, "pmapTypeStatus");
   // Creates the entry or takes up the one already there. It has to exist before the replay:
   // copying a shared policer's profile asserts that it finds the policy-map's status.
   auto const status = typeStatus->pmapIs(pmapName());
   PELKO_ASSERT_MSG(status, "pmapStatus");
   // Without a configuration the policy-map counts as not shared.
   bool const shared = pmapConfig() && pmapConfig()->shared();
   TRACE_AT(policyMapTracer(), 8,
            "{}void Qos::Agent::PolicyMapConfigSm::handleInitialized() shared: {}", prefix(),
            shared);
   status->sharedIs(shared);
   // The built-in PDP policy-map starts at version 1; a version an earlier
   // run committed stands, as the hardware may have programmed it.
   if (mapType() == Qos::mapPdp_ && pmapName() == BuiltInNames::defaultPdpPolicyMap &&
       status->version() == 0)
      status->versionIs(1);
   // A control-plane policy-map gets one counter key, for input. The QoS and PDP types share a
   // branch and get two, one for each direction.
   switch (mapType()) {
      case Qos::mapControlPlane_:
         status->cmapCountersIs({BuiltInNames::coppClassDefault, Qos::Direction::directionInput_});
         break;
      case Qos::mapQos_:
      case Qos::mapPdp_:
         status->cmapCountersIs({BuiltInNames::classDefault, Qos::Direction::directionInput_});
         status->cmapCountersIs({BuiltInNames::classDefault, Qos::Direction::directionOutput_});
         break;
   }
   // The classes, reconciled with what an earlier run left.
   parts_->classes.replay(*status);
   // The poller is optional; without one there is no shadow to refresh.
   if (auto* const poller = env_.counters()) poller->updateHwShadow(mapType(), pmapName());
   parts_->classes.handleClassPrio();
   // The class-default class-map, reconciled match by match.
   handleClassDefault();
   handleClassDefaultCpType();
   handleClassDefaultCpStaticType();
   handleClassDefaultMatchCondition();
   handleClassDefaultDisabled();
   mirrorClassDefaultMatches();
}

// The assertions come before withdraw, so a refused policy-map still has its status, notifiees and
// classes untouched when the assertion fires.
void PolicyMapConfigSm::doPrepareToDie() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::doPrepareToDie()",
                     "doPrepareToDie");
   auto const typeStatus = pmapTypeStatus();
   PELKO_ASSERT_MSG(typeStatus, "pmapTypeStatus");
   // Type and name must both match: a QoS policy-map that carries the control-plane built-in's
   // name passes this check.
   PELKO_ASSERT_MSG(
       !(mapType() == Qos::mapControlPlane_ && pmapName() == BuiltInNames::coppPolicyMap),
       "pmapName() != \"copp-system-policy\"");
   PELKO_ASSERT_MSG(!(mapType() == Qos::mapPdp_ && pmapName() == BuiltInNames::defaultPdpPolicyMap),
                    "pmapName() != Qos::PolicyMapNames().defaultPdpPmapName()");
   withdraw();
}

// Takes the policy-map out of the status in a fixed order: classes, policer notifiees, named
// policers, the status entry, then the service policies. Unlike doPrepareToDie it accepts a
// missing type status and then does nothing.
void PolicyMapConfigSm::withdraw() {
   auto const typeStatus = pmapTypeStatus();
   if (!typeStatus) return;
   // Every class goes through its deletion, then the status goes whole:
   // nothing of the classes is committed on the way.
   if (auto const status = typeStatus->pmap(pmapName())) {
      // The names are gathered first, so that the deletions do not run inside the iteration over
      // the status's classes.
      std::vector<Pelko::String> names;
      status->classActionForEach(
          [&](Pelko::String const& name, auto const&) { names.push_back(name); });
      for (auto const& name : names) parts_->classes.handleClassActionDeletion(*status, name);
   }
   // The class-default is not reached by the loop over named classes. Only QoS policy-maps need
   // this, because syncSharedPolicer registers notifiees for no other map type.
   if (mapType() == Qos::mapQos_)
      parts_->policers.deleteCmapAllPolicerChangeNotifiees(BuiltInNames::classDefault);
   // The notifiees go before the status entry: a version change arriving after pmapDel would lead
   // to a pass that asserts the entry exists.
   parts_->policers.deleteAllPolicerChangeNotifiees();
   // From here on a change of a named policer can no longer make this policy-map commit.
   parts_->namedPolicers.stopFollowing();
   parts_->classes.dropClasses();
   typeStatus->pmapDel(pmapName());
   // Comes after pmapDel, so the service policies rebuild against a status that no longer holds
   // this policy-map.
   parts_->commit.updateServicePolicyVersion();
}

}  // namespace Qos::Agent
