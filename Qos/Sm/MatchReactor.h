#pragma once
// The nested match reactor: follows one configured match clause for its
// owner and routes each change of a followed attribute to the machine's
// handler of that attribute with the clause's option (a collection change
// with the changed key). It keeps one value reactor per value object the
// clause holds, each following its object; binding a reactor to another
// entity replays the handlers of its plain attributes.
//
// Written once for every machine that mirrors match clauses. `Hooks` names
// the owner (`Owner`) and the machine (`Machine`), reaches the machine from
// the owner (`machine(owner)`, null once the owner has let go of it), and
// holds the machine's handler of each attribute as a row of its table
// (`rows`, MatchRow.h). The whole-clause mirror (ClauseMirror.h) takes the
// same table.
#include <array>
#include <utility>

#include "Qos/Sm/MatchRow.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/Ranges.h"

namespace Qos::Agent {

template <class Hooks>
class MatchReactor : public NestedSm<typename Hooks::Owner, Qos::ClassMapMatch> {
public:
   using Owner = typename Hooks::Owner;
   using Machine = typename Hooks::Machine;
   using Option = Qos::ClassMapMatchOption;

   template <class Derived, class ValueType>
   class ValueReactor;
   class KivVlanValue;
   class KivInnerVlanValue;
   class KivCosValue;
   class KivInnerCosValue;
   class KivDscpEcnValue;
   class KivMplsTrafficClassVal;

   // Follows `match` and makes the value reactors of what it holds (each
   // replays its plain attributes); no clause-level handler runs.
   MatchReactor(Pelko::Ptr<Qos::ClassMapMatch const> const& match, Owner* owner);
   ~MatchReactor() override;

   Option option() const { return option_; }

   void onAttribute(Pelko::FieldId attr, void const* key) override {
      Qos::ClassMapMatch::kivDispatch(*this, attr, key);
   }
   void hasNotificationActiveIs(bool active) override;
   void kivDoZombieReactors(bool zombie) override;

   // Calls the machine's handler with the clause's option, unless the
   // reactor is a zombie or the way up to the machine is cut.
   template <class Row, class... Given>
   void call(Row const& row, Given const&... args) {
      if (this->zombie() || !this->owner()) return;
      runGuarded(Hooks::machine(this->owner()), [&](Machine& sm) { row(sm, option_, args...); });
   }

   // The typed hooks of the clause's attributes.
   void onStrValue() { call(Hooks::rows.strValue); }
   void onIntValue() { call(Hooks::rows.intValue); }
   void onIntColl(Pelko::U32 const& key) { call(Hooks::rows.intColl, key); }
   void onBuiltInClassMatchValue() { call(Hooks::rows.builtIn); }
   void onDeiValue() { call(Hooks::rows.dei); }
   // A value object's handler runs first (it makes or removes the status
   // object), then the value reactor follows the clause's object, also
   // while a zombie.
   void onVlanValue() {
      valueChanged(Hooks::rows.vlanValue, vlanValue_, &Qos::ClassMapMatch::vlanValue);
   }
   void onInnerVlanValue() {
      valueChanged(Hooks::rows.innerVlanValue, innerVlanValue_,
                   &Qos::ClassMapMatch::innerVlanValue);
   }
   void onCosValue() {
      valueChanged(Hooks::rows.cosValue, cosValue_, &Qos::ClassMapMatch::cosValue);
   }
   void onInnerCosValue() {
      valueChanged(Hooks::rows.innerCosValue, innerCosValue_, &Qos::ClassMapMatch::innerCosValue);
   }
   void onDscpEcnValue() {
      valueChanged(Hooks::rows.dscpEcnValue, dscpEcnValue_, &Qos::ClassMapMatch::dscpEcnValue);
   }
   void onMplsTrafficClassVal() {
      valueChanged(Hooks::rows.mplsValue, mplsTrafficClassVal_,
                   &Qos::ClassMapMatch::mplsTrafficClassVal);
   }

