// The shared policers of a policy-map's classes: the policer change
// notifiees of their identities and the copy of the profiles the registry
// resolves into the status. Every pass works from the configuration and the
// registry as they stand, so registration, a change of identity and a
// notification all reach what a fresh start would write.
#include "Qos/PolicyMap/PolicyMapSharedPolicers.h"

#include <string>
#include <vector>

#include <fmt/core.h>

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using PolicerType = InterfacePolicing::PolicerType;

// Keeps the shared policers of each class in step with the registry. For a class and a policer
// type, syncSharedPolicer derives the wanted notifiee key from the configuration, replaces a
// notifiee whose key differs and copies the profile the registry resolves into the status. A
// notifiee's version change comes back through PolicerNotifieeSm into the same pass and ends in a
// commit. A notifiee is held in three places, policyMapNotifiee_ by class, notifieeSm_ with its
// reactor, and the registry, so adding and deleting must touch all three.
constexpr PolicerType sharedTypes[] = {PolicerType::profilePolicer_,
                                       PolicerType::policerInstancePolicer_,
                                       PolicerType::priorityGroupInstancePolicer_};

template <class V, class Set>
void setIfChanged(V const& current, V const& wanted, Set&& set) {
   // Equal values are not written, so a repeated pass over an unchanged profile leaves the status
   // alone.
   if (!(current == wanted)) set(wanted);
}

// The map type as the platform prints it, without its first and last
// character, "!!", the policy-map, "!!", the class.
Pelko::String clientName(Qos::MapType type, Pelko::String const& pmapName,
                         Pelko::String const& cmapName) {
   std::string text = fmt::format("{}", type);
   // A printed type of 8 characters becomes substr(1, 6), its second to seventh characters. Below
   // two characters size() - 2 would wrap around, hence the empty string.
   text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
   return fmt::format("{}!!{}!!{}", text, pmapName, cmapName);
}

void copyProfile(Qos::PolicerConfig const& p, InterfacePolicing::PolicerName const& name,
                 Qos::PolicerTypeConfig& s) {
   // The name is that of the policer configured on the class; the values below come from the
   // profile. Each field is set separately, so a value and its unit belong together only once the
   // whole copy is done.
   setIfChanged(s.policerName(), name, [&](auto const& v) { s.policerNameIs(v); });
   setIfChanged(s.cir(), p.cir(), [&](auto v) { s.cirIs(v); });
   setIfChanged(s.bc(), p.bc(), [&](auto v) { s.bcIs(v); });
   setIfChanged(s.pir(), p.pir(), [&](auto v) { s.pirIs(v); });
   setIfChanged(s.be(), p.be(), [&](auto v) { s.beIs(v); });
   setIfChanged(s.cirUnit(), p.cirUnit(), [&](auto v) { s.cirUnitIs(v); });
   setIfChanged(s.cirMax(), p.cirMax(), [&](auto v) { s.cirMaxIs(v); });
   setIfChanged(s.cirMaxUnit(), p.cirMaxUnit(), [&](auto v) { s.cirMaxUnitIs(v); });
   setIfChanged(s.pirUnit(), p.pirUnit(), [&](auto v) { s.pirUnitIs(v); });
   setIfChanged(s.pirMax(), p.pirMax(), [&](auto v) { s.pirMaxIs(v); });
   setIfChanged(s.pirMaxUnit(), p.pirMaxUnit(), [&](auto v) { s.pirMaxUnitIs(v); });
   setIfChanged(s.bcUnit(), p.bcUnit(), [&](auto v) { s.bcUnitIs(v); });
   setIfChanged(s.beUnit(), p.beUnit(), [&](auto v) { s.beUnitIs(v); });
   setIfChanged(s.colorAware(), p.colorAware(), [&](auto v) { s.colorAwareIs(v); });
   setIfChanged(s.couplingFlag(), p.couplingFlag(), [&](auto v) { s.couplingFlagIs(v); });
}

}  // namespace

// Null without a notification manager, which switches the whole shared-policer pass off.
Qos::PolicerChangeNotificationRegistry* PolicyMapSharedPolicers::registry() const {
   return pcnManager_ ? &pcnManager_->registry() : nullptr;
}

