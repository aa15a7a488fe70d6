// The policy-map machine: construction, the start-up replay, the ACL-slice
// machines and tear-down. The commit is in PolicyMapCommit.cpp.
#include "Qos/PolicyMap/PolicyMapConfigSm.h"

#include <exception>
#include <ostream>
#include <vector>

#include <fmt/format.h>

#include "Qos/PolicyMap/ClassDefaultReactor.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// A slice machine is named after its directory entry.
struct SliceOwner {
   PolicyMapConfigSm& sm;
   Pelko::String const& sliceName;
};

struct SliceRules : FollowRules {
   static constexpr ChildAttr attr{"aclSliceHwStatusSm", "Qos::Agent::PolicyMapConfigSm"};
   static Pelko::Ptr<AclSliceHwStatusSm> make(Pelko::Ptr<Qos::AclSliceHwStatus const> const& entry,
                                              SliceOwner& owner) {
      return AclSliceHwStatusSm::AclSliceHwStatusSmIs(owner.sliceName, entry, &owner.sm);
   }
};

}  // namespace

Trace::Facility& policyMapTracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

std::ostream& operator<<(std::ostream& os, PolicyMapConfigSm const& sm) {
   return os << sm.prefix();
}

PolicyMapConfigSm::PolicyMapConfigSm(PolicyMapEnv const& env,
                                     PolicyMapTypeConfigSm* pmapTypeConfigSm,
                                     Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
                                     Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig)
    : ChildSm(pmapConfig, pmapTypeConfigSm),
      env_(env),
      cmapTypeStatus_(cmapTypeStatus),
      mapType_(pmapTypeConfigSm ? pmapTypeConfigSm->mapType()
               : pmapConfig     ? pmapConfig->type()
                                : Qos::mapControlPlane_),
      pcnManager_(pmapTypeConfigSm ? pmapTypeConfigSm->pcnManager() : nullptr) {
   subscriptionIs(aclSliceHwStatusDirSub_, env_.aclSliceHwStatusDir, &aclSliceHwStatusDirDispatch,
                  true);
   subscriptionIs(cmapTypeStatusSub_, cmapTypeStatus_, &cmapTypeStatusDispatch, true);
   try {
      followNamedPolicers();
      followClasses();
      handleAclSliceHwStatus();
      handleInitialized();
   } catch (...) {
      // Nothing registered by a machine that never came to be stays behind.
      release();
      throw;
   }
}

PolicyMapConfigSm::~PolicyMapConfigSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      release();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void PolicyMapConfigSm::release() {
   if (leaveTask_) leaveTask_->ownerIs(nullptr);
   deleteAllPolicerChangeNotifiees();
   aclSliceHwStatusDirSub_.unsubscribe();
   cmapTypeStatusSub_.unsubscribe();
   namedPolicerStatus_.delAll();
   aclSliceHwStatusSm_.delAll();
   dropClasses();
}

std::string PolicyMapConfigSm::prefix() const {
   return fmt::format("PolicyMapConfigSm( {}, {} )::", pmapName(), mapType());
}

Pelko::String PolicyMapConfigSm::pmapName() const {
   return pmapConfig() ? pmapConfig()->pmapName() : Pelko::String();
}

Qos::MapType PolicyMapConfigSm::mapType() const {
   return mapType_;
}

Pelko::Ptr<Qos::PolicyMapTypeStatus> PolicyMapConfigSm::pmapTypeStatus() const {
   return env_.status ? env_.status->pmapType(mapType()) : nullptr;
}

Pelko::Ptr<Qos::PolicyMapStatus> PolicyMapConfigSm::pmapStatus() const {
   auto const typeStatus = pmapTypeStatus();
   return typeStatus ? typeStatus->pmap(pmapName()) : nullptr;
}

void PolicyMapConfigSm::onNotificationActive(bool on) {
   subscriptionIs(aclSliceHwStatusDirSub_, env_.aclSliceHwStatusDir, &aclSliceHwStatusDirDispatch,
                  on);
   aclSliceHwStatusSm_.notificationActiveIs(on);
   subscriptionIs(cmapTypeStatusSub_, cmapTypeStatus_, &cmapTypeStatusDispatch, on);
   classAction_.notificationActiveIs(on);
   if (classDefault_) classDefault_->hasNotificationActiveIs(on);
   classActionDefault_.notificationActiveIs(on);
   classPrio_.notificationActiveIs(on);
   coppStaticClassPrio_.notificationActiveIs(on);
   pmapClassSm_.notificationActiveIs(on);
   namedPolicerStatus_.notificationActiveIs(on);
   notifieeSm_.notificationActiveIs(on);
}

