// The nested match reactor and its value reactors.
#include "Qos/ClassMap/ClassMapMatchReactor.h"

namespace Qos::Agent {

using NestedSm_Match = ClassMapConfigSm::NestedSm_Match;

// Runs fn on whichever of the six value reactors exist and skips the empty slots, so callers need
// no null checks.
template <class Fn>
void NestedSm_Match::forEachSlot(Fn&& fn) {
   auto each = [&](auto const& slot) {
      // The copy holds a reference of its own, so the reactor outlives fn even if something fn
      // sets off clears the slot.
      if (auto const held = slot) fn(*held);
   };
   each(vlanValue_);
   each(innerVlanValue_);
   each(cosValue_);
   each(innerCosValue_);
   each(dscpEcnValue_);
   each(mplsTrafficClassVal_);
}

// The option is copied once, at construction, with matchNone_ standing in for a null match. A
// given match has its value reactors bound at once, without replaying the clause-level handlers
// that onNotifier runs.
NestedSm_Match::NestedSm_Match(Pelko::Ptr<Qos::ClassMapMatch const> const& match,
                               ClassMapConfigSm* owner)
    : NestedSm(match, owner), option_(match ? match->option() : Option::matchNone_) {
   if (match) slotsFollow(*match);
}

// Everything is silenced before anything is released: notifications go off, the reactors become
// zombies, and only then are the slots emptied, in the reverse of forEachSlot's order.
NestedSm_Match::~NestedSm_Match() {
   hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   // A reactor that someone else still references outlives its slot, so its pointer back to this
   // object must be cleared first.
   forEachSlot([](auto& r) { r.ownerIs(nullptr); });
   mplsTrafficClassVal_ = nullptr;
   dscpEcnValue_ = nullptr;
   innerCosValue_ = nullptr;
   cosValue_ = nullptr;
   innerVlanValue_ = nullptr;
   vlanValue_ = nullptr;
}

void NestedSm_Match::onAttribute(Pelko::FieldId attr, void const* key) {
   Qos::ClassMapMatch::kivDispatch(*this, attr, key);
}

// No handler runs while the value reactors are switched.
void NestedSm_Match::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   Kiv::NotifieeConst::hasNotificationActiveIs(active);
   // The mark is saved and put back rather than cleared, so a reactor that was a zombie before the
   // switch is still one after it.
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   forEachSlot([&](auto& r) { r.hasNotificationActiveIs(active); });
   zombieFlagIs(wasZombie);
}

// The own flag changes last. On revival it therefore stays true while notifications come on and
// the value reactors are revived, and turns false only once all of them are switched.
void NestedSm_Match::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   if (notifier()) hasNotificationActiveIs(!zombie);
   forEachSlot([&](auto& r) { r.kivDoZombieReactors(zombie); });
   zombieFlagIs(zombie);
}

// The machine's handler runs before the slot is bound, because binding can replay the value's
// fields, and the mirror's field copy writes nothing while the status clause has no value object.
// The match is read again after the call, as the handler may have unbound it. The anchor keeps
// this object alive through both steps, and is taken only if references already exist.
#define QOS_CMAP_VALUE_HOOK(hook, handler, slot)                                  \
   void NestedSm_Match::hook() {                                                  \
      Pelko::AnchorPtr<NestedSm_Match> const held(references() ? this : nullptr); \
      call(&ClassMapConfigSm::handler);                                           \
      if (auto const match = followed()) slot##Is(match->slot());                 \
   }
// This one expands to onVlanValue(), which calls handleClassMapMatchVlanValue and then
// vlanValueIs(match->vlanValue()).
QOS_CMAP_VALUE_HOOK(onVlanValue, handleClassMapMatchVlanValue, vlanValue)
QOS_CMAP_VALUE_HOOK(onInnerVlanValue, handleClassMapMatchInnerVlanValue, innerVlanValue)
QOS_CMAP_VALUE_HOOK(onCosValue, handleClassMapMatchCosValue, cosValue)
QOS_CMAP_VALUE_HOOK(onInnerCosValue, handleClassMapMatchInnerCosValue, innerCosValue)
QOS_CMAP_VALUE_HOOK(onDscpEcnValue, handleClassMapMatchDscpEcnValue, dscpEcnValue)
QOS_CMAP_VALUE_HOOK(onMplsTrafficClassVal, handleClassMapMatchMplsTrafficClassVal,
                    mplsTrafficClassVal)