   // The value reactors' slots: made, re-bound or (null) removed.
   void vlanValueIs(Pelko::Ptr<Qos::ClassMapMatchVlan const> const& v) { slotIs(vlanValue_, v); }
   void innerVlanValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerVlan const> const& v) {
      slotIs(innerVlanValue_, v);
   }
   void cosValueIs(Pelko::Ptr<Qos::ClassMapMatchCos const> const& v) { slotIs(cosValue_, v); }
   void innerCosValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerCos const> const& v) {
      slotIs(innerCosValue_, v);
   }
   void dscpEcnValueIs(Pelko::Ptr<Qos::ClassMapMatchDscpEcn const> const& v) {
      slotIs(dscpEcnValue_, v);
   }
   void mplsTrafficClassValIs(Pelko::Ptr<Qos::ClassMapMatchMplsTrafficClass const> const& v) {
      slotIs(mplsTrafficClassVal_, v);
   }
   KivVlanValue* vlanValue() const { return vlanValue_.ptr(); }
   KivDscpEcnValue* dscpEcnValue() const { return dscpEcnValue_.ptr(); }

protected:
   // Re-bound to another clause: its plain values and value objects again.
   void onNotifier() override;

private:
   template <class Row, class Reactor, class Value>
   void valueChanged(Row const& row, Pelko::Ptr<Reactor>& slot,
                     Pelko::Ptr<Value const> (Qos::ClassMapMatch::*of)() const) {
      Pelko::AnchorPtr<MatchReactor> const held(this->references() ? this : nullptr);
      call(row);
      if (auto const match = this->followed()) slotIs(slot, ((*match).*of)());
   }
   template <class Reactor, class Value>
   void slotIs(Pelko::Ptr<Reactor>& slot, Pelko::Ptr<Value const> const& value);
   void slotsFollow(Qos::ClassMapMatch const& match);
   template <class Fn>
   void forEachSlot(Fn&& fn);

   Option option_;
   Pelko::Ptr<KivVlanValue> vlanValue_;
   Pelko::Ptr<KivInnerVlanValue> innerVlanValue_;
   Pelko::Ptr<KivCosValue> cosValue_;
   Pelko::Ptr<KivInnerCosValue> innerCosValue_;
   Pelko::Ptr<KivDscpEcnValue> dscpEcnValue_;
   Pelko::Ptr<KivMplsTrafficClassVal> mplsTrafficClassVal_;
};

// What every value reactor shares: it follows one value object for its
// match reactor, routes the object's changes through the generator's typed
// hooks of the derived class, and on binding to an object replays the
// hooks the derived class lists in `replayed`, in that order.
template <class Hooks>
template <class Derived, class ValueType>
class MatchReactor<Hooks>::ValueReactor : public NestedSm<MatchReactor<Hooks>, ValueType> {
public:
   using Value = ValueType;

   explicit ValueReactor(MatchReactor* owner)
       : NestedSm<MatchReactor, ValueType>(Pelko::Ptr<ValueType const>(), owner) {}

   void onAttribute(Pelko::FieldId attr, void const* key) override {
      if (!this->zombie()) Value::kivDispatch(self(), attr, key);
   }

protected:
   template <class Row, class... Given>
   void call(Row const& row, Given const&... args) {
      if (this->zombie()) return;
      if (MatchReactor* const match = this->owner()) match->call(row, args...);
   }

   void onNotifier() override {
      if (!this->notifier() || this->zombie()) return;
      Pelko::AnchorPtr<ValueReactor> const held(this->references() ? this : nullptr);
      for (auto const hook : Derived::replayed) {
         if (this->zombie()) return;
         (self().*hook)();
      }
   }

private:
   Derived& self() { return static_cast<Derived&>(*this); }
};

template <class Hooks>
class MatchReactor<Hooks>::KivVlanValue
    : public ValueReactor<KivVlanValue, Qos::ClassMapMatchVlan> {
public:
   using ValueReactor<KivVlanValue, Qos::ClassMapMatchVlan>::ValueReactor;
   void onVlan() { this->call(Hooks::rows.vlan); }
   void onVlanMask() { this->call(Hooks::rows.vlanMask); }
   void onMaskValid() { this->call(Hooks::rows.vlanMaskValid); }
   void onVlanColl(Qos::VlanRange const& r) { this->call(Hooks::rows.vlanColl, r); }
   static constexpr std::array replayed{&KivVlanValue::onMaskValid, &KivVlanValue::onVlan,
                                        &KivVlanValue::onVlanMask};
};

