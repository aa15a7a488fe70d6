// The policy-map type machine: one policy-map machine and status entry per
// configured policy-map of its map type.
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"

#include <ostream>

#include <fmt/core.h>

#include "Qos/PolicyMap/PolicingStatusTree.h"
#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

struct PmapRules {
   static constexpr ChildAttr attr{"pmapConfigSm", "Qos::Agent::PolicyMapTypeConfigSm"};
};

// A null status gives a null result, and pmapConfigSmIs compares that result by pointer, so a
// class-map type status that came, went or was replaced makes an existing machine unfit to keep.
Pelko::Ptr<Qos::ClassMapTypeStatus> cmapTypeStatusOf(Pelko::Ptr<Qos::Status> const& status,
                                                     Qos::MapType type) {
   return status ? status->cmapType(type) : nullptr;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, PolicyMapTypeConfigSm const& sm) {
   return os << fmt::format("PolicyMapTypeConfigSm( {} )::", sm.mapType());
}

// The base follows the configuration entity first, then the two status inputs are set.
// handleInitialized runs from the body, when every member is constructed, because it already fills
// the collections and makes policy-map machines.
PolicyMapTypeConfigSm::PolicyMapTypeConfigSm(
    PolicyMapEnv const& env, Pelko::Ptr<Qos::PolicyMapTypeConfig const> const& pmapTypeConfig)
    : ChildSm(pmapTypeConfig, env.host),
      env_(env),
      aclHwStatus_(env.aclHwStatus),
      status_(env.status) {
   startUp([&] { handleInitialized(); });
}

// The machines go without preparing to die: their statuses stay.
PolicyMapTypeConfigSm::~PolicyMapTypeConfigSm() {
   tearDown([&] {
      // The task was given a raw pointer to this machine, so the pointer is cleared before
      // anything else goes; a run that is still scheduled then has no owner to call.
      if (policerNotifications_) policerNotifications_->ownerIs(nullptr);
      // Marked a zombie before the collections are emptied, so that subtreeChanged and
      // notifyPolicerChanges return early if a removal below triggers them.
      kivDoZombieReactors(true);
      pmapConfigSm_.delAll();
      policingStatus_.delAll();
      namedPolicerFollowers_.delAll();
   });
}

// Without a configuration the control-plane type stands in, so the status lookup and builtIn then
// answer for the control plane.
Qos::MapType PolicyMapTypeConfigSm::mapType() const {
   return pmapTypeConfig() ? pmapTypeConfig()->type() : Qos::mapControlPlane_;
}

// The name counts only together with its own map type: "default-pdp-policy" under the QoS type is
// an ordinary policy-map and gets the full removal in pmapConfigSmDel.
bool PolicyMapTypeConfigSm::builtIn(Pelko::String const& name) const {
   return (mapType() == Qos::mapControlPlane_ && name == BuiltInNames::coppPolicyMap) ||
          (mapType() == Qos::mapPdp_ && name == BuiltInNames::defaultPdpPolicyMap);
}

// Looked up anew on each call, so no caller works on a type status kept from before; null when
// there is no status at all.
Pelko::Ptr<Qos::PolicyMapTypeStatus> PolicyMapTypeConfigSm::pmapTypeStatus() const {
   return env_.status ? env_.status->pmapType(mapType()) : nullptr;
}

void PolicyMapTypeConfigSm::onNotificationActive(bool on) {
   pmapConfigSm_.notificationActiveIs(on);
   policingStatus_.notificationActiveIs(on);
   namedPolicerFollowers_.notificationActiveIs(on);
}

// Only the policing-status follower takes the mark here. The policy-map machines are not told, and
// the named policer followers go on delivering to a zombie.
void PolicyMapTypeConfigSm::onZombie(bool zombie) {
   policingStatus_.zombieIs(zombie);
}

