// One follower per named policer for all the policy-maps of a type.
#include "Qos/PolicyMap/NamedPolicerFollowers.h"

#include "Qos/PolicyMap/PolicyMapNamedPolicers.h"
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

namespace {

// The policy-map machines that hear named policers now: switched on and
// not zombies.
template <class Fn>
void forEachListening(PolicyMapTypeConfigSm const& sm, Fn&& fn) {
   // Both gates are read at the moment of each change, so a machine that is switched off or a
   // zombie then is passed over, and nothing is queued for it here.
   sm.pmapConfigSmForEach([&](Pelko::String const&, PolicyMapConfigSm& pmap) {
      if (!pmap.notificationActive() || pmap.zombie()) return;
      runGuarded(&pmap, [&](PolicyMapConfigSm& m) { fn(m.namedPolicers()); });
   });
}

}  // namespace

Pelko::WorkCount& NamedPolicerFollowers::followersMade() {
   static Pelko::WorkCount count("Qos::Agent::NamedPolicerFollowers followers made");
   return count;
}

void NamedPolicerFollowers::followAll() {
   auto const& status = sm_.env().status;
   if (!status) return;
   status->namedPolicerForEach(
       [&](Pelko::String const& name, auto const&) { handleNamedPolicerStatus(name); });
}

void NamedPolicerFollowers::handleNamedPolicerStatus(Pelko::String const& policerName) {
   auto const& status = sm_.env().status;
   // The status itself decides between follow and removal: a found entry is followed or rebound,
   // while a missing entry, or no status at all, takes the removal path below.
   auto const entry = status ? status->namedPolicer(policerName) : nullptr;
   if (entry) {
      Pelko::Ptr<Qos::NamedPolicerStatus const> const e(entry);
      // Rebinding an existing follower tells the policy-maps of the new entry.
      followers_.is(policerName, Pelko::Ptr<Pelko::Node const>(e), false, [&] {
         // The count goes up inside the factory, so it counts followers built and not calls of
         // this handler.
         followersMade().add();
         return Pelko::make<NamedPolicerStatusSm>(e, this);
      });
      return;
   }
   NamedPolicerStatusSm* const gone = followers_.find(policerName);
   if (!gone) return;
   // This reference keeps the follower alive until the function returns, past its deletion from
   // the collection.
   Pelko::Ptr<NamedPolicerStatusSm> const anchor(gone);
   auto const followed = gone->followed();
   // The name comes from the entry the follower holds, not from the argument, and is empty if it
   // holds none.
   Pelko::String const name = followed ? followed->policerName() : Pelko::String();
   // The policy-maps are told while the follower still stands in the collection; it is dropped
   // afterwards.
   forEachListening(sm_, [&](PolicyMapNamedPolicers& p) { p.handleNamedPolicerStatusDel(name); });
   followers_.del(policerName);
}

void NamedPolicerFollowers::versionChanged(Pelko::String const& policerName) {
   forEachListening(
       sm_, [&](PolicyMapNamedPolicers& p) { p.handleNamedPolicerStatusVersion(policerName); });
}

void NamedPolicerStatusSm::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr != Qos::NamedPolicerStatus::Attr::version || zombie()) return;
   auto const entry = followed();
   // A version change with no entry left is still passed on, under an empty name, whereas
   // onNotifier stays silent without an entry.
   if (owner()) owner()->versionChanged(entry ? entry->policerName() : Pelko::String());
}

void NamedPolicerStatusSm::onNotifier() {
   auto const entry = followed();
   if (!zombie() && entry && owner()) owner()->versionChanged(entry->policerName());
}

}  // namespace Qos::Agent