void PolicyMapConfigSm::handleInitialized() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleInitialized()",
                     "handleInitialized");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   auto const typeStatus = pmapTypeStatus();
   PELKO_ASSERT_MSG(typeStatus, "pmapTypeStatus");
   auto const status = typeStatus->pmapIs(pmapName());
   PELKO_ASSERT_MSG(status, "pmapStatus");
   bool const shared = pmapConfig() && pmapConfig()->shared();
   TRACE_AT(policyMapTracer(), 8,
            "{}void Qos::Agent::PolicyMapConfigSm::handleInitialized() shared: {}", prefix(),
            shared);
   status->sharedIs(shared);
   if (mapType() == Qos::mapPdp_ && pmapName() == BuiltInNames::defaultPdpPolicyMap)
      status->versionIs(1);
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
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleClassActionDefault()",
                     "handleClassActionDefault");
   mirrorClassActionDefault(false);
   if (auto const config = pmapConfig()) {
      if (auto const classActionDefault = config->classActionDefault())
         replayClassEntries(*classActionDefault, true);
      config->classActionForEach(
          [&](Pelko::String const& name, auto const&) { replayClass(name); });
   }
   removeStaleClasses(*status);
   if (env_.host) env_.host->updateHwShadow(mapType(), pmapName());
   handleClassPrio();
   // The class-default class-map, reconciled match by match.
   handleClassDefault();
   handleClassDefaultCpType();
   handleClassDefaultCpStaticType();
   handleClassDefaultMatchCondition();
   handleClassDefaultDisabled();
   mirrorClassDefaultMatches();
}

void PolicyMapConfigSm::doPrepareToDie() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::doPrepareToDie()",
                     "doPrepareToDie");
   auto const typeStatus = pmapTypeStatus();
   PELKO_ASSERT_MSG(typeStatus, "pmapTypeStatus");
   PELKO_ASSERT_MSG(
       !(mapType() == Qos::mapControlPlane_ && pmapName() == BuiltInNames::coppPolicyMap),
       "pmapName() != \"copp-system-policy\"");
   PELKO_ASSERT_MSG(!(mapType() == Qos::mapPdp_ && pmapName() == BuiltInNames::defaultPdpPolicyMap),
                    "pmapName() != Qos::PolicyMapNames().defaultPdpPmapName()");
   // Every class goes through its deletion, then the status goes whole:
   // nothing of the classes is committed on the way.
   if (auto const status = typeStatus->pmap(pmapName())) {
      std::vector<Pelko::String> names;
      status->classActionForEach(
          [&](Pelko::String const& name, auto const&) { names.push_back(name); });
      for (auto const& name : names) {
         traceHandlerEntry(
             *this,
             "void Qos::Agent::PolicyMapConfigSm::handleClassActionDeletion(Pelko::String const&)",
             "handleClassActionDeletion ( {} )", name);
         if (auto const action = status->classAction(name)) traceClassDeletion(*action, false);
         if (mapType() == Qos::mapQos_) deleteCmapAllPolicerChangeNotifiees(name);
      }
   }
   if (mapType() == Qos::mapQos_) deleteCmapAllPolicerChangeNotifiees(BuiltInNames::classDefault);
   deleteAllPolicerChangeNotifiees();
   namedPolicerStatus_.delAll();
   dropClasses();
   typeStatus->pmapDel(pmapName());
   updateServicePolicyVersion();
}

void PolicyMapConfigSm::handleAclSliceHwStatus() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapConfigSm::handleAclSliceHwStatus()",
                     "handleAclSliceHwStatus");
   if (!env_.aclSliceHwStatusDir) return;
   env_.aclSliceHwStatusDir->entityPtrIteratorConst(
       [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const&) {
          handleAclSliceHwStatus(name);
       });
}

void PolicyMapConfigSm::handleAclSliceHwStatus(Pelko::String const& sliceName) {
   traceHandlerEntry(
       *this, "void Qos::Agent::PolicyMapConfigSm::handleAclSliceHwStatus(Pelko::String const&)",
       "handleAclSliceHwStatus( {} )", sliceName);
   Pelko::Ptr<Qos::AclSliceHwStatus const> const slice =
       env_.aclSliceHwStatusDir
           ? env_.aclSliceHwStatusDir->entryOf<Qos::AclSliceHwStatus>(sliceName)
           : nullptr;
   SliceOwner owner{*this, sliceName};
   aclSliceHwStatusSm_.follow<SliceRules>(sliceName, slice, owner);
}

void PolicyMapConfigSm::aclSliceHwStatusDirDispatch(Pelko::Publisher const*,
                                                    Pelko::Subscriber* subscriber,
                                                    Pelko::FieldId attr, void const* key,
                                                    void const*) {
   runGuarded(static_cast<PolicyMapConfigSm*>(subscriber->owner()), [&](PolicyMapConfigSm& sm) {
      if (attr != Kiv::Dir::Attr::entry || sm.zombie()) return;
      sm.handleAclSliceHwStatus(keyOf<std::string>(key));
   });
}

}  // namespace Qos::Agent