Pelko::Ptr<Qos::ClassAction const> PolicyMapSharedPolicers::configuredClassAction(
    Pelko::String const& cmapName, bool isClassDefault) const {
   auto const config = pmapConfig();
   if (!config) return nullptr;
   // The class-default is held apart from the named classes, so cmapName is not used to find it.
   // Callers still pass the name, as it goes into the notifiee key.
   return isClassDefault ? config->classActionDefault() : config->classAction(cmapName);
}

void PolicyMapSharedPolicers::handleSharedPolicers(Pelko::String const& cmapName,
                                                   bool isClassDefault) {
   // Visits every shared type, configured or not, so a type that has left the configuration also
   // loses its notifiee and its copied values.
   for (auto type : sharedTypes) syncSharedPolicer(cmapName, isClassDefault, type, false);
}

void PolicyMapSharedPolicers::handlePolicingPolicers(Pelko::String const& cmapName,
                                                     bool isClassDefault, PolicerType policerType) {
   // Same pass as handleSharedPolicers, but for one type and with tracing.
   syncSharedPolicer(cmapName, isClassDefault, policerType, true);
}

// Brings one policer of one class to what the configuration and the registry say now. It can be
// repeated at will: with nothing changed it keeps the notifiee and writes no field. It does not
// commit; that is left to the caller.
void PolicyMapSharedPolicers::syncSharedPolicer(Pelko::String const& cmapName, bool isClassDefault,
                                                PolicerType policerType, bool traced) {
   // The default policer is not a shared one, and without a configuration, a registry or the QoS
   // map type there is nothing to register.
   if (policerType == PolicerType::defaultPolicer_ || !pmapConfig() || mapType() != Qos::mapQos_ ||
       !registry())
      return;
   // While the toggle is off the pass returns before it touches either notifiees or status.
   if (!Toggle::getToggleState("QosPMapJvdPriorityGroupPolicer")) return;
   auto& trace = policyMapTracer();
   if (traced)
      trace.text(8, "{}handlePolicingPolicers( {}, {}, {} )", prefix(), cmapName, isClassDefault,
                 policerType);
   if (!initialized()) return;
   auto const action = configuredClassAction(cmapName, isClassDefault);
   bool const configured = action && action->policer(policerType);
   // Empty when the policer is not configured, but also when it is configured without all its
   // identity needs, such as a priority-group instance with no valid priority.
   auto const wanted = createPolicerChangeNotifieeKey(cmapName, isClassDefault, policerType);
   // Whatever is registered now for this type; whether it really is stale is settled by the key
   // comparison below.
   auto stale = getPolicerChangeNotifiee(cmapName, policerType);
   if (traced) {
      char const* what = !configured ? "deleted" : !stale ? "added" : "updated";
      trace.text(9, "{}handlePolicingPolicers The policer action is {} for {}, {}, {}", prefix(),
                 what, cmapName, isClassDefault, policerType);
      if (configured)
         trace.text(8, "{}handlePolicingPolicers isReadyToRegister: {}", prefix(),
                    wanted.has_value());
   }
   // If the class moves from policer A to policer B, the registered key names A and the wanted one
   // B: A's notifiee goes, B's is added and B's profile is copied. With equal keys both steps are
   // skipped and only the copy runs.
   if (stale && (!wanted || stale->key() != *wanted)) {
      deletePolicerChangeNotifiee(cmapName, stale);
      stale = nullptr;
   }
   if (wanted && !stale) addPolicerChangeNotifiee(cmapName, isClassDefault, *wanted);
   // Not ready, gone, or resolving to no profile: no values of any earlier
   // identity stay behind.
   updatePmapStatusPolicersFromRegistry(
       cmapName, isClassDefault, policerType,
       wanted ? registry()->profileConfig(wanted->policerKey()) : nullptr);
}