#undef QOS_CMAP_VALUE_HOOK

void NestedSm_Match::onNotifier() {
   Pelko::AnchorPtr<NestedSm_Match> const held(references() ? this : nullptr);
   // The clause-level handlers are replayed in this fixed order for a newly bound match; the
   // fields inside the value objects are left to the value reactors.
   static constexpr std::array replayed{&ClassMapConfigSm::handleClassMapMatchStrValue,
                                        &ClassMapConfigSm::handleClassMapMatchIntValue,
                                        &ClassMapConfigSm::handleClassMapMatchVlanValue,
                                        &ClassMapConfigSm::handleClassMapMatchInnerVlanValue,
                                        &ClassMapConfigSm::handleClassMapMatchCosValue,
                                        &ClassMapConfigSm::handleClassMapMatchInnerCosValue,
                                        &ClassMapConfigSm::handleClassMapMatchDeiValue,
                                        &ClassMapConfigSm::handleClassMapMatchDscpEcnValue,
                                        &ClassMapConfigSm::handleClassMapMatchMplsTrafficClassVal,
                                        &ClassMapConfigSm::handleBuiltInClassMatchValue};
   for (auto const handler : replayed) {
      // Any handler may unbind the match, so the binding is checked before each call and the rest
      // of the replay is dropped once it is gone.
      if (!followed()) break;
      call(handler);
   }
   if (auto const match = followed()) slotsFollow(*match);
}

// Safe to repeat: a slot already on the same value object returns early in slotIs, and a null
// value empties its slot.
void NestedSm_Match::slotsFollow(Qos::ClassMapMatch const& match) {
   vlanValueIs(match.vlanValue());
   innerVlanValueIs(match.innerVlanValue());
   cosValueIs(match.cosValue());
   innerCosValueIs(match.innerCosValue());
   dscpEcnValueIs(match.dscpEcnValue());
   mplsTrafficClassValIs(match.mplsTrafficClassVal());
}

// A reactor made or re-bound under a zombie is a zombie before it binds, so
// that its replay calls nothing.
template <class Reactor, class Value>
void NestedSm_Match::slotIs(Pelko::Ptr<Reactor>& slot, Pelko::Ptr<Value const> const& value) {
   Pelko::AnchorPtr<NestedSm_Match> const held(references() ? this : nullptr);
   // Keeps the old reactor alive after its slot is cleared, so that it can still be switched off
   // below. Going from no value to A makes a reactor, A to A does nothing, A to B re-binds the
   // same reactor, and B to null drops it.
   Pelko::Ptr<Reactor> const previous = slot;
   if (previous && previous->followed() == value) return;
   if (!value) {
      if (!previous) return;
      // The slot is emptied first, so code reached while the old reactor shuts down already finds
      // no reactor there.
      slot = nullptr;
      previous->kivDoZombieReactors(true);
      previous->ownerIs(nullptr);
      return;
   }
   if (!previous) {
      slot = Pelko::make<Reactor>(this);
      slot->isRegisteredNotifieeIs(true);
      slot->hasNotificationActiveIs(notificationActive());
   }
   // Binding may re-enter and change the slot, so the calls go through a reference of their own.
   Pelko::Ptr<Reactor> const current = slot;
   current->kivDoZombieReactors(zombie());
   current->notifierIs(value);
}

void NestedSm_Match::vlanValueIs(Pelko::Ptr<Qos::ClassMapMatchVlan const> const& value) {
   slotIs(vlanValue_, value);
}
void NestedSm_Match::innerVlanValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerVlan const> const& value) {
   slotIs(innerVlanValue_, value);
}
void NestedSm_Match::cosValueIs(Pelko::Ptr<Qos::ClassMapMatchCos const> const& value) {
   slotIs(cosValue_, value);
}
void NestedSm_Match::innerCosValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerCos const> const& value) {
   slotIs(innerCosValue_, value);
}
void NestedSm_Match::dscpEcnValueIs(Pelko::Ptr<Qos::ClassMapMatchDscpEcn const> const& value) {
   slotIs(dscpEcnValue_, value);
}
void NestedSm_Match::mplsTrafficClassValIs(
    Pelko::Ptr<Qos::ClassMapMatchMplsTrafficClass const> const& value) {
   slotIs(mplsTrafficClassVal_, value);
}

}  // namespace Qos::Agent