template <class Hooks>
class MatchReactor<Hooks>::KivInnerVlanValue
    : public ValueReactor<KivInnerVlanValue, Qos::ClassMapMatchInnerVlan> {
public:
   using ValueReactor<KivInnerVlanValue, Qos::ClassMapMatchInnerVlan>::ValueReactor;
   void onInnerVlan() { this->call(Hooks::rows.innerVlan); }
   void onInnerVlanMask() { this->call(Hooks::rows.innerVlanMask); }
   void onMaskValid() { this->call(Hooks::rows.innerVlanMaskValid); }
   void onInnerVlanColl(Qos::VlanRange const& r) { this->call(Hooks::rows.innerVlanColl, r); }
   static constexpr std::array replayed{&KivInnerVlanValue::onMaskValid,
                                        &KivInnerVlanValue::onInnerVlan,
                                        &KivInnerVlanValue::onInnerVlanMask};
};

template <class Hooks>
class MatchReactor<Hooks>::KivCosValue : public ValueReactor<KivCosValue, Qos::ClassMapMatchCos> {
public:
   using ValueReactor<KivCosValue, Qos::ClassMapMatchCos>::ValueReactor;
   void onCosColl(Qos::CosRange const& r) { this->call(Hooks::rows.cosColl, r); }
   static constexpr std::array<void (KivCosValue::*)(), 0> replayed{};
};

template <class Hooks>
class MatchReactor<Hooks>::KivInnerCosValue
    : public ValueReactor<KivInnerCosValue, Qos::ClassMapMatchInnerCos> {
public:
   using ValueReactor<KivInnerCosValue, Qos::ClassMapMatchInnerCos>::ValueReactor;
   void onInnerCosColl(Qos::InnerCosRange const& r) { this->call(Hooks::rows.innerCosColl, r); }
   static constexpr std::array<void (KivInnerCosValue::*)(), 0> replayed{};
};

template <class Hooks>
class MatchReactor<Hooks>::KivDscpEcnValue
    : public ValueReactor<KivDscpEcnValue, Qos::ClassMapMatchDscpEcn> {
public:
   using ValueReactor<KivDscpEcnValue, Qos::ClassMapMatchDscpEcn>::ValueReactor;
   void onDscp() { this->call(Hooks::rows.dscp); }
   void onEcn() { this->call(Hooks::rows.ecn); }
   void onDscpNameValid() { this->call(Hooks::rows.dscpNameValid); }
   void onTosId() { this->call(Hooks::rows.tosId); }
   void onTosMask() { this->call(Hooks::rows.tosMask); }
   void onDscpColl(Qos::DscpRange const& r) { this->call(Hooks::rows.dscpColl, r); }
   static constexpr std::array replayed{&KivDscpEcnValue::onDscp, &KivDscpEcnValue::onEcn,
                                        &KivDscpEcnValue::onDscpNameValid,
                                        &KivDscpEcnValue::onTosId, &KivDscpEcnValue::onTosMask};
};

template <class Hooks>
class MatchReactor<Hooks>::KivMplsTrafficClassVal
    : public ValueReactor<KivMplsTrafficClassVal, Qos::ClassMapMatchMplsTrafficClass> {
public:
   using ValueReactor<KivMplsTrafficClassVal, Qos::ClassMapMatchMplsTrafficClass>::ValueReactor;
   void onIsValid() { this->call(Hooks::rows.mplsIsValid); }
   void onMplsTrafficClassColl(Qos::MplsTrafficClassRange const& r) {
      this->call(Hooks::rows.mplsColl, r);
   }
   static constexpr std::array replayed{&KivMplsTrafficClassVal::onIsValid};
};