// Builds the identity under which a class registers for a policer, or returns nothing while the
// configuration does not yet give a complete one.
std::optional<Qos::PolicerChangeNotifieeKey>
PolicyMapSharedPolicers::createPolicerChangeNotifieeKey(Pelko::String const& cmapName,
                                                        bool isClassDefault,
                                                        PolicerType policerType) const {
   auto const action = configuredClassAction(cmapName, isClassDefault);
   auto const policer = action ? action->policer(policerType) : nullptr;
   if (!policer) return std::nullopt;
   auto const& info = policer->policerTypeInfo();
   // The type information must agree with the slot it was found in, and a policer without a name
   // cannot be looked up.
   if (info.policerType() != policerType || info.policerName().value().empty()) return std::nullopt;
   Qos::PolicerKey key(policerType, info.policerName());
   // Only a priority-group instance has the priority in its key, so the same name at two
   // priorities gives two different policers.
   if (policerType == PolicerType::priorityGroupInstancePolicer_) {
      if (info.priority() == Qos::ProfilePriority::invalid()) return std::nullopt;
      key.setPriority(info.priority());
   }
   // The client name separates users of one policer: classes c1 and c2 with the same policer have
   // equal policer keys, but client names ending in "!!c1" and "!!c2", so each gets its own
   // notifiee.
   return Qos::PolicerChangeNotifieeKey(key, clientName(mapType(), pmapName(), cmapName));
}

Pelko::Ptr<Qos::PolicerChangeNotifiee> PolicyMapSharedPolicers::getPolicerChangeNotifiee(
    Pelko::String const& cmapName, PolicerType policerType) const {
   auto const cmap = policyMapNotifiee_ ? policyMapNotifiee_->classMapNotifiee(cmapName) : nullptr;
   if (!cmap) return nullptr;
   Pelko::Ptr<Qos::PolicerChangeNotifiee> found;
   cmap->notifiee().forEach([&](Qos::PolicerChangeNotifieeKey const& key, auto const& n) {
      // The iteration runs to its end, so the test on found keeps the first match. The pass keeps
      // one notifiee for each type, since it deletes the old one before it adds another.
      if (!found && key.policerKey().policerType() == policerType) found = n;
   });
   return found;
}

// Registers a notifiee together with the reactor that listens to it. The caller must have removed
// an earlier one of the same type.
void PolicyMapSharedPolicers::addPolicerChangeNotifiee(Pelko::String const& cmapName,
                                                       bool isClassDefault,
                                                       Qos::PolicerChangeNotifieeKey const& key) {
   policyMapTracer().text(8, "{}addPolicerChangeNotifiee( {}, {} )", prefix(), cmapName, key);
   // syncSharedPolicer has already returned if there is no registry, so this guards other ways in.
   PELKO_ASSERT_MSG(registry(), "pmapTypeConfigSm() != NULL");
   if (!policyMapNotifiee_) policyMapNotifiee_ = Qos::PolicyMapNotifiee::PolicyMapNotifieeIs();
   // The class-map notifiee is filled before the registry learns of it.
   auto const notifiee = policyMapNotifiee_->classMapNotifieeIs(cmapName)->notifieeIs(key, false);
   Pelko::Ptr<Pelko::Node const> const node(notifiee);
   // The reactor is made with the machine's current zombie state and keeps the class name and the
   // class-default flag, which it needs to start the right pass later.
   notifieeSm_.is(key, node, zombie(), [&] {
      return Pelko::make<PolicerNotifieeSm>(notifiee, this, cmapName, isClassDefault);
   });
   // Last, so that the reactor is already in place when the registry first acts on the notifiee.
   registry()->addNotifiee(notifiee);
}

void PolicyMapSharedPolicers::deletePolicerChangeNotifiee(
    Pelko::String const& cmapName, Pelko::Ptr<Qos::PolicerChangeNotifiee> const& notifiee) {
   if (!notifiee) return;
   policyMapTracer().text(8, "{}deletePolicerChangeNotifiee( {}, {} )", prefix(), cmapName,
                          notifiee->key());
   // The registry lets go first.
   if (registry()) registry()->deleteNotifiee(notifiee);
   // Copied, so that both removals below can use the key whatever becomes of the notifiee.
   Qos::PolicerChangeNotifieeKey const key = notifiee->key();
   notifieeSm_.del(key);
   if (auto const cmap =
           policyMapNotifiee_ ? policyMapNotifiee_->classMapNotifiee(cmapName) : nullptr)
      cmap->notifieeDel(key);
}

void PolicyMapSharedPolicers::deleteCmapAllPolicerChangeNotifiees(Pelko::String const& cmapName) {
   policyMapTracer().text(8, "{}deleteCmapAllPolicerChangeNotifiees( {} )", prefix(), cmapName);
   dropCmapNotifiees(cmapName);
}