void PolicyMapTypeConfigSm::subtreeChanged(ConfigTreeFollower&) {
   if (zombie() || !pcnManager_) return;
   // Without a scheduler the registry is told at once, from inside the change, so the writes of
   // one edit are not gathered into a single notification.
   if (!env_.scheduler) return notifyPolicerChanges();
   // Made at the first change and kept; later changes schedule the same task again.
   if (!policerNotifications_)
      policerNotifications_ = Pelko::make<PolicerNotifications>(
          env_.scheduler, this, "Notify the policer change notifiees");
   policerNotifications_->scheduleTask();
}

void PolicyMapTypeConfigSm::notifyPolicerChanges() {
   // Both conditions are tested again because the task runs later than subtreeChanged, and the
   // machine may have become a zombie in between.
   if (!zombie() && pcnManager_) pcnManager_->registry().policingStatusChanged();
}

void PolicyMapTypeConfigSm::handleInitialized() {
   std::string const head = fmt::format("PolicyMapTypeConfigSm( {} )::", mapType());
   TRACE_AT(policyMapTracer(), 8, "{}handleInitialized", head);
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapTypeConfigSm::handleInitialized()");
   // The start-up pass runs once per machine: the flag is set right after this check, so a second
   // call stops here.
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   // reconcileStatus uses the type status without a null check and relies on this assertion.
   PELKO_ASSERT_MSG(pmapTypeStatus(), "pmapTypeStatus");
   // The QoS policy-maps register their shared policers with the manager
   // from their construction on, so it comes first.
   if (mapType() == Qos::mapQos_)
      pcnManager_ = Qos::policerChangeNotificationManagerFactory(env_.status->policingStatus(),
                                                                 env_.status->qosPolicingMap());
   // Map types other than QoS have no manager, so they follow no policing status and
   // subtreeChanged has nothing to tell.
   if (pcnManager_)
      followTree(policingStatus_, 0, pcnManager_->policingStatus(), this, policingStatusShape(),
                 zombie());
   namedPolicerFollowers_.followAll();
   if (pmapTypeConfig()) {
      for (Pelko::String const* name = pmapTypeConfig()->pmapFirstKey(); name;) {
         // The key is copied and the next one is looked up from the copy, so no pointer into the
         // collection is held while the handler runs.
         Pelko::String const current = *name;
         handlePolicyMapConfig(current);
         name = pmapTypeConfig()->pmapNextKey(current);
      }
   }
   // Comes after the loop, so it visits the entries left by an earlier run as well as those the
   // loop has just ensured.
   reconcileStatus();
}

void PolicyMapTypeConfigSm::reconcileStatus() {
   std::string const head = fmt::format("PolicyMapTypeConfigSm( {} )::", mapType());
   auto const typeStatus = pmapTypeStatus();
   // The callback may delete the entry it is visiting, so pmapForEach has to allow that.
   typeStatus->pmapForEach(
       [&](Pelko::String const& name, Pelko::Ptr<Qos::PolicyMapStatus> const& s) {
          auto const config = pmapTypeConfig() ? pmapTypeConfig()->pmap(name) : nullptr;
          if (!config) {
             // Built-in names too: a status stands with its configuration.
             typeStatus->pmapDel(name);
             return;
          }
          // With a configured unique id of 7 against 5 in the status and a version of 3, the
          // change mark is set and the version becomes 4. The status's own unique id is not
          // written here.
          if (config->uniqueId() != s->uniqueId()) {
             s->cfgChangeIs(true);
             s->versionIs(s->version() + 1);
          }
          TRACE_AT(policyMapTracer(), 8, "{}handleInitialized ( {}, version: {}, uniqueId: {} )",
                   head, name, s->version(), s->uniqueId());
       });
}

