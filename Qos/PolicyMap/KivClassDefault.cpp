// The class-default reactor tree and the machine's slot of it.
#include "Qos/PolicyMap/KivClassDefault.h"

#include <array>
#include <vector>

#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"

namespace Qos::Agent {

using KivClassDefault = PolicyMapConfigSm::KivClassDefault;

// Builds the match reactors without running any handler. Given a null class-map, as
// `classDefaultIs` does, it makes none, and they come later from `onNotifier`.
KivClassDefault::KivClassDefault(Pelko::Ptr<Qos::ClassMapConfig const> const& classMap,
                                 PolicyMapConfigSm* owner)
    : NestedSm(classMap, owner) {
   followMatches();
}

// The match reactors lose their owner before they are dropped, so that one still referenced
// elsewhere does not point back to a destroyed object.
KivClassDefault::~KivClassDefault() {
   tearDown([&] {
      match_.ownerClear();
      match_.delAll();
   });
}

// A match change reaches its handler first (the status side), then the
// match reactors follow, also while a zombie.
void KivClassDefault::onAttribute(Pelko::FieldId attr, void const* key) {
   // Keeps this reactor alive to the end of the call, since a handler may lead to the machine
   // dropping its own reference.
   Pelko::AnchorPtr<KivClassDefault> const held(references() ? this : nullptr);
   if (attr == Qos::ClassMapConfig::Attr::match) {
      // No zombie test is needed here: `call` skips the handler of a zombie, while the match
      // reactors still have to be brought up to date.
      MatchHooks hooks{*this};
      Qos::ClassMapConfig::kivDispatch(hooks, attr, key);
      return;
   }
   // A plain attribute has no reactor to follow it, so for a zombie there is nothing to do.
   if (!zombie()) Qos::ClassMapConfig::kivDispatch(*this, attr, key);
}

// Bound to another class-map: its plain attributes, then every match, each
// mirrored whole; the matches of the class-map bound before that it lacks
// go.
void KivClassDefault::onNotifier() {
   Pelko::AnchorPtr<KivClassDefault> const held(references() ? this : nullptr);
   // With no class-map bound the replay is skipped, but `followMatches` below still runs and drops
   // the remaining match reactors.
   if (followed()) {
      // The array deduces a single element type, so each handler listed must have the same
      // signature. The matches come last, after the plain attributes.
      static constexpr std::array replayed{&PolicyMapConfigSm::handleClassDefaultDisabled,
                                           &PolicyMapConfigSm::handleClassDefaultCpType,
                                           &PolicyMapConfigSm::handleClassDefaultCpStaticType,
                                           &PolicyMapConfigSm::handleClassDefaultMatchCondition,
                                           &PolicyMapConfigSm::mirrorClassDefaultMatches};
      for (auto const handler : replayed) {
         // Asked again at each step, because a handler just run may have turned this reactor into
         // a zombie.
         if (zombie()) break;
         call(handler);
      }
   }
   followMatches();
}

// The match reactors are switched together with their parent, so none goes on listening alone.
void KivClassDefault::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   Kiv::NotifieeConst::hasNotificationActiveIs(active);
   match_.notificationActiveIs(active);
}

// Notifications are switched only while something is bound. This reactor's own flag changes last,
// after the match reactors have taken the new state.
void KivClassDefault::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   if (notifier()) hasNotificationActiveIs(!zombie);
   match_.zombieIs(zombie);
   zombieFlagIs(zombie);
}

void KivClassDefault::matchChanged(Option option) {
   call(&PolicyMapConfigSm::handleClassDefaultMatch, option);
   followMatch(option);
}

// Reads the current configuration instead of trusting the kind of change, so an added, a replaced
// and a removed match all go through here.
void KivClassDefault::followMatch(Option option) {
   auto const classMap = followed();
   auto const configured = classMap ? classMap->match(option) : nullptr;
   if (configured)
      matchIs(configured);
   else
      matchDel(option);
}

// First a reactor for each configured match, then removal of those whose option is no longer
// configured; with no class-map that is all of them. The options are gathered before removal so
// that `match_` is not changed while it is walked.
void KivClassDefault::followMatches() {
   auto const classMap = followed();
   if (classMap) classMap->matchForEach([&](Option, auto const& m) { matchIs(m); });
   std::vector<Option> gone;
   match_.forEach([&](Option option, NestedSm_Match&) {
      if (!classMap || !classMap->match(option)) gone.push_back(option);
   });
   for (auto const option : gone) matchDel(option);
}

Pelko::Ptr<KivClassDefault::NestedSm_Match> KivClassDefault::matchIs(
    Pelko::Ptr<Qos::ClassMapMatch const> const& match) {
   nonNullArg(match, {"match", "Qos::Agent::PolicyMapConfigSm::KivClassDefault"});
   auto reactor = match_.is(match->option(), match, zombie(),
                            [&] { return Pelko::make<NestedSm_Match>(match, this); });
   // The reactor takes this one's zombie state, whether it was just made or was there already.
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::ClassMapMatch const> KivClassDefault::matchDel(Option option) {
   return match_.take(option);
}

// The status class-default must be made first: binding the reactor replays the attributes and
// matches into it, and their handlers write nothing when it is missing.
void PolicyMapConfigSm::onClassDefault() {
   handleClassDefault();
   classDefaultIs(pmapConfig() ? pmapConfig()->classDefault() : nullptr);
}

// A reactor made or re-bound under a zombie machine is a zombie before it
// binds, so that its replay calls nothing.
void PolicyMapConfigSm::classDefaultIs(Pelko::Ptr<Qos::ClassMapConfig const> const& classMap) {
   Pelko::Ptr<KivClassDefault> const previous = classDefault_;
   // The same class-map again is no change, so nothing is bound or replayed.
   if (previous && previous->followed() == classMap) return;
   if (!classMap) {
      classDefaultDel();
      return;
   }
   if (!previous) {
      // Made without a class-map on purpose: the constructor runs no handler, whereas `notifierIs`
      // below leads to the replay that fills the status.
      classDefault_ = Pelko::make<KivClassDefault>(nullptr, this);
      classDefault_->hasNotificationActiveIs(true);
   }
   // A local reference, so the reactor stays valid even if a handler run by the replay clears
   // `classDefault_`.
   Pelko::Ptr<KivClassDefault> const current = classDefault_;
   current->kivDoZombieReactors(zombie());
   current->notifierIs(classMap);
}

Pelko::Ptr<Qos::ClassMapConfig const> PolicyMapConfigSm::classDefaultDel() {
   // Taken out of the member before it is shut down, so a nested call finds no reactor and returns
   // null.
   Pelko::Ptr<KivClassDefault> const previous = std::move(classDefault_);
   classDefault_ = nullptr;
   if (!previous) return nullptr;
   // Zombie first, so that `call` runs no more handlers; only then are the owner and the
   // notifications taken away.
   previous->kivDoZombieReactors(true);
   previous->ownerIs(nullptr);
   previous->hasNotificationActiveIs(false);
   return previous->followed();
}

}  // namespace Qos::Agent