template <class Hooks>
template <class Fn>
void MatchReactor<Hooks>::forEachSlot(Fn&& fn) {
   auto each = [&](auto const& slot) {
      if (auto const held = slot) fn(*held);
   };
   each(vlanValue_);
   each(innerVlanValue_);
   each(cosValue_);
   each(innerCosValue_);
   each(dscpEcnValue_);
   each(mplsTrafficClassVal_);
}

template <class Hooks>
MatchReactor<Hooks>::MatchReactor(Pelko::Ptr<Qos::ClassMapMatch const> const& match, Owner* owner)
    : NestedSm<Owner, Qos::ClassMapMatch>(match, owner),
      option_(match ? match->option() : Option::matchNone_) {
   if (match) slotsFollow(*match);
}

template <class Hooks>
MatchReactor<Hooks>::~MatchReactor() {
   hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   forEachSlot([](auto& r) { r.ownerIs(nullptr); });
   mplsTrafficClassVal_ = nullptr;
   dscpEcnValue_ = nullptr;
   innerCosValue_ = nullptr;
   cosValue_ = nullptr;
   innerVlanValue_ = nullptr;
   vlanValue_ = nullptr;
}

// No handler runs while the value reactors are switched.
template <class Hooks>
void MatchReactor<Hooks>::hasNotificationActiveIs(bool active) {
   if (active == this->notificationActive()) return;
   Kiv::NotifieeConst::hasNotificationActiveIs(active);
   bool const wasZombie = this->zombie();
   this->zombieFlagIs(true);
   forEachSlot([&](auto& r) { r.hasNotificationActiveIs(active); });
   this->zombieFlagIs(wasZombie);
}

template <class Hooks>
void MatchReactor<Hooks>::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   if (this->notifier()) hasNotificationActiveIs(!zombie);
   forEachSlot([&](auto& r) { r.kivDoZombieReactors(zombie); });
   this->zombieFlagIs(zombie);
}

template <class Hooks>
void MatchReactor<Hooks>::onNotifier() {
   Pelko::AnchorPtr<MatchReactor> const held(this->references() ? this : nullptr);
   static constexpr std::array replayed{&Hooks::rows.strValue,  &Hooks::rows.intValue,
                                        &Hooks::rows.vlanValue, &Hooks::rows.innerVlanValue,
                                        &Hooks::rows.cosValue,  &Hooks::rows.innerCosValue,
                                        &Hooks::rows.dei,       &Hooks::rows.dscpEcnValue,
                                        &Hooks::rows.mplsValue, &Hooks::rows.builtIn};
   for (auto const row : replayed) {
      if (!this->followed()) break;
      call(*row);
   }
   if (auto const match = this->followed()) slotsFollow(*match);
}

template <class Hooks>
void MatchReactor<Hooks>::slotsFollow(Qos::ClassMapMatch const& match) {
   vlanValueIs(match.vlanValue());
   innerVlanValueIs(match.innerVlanValue());
   cosValueIs(match.cosValue());
   innerCosValueIs(match.innerCosValue());
   dscpEcnValueIs(match.dscpEcnValue());
   mplsTrafficClassValIs(match.mplsTrafficClassVal());
}

// A reactor made or re-bound under a zombie is a zombie before it binds, so
// that its replay calls nothing.
template <class Hooks>
template <class Reactor, class Value>
void MatchReactor<Hooks>::slotIs(Pelko::Ptr<Reactor>& slot, Pelko::Ptr<Value const> const& value) {
   Pelko::AnchorPtr<MatchReactor> const held(this->references() ? this : nullptr);
   Pelko::Ptr<Reactor> const previous = slot;
   if (previous && previous->followed() == value) return;
   if (!value) {
      if (!previous) return;
      slot = nullptr;
      previous->kivDoZombieReactors(true);
      previous->ownerIs(nullptr);
      return;
   }
   if (!previous) {
      slot = Pelko::make<Reactor>(this);
      slot->isRegisteredNotifieeIs(true);
      slot->hasNotificationActiveIs(this->notificationActive());
   }
   Pelko::Ptr<Reactor> const current = slot;
   current->kivDoZombieReactors(this->zombie());
   current->notifierIs(value);
}

}  // namespace Qos::Agent