// Removes all notifiees of one class, through deletePolicerChangeNotifiee so that the registry and
// the reactors let go as well.
void PolicyMapSharedPolicers::dropCmapNotifiees(Pelko::String const& cmapName) {
   auto const cmap = policyMapNotifiee_ ? policyMapNotifiee_->classMapNotifiee(cmapName) : nullptr;
   if (!cmap || cmap->notifieeSize() == 0) return;
   // Deleting changes the collection being walked, so the notifiees are gathered first; the
   // pointers also keep each alive until its own deletion is done.
   std::vector<Pelko::Ptr<Qos::PolicerChangeNotifiee>> all;
   cmap->notifiee().forEach([&](auto const&, auto const& n) { all.push_back(n); });
   for (auto const& n : all) deletePolicerChangeNotifiee(cmapName, n);
}

void PolicyMapSharedPolicers::deleteAllPolicerChangeNotifiees() {
   if (!policyMapNotifiee_) return;
   // Names first here too, so that no deletion runs inside the iteration.
   std::vector<Pelko::String> names;
   policyMapNotifiee_->classMapNotifiee().forEach(
       [&](Pelko::String const& name, auto const&) { names.push_back(name); });
   for (auto const& name : names) dropCmapNotifiees(name);
   // Clears whatever reactors are left after the deletions class by class.
   notifieeSm_.delAll();
}

// Writes the resolved profile into the class's policer in the status, or removes that policer when
// there is no profile.
void PolicyMapSharedPolicers::updatePmapStatusPolicersFromRegistry(
    Pelko::String const& cmapName, bool isClassDefault, PolicerType policerType,
    Pelko::Ptr<Qos::PolicerConfig const> const& profile) {
   auto const status = pmapStatus();
   // The entry is created by PolicyMapConfigSm::handleInitialized before its replay, and withdraw
   // deletes the notifiees before it drops the entry.
   PELKO_ASSERT_MSG(status, "pmapStatus");
   if (!profile) {
      // Only the policer goes: the class keeps its policy actions.
      auto const action =
          isClassDefault ? status->classActionDefault() : status->classAction(cmapName);
      if (action && action->policer(policerType)) action->policerDel(policerType);
      return;
   }
   auto const config = configuredClassAction(cmapName, isClassDefault);
   auto const configured = config ? config->policer(policerType) : nullptr;
   // A profile alone is not enough: the name to write comes from the configured policer, so
   // without one nothing is copied.
   if (!configured) return;
   policyMapTracer().text(8, "{}copyProfileConfigToPmapStatus( {}, {}, {} )", prefix(), cmapName,
                          isClassDefault, policerType);
   // A named class gets its status entry here if it has none. The class-default's is only looked
   // up, and when it is missing the copy ends.
   auto const action =
       isClassDefault ? status->classActionDefault() : status->classActionIs(cmapName);
   if (!action) return;
   auto policer = action->policer(policerType);
   if (!policer) policer = action->policerIs(policerType);
   copyProfile(*profile, configured->policerName(), *policer);
}

// Runs when the registry's notifiee changes version: the profile is resolved and copied again,
// then committed. The status must be up to date before the commit, so the two calls cannot be
// swapped.
void PolicyMapSharedPolicers::handlePolicerChangeNotifieeVersion(
    Pelko::String const& cmapName, bool isClassDefault,
    Qos::PolicerChangeNotifieeKey const& notifieeKey) {
   policyMapTracer().text(8, "{}handlePolicerChangeNotifieeVersion( {}, {} )", prefix(), cmapName,
                          notifieeKey);
   if (!initialized() || zombie()) return;
   handlePolicingPolicers(cmapName, isClassDefault, notifieeKey.policerKey().policerType());
   commit_.updatePolicyMapStatusVersion();
}

void PolicerNotifieeSm::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr != Qos::PolicerChangeNotifiee::Attr::version || zombie() || !owner()) return;
   // Held by value, so the notifiee stays alive while its key is in use, even if the pass below
   // unregisters it.
   auto const notifiee = followed();
   if (!notifiee) return;
   // The pass may let this reactor go.
   Pelko::Ptr<PolicerNotifieeSm> const anchor(this);
   // The handler takes the name by reference and may drop this reactor on the way, so it is given
   // a local copy.
   Pelko::String const cmapName = cmapName_;
   owner()->handlePolicerChangeNotifieeVersion(cmapName, isClassDefault_, notifiee->key());
}

}  // namespace Qos::Agent