void PolicyMapTypeConfigSm::handlePolicyMapConfig(Pelko::String const& name) {
   TRACE_AT(policyMapTracer(), 8, "PolicyMapTypeConfigSm( {} )::handlePolicyMapConfig( {} )",
            mapType(), name);
   auto const typeStatus = pmapTypeStatus();
   PELKO_ASSERT_MSG(typeStatus, "pmapTypeStatus");
   Pelko::Ptr<Qos::PolicyMapConfig const> const config =
       pmapTypeConfig() ? pmapTypeConfig()->pmap(name) : nullptr;
   if (!config) {
      // The machine goes before the status entry, since its withdrawal may still work on that
      // entry.
      pmapConfigSmDel(name, true);
      typeStatus->pmapDel(name);
      return;
   }
   // A configuration entry replaced under its name: the machine of the old
   // one goes as for a removal, then the new one is made.
   if (auto const existing = pmapConfigSm_.find(name); existing && existing->pmapConfig() != config)
      pmapConfigSmDel(name, false);
   // The reverse order of a removal: the status entry is there before the machine that works on it
   // is made.
   typeStatus->pmapIs(name);
   pmapConfigSmIs(config);
}

// Keeps the machine only if its configuration, class-map type status and environment are all the
// current ones; a difference in one of them makes a new machine under the same name. Calling it
// again with unchanged inputs therefore changes nothing.
void PolicyMapTypeConfigSm::pmapConfigSmIs(Pelko::Ptr<Qos::PolicyMapConfig const> const& config) {
   auto const cmapTypeStatus = cmapTypeStatusOf(env_.status, mapType());
   pmapConfigSm_.is(
       nonNullArg(config, PmapRules::attr)->pmapName(),
       [&](PolicyMapConfigSm const& sm) {
          return sm.pmapConfig() == config && sm.cmapTypeStatus() == cmapTypeStatus &&
                 sm.env() == env_;
       },
       [&] { return PolicyMapConfigSm::PolicyMapConfigSmIs(env_, this, cmapTypeStatus, config); },
       PmapRules::attr);
}

// A built-in policy-map's machine refuses to prepare to die: one whose
// configuration went anyway withdraws its status all the same, as a start
// without that configuration has none; one replaced under its name leaves
// the status to its successor.
void PolicyMapTypeConfigSm::pmapConfigSmDel(Pelko::String const& name, bool removed) {
   bool const builtInName = builtIn(name);
   // The last callback clears the machine's raw pointer to this owner, because a reference held
   // elsewhere can keep the machine alive after it has left the collection.
   pmapConfigSm_.retire(
       name,
       [&](PolicyMapConfigSm& sm) {
          if (!builtInName)
             sm.doPrepareToDie();
          else if (removed)
             sm.withdraw();
       },
       [](PolicyMapConfigSm& sm) { sm.configSmIs(nullptr); });
}

void PolicyMapTypeConfigSm::handleVersionQueueCapability() {
   TRACE_AT(policyMapTracer(), 8, "PolicyMapTypeConfigSm( {} )::handleVersionQueueCapability",
            mapType());
   pmapConfigSm_.forEach([](Pelko::String const&, PolicyMapConfigSm& sm) {
      // A machine that is a zombie no longer writes its version-queue conditions, so it is passed
      // over.
      if (!sm.zombie()) sm.commit().handleVersionQueueConditions();
   });
}

// Runs for a replaced policing status and for a replaced QoS policing map alike; both are read
// afresh from the status, so the manager gets the pair that stands now.
void PolicyMapTypeConfigSm::handlePolicingStatus() {
   TRACE_AT(policyMapTracer(), 8, "PolicyMapTypeConfigSm( {} )::handlePolicingStatus", mapType());
   if (!pcnManager_) return;
   Pelko::Ptr<Qos::PolicingStatus const> const policingStatus = env_.status->policingStatus();
   // The notifiees are told of what changed with the replacement first;
   // the follower then follows the new entity.
   pcnManager_->policingStatusIs(policingStatus, env_.status->qosPolicingMap());
   // The follower sits under the single key 0, so following the new entity takes the place of the
   // old follower instead of adding a second one.
   followTree(policingStatus_, 0, policingStatus, this, policingStatusShape(), zombie());
}

// No zombie check here: the status input is delivered always, and the named policers are passed on
// in that state too.
void PolicyMapTypeConfigSm::handleNamedPolicerStatus(Pelko::String const& policerName) {
   namedPolicerFollowers_.handleNamedPolicerStatus(policerName);
}

}  // namespace Qos::Agent
