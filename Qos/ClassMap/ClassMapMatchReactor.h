#pragma once
// The nested match reactor of a class-map machine: follows one configured
// clause for its owner and routes each change of a followed attribute to
// the owner's handler of that attribute with the clause's option (a
// collection change with the changed key). It keeps one value reactor per
// value object the clause holds, each following its object; binding a
// reactor to another entity replays the handlers of its plain attributes.
#include <array>
#include <utility>

#include "Qos/ClassMap/ConfigClassMapConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

class ClassMapConfigSm::NestedSm_Match : public NestedSm<ClassMapConfigSm, Qos::ClassMapMatch> {
public:
   class KivVlanValue;
   class KivInnerVlanValue;
   class KivCosValue;
   class KivInnerCosValue;
   class KivDscpEcnValue;
   class KivMplsTrafficClassVal;

   // Follows `match` and makes the value reactors of what it holds (each
   // replays its plain attributes); no clause-level handler runs.
   NestedSm_Match(Pelko::Ptr<Qos::ClassMapMatch const> const& match, ClassMapConfigSm* owner);
   ~NestedSm_Match() override;

   Option option() const { return option_; }

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void hasNotificationActiveIs(bool active) override;
   void kivDoZombieReactors(bool zombie) override;

   // Calls the owner's handler with the clause's option, unless the reactor
   // is a zombie or has no owner any more.
   template <class... Args, class... Given>
   void call(void (ClassMapConfigSm::*handler)(Option, Args...), Given&&... args) {
      if (this->zombie() || !owner()) return;
      runGuarded(owner(), [&](ClassMapConfigSm& sm) {
         (sm.*handler)(option_, std::forward<Given>(args)...);
      });
   }

   // The typed hooks of the clause's attributes.
   void onStrValue() { call(&ClassMapConfigSm::handleClassMapMatchStrValue); }
   void onIntValue() { call(&ClassMapConfigSm::handleClassMapMatchIntValue); }
   void onIntColl(Pelko::U32 const& key) {
      call(&ClassMapConfigSm::handleClassMapMatchIntColl, key);
   }
   void onBuiltInClassMatchValue() { call(&ClassMapConfigSm::handleBuiltInClassMatchValue); }
   void onDeiValue() { call(&ClassMapConfigSm::handleClassMapMatchDeiValue); }
   // A value object's handler runs first (it makes or removes the status
   // object), then the value reactor follows the clause's object, also
   // while a zombie.
   void onVlanValue();
   void onInnerVlanValue();
   void onCosValue();
   void onInnerCosValue();
   void onDscpEcnValue();
   void onMplsTrafficClassVal();

   // The value reactors' slots: made, re-bound or (null) removed.
   void vlanValueIs(Pelko::Ptr<Qos::ClassMapMatchVlan const> const& value);
   void innerVlanValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerVlan const> const& value);
   void cosValueIs(Pelko::Ptr<Qos::ClassMapMatchCos const> const& value);
   void innerCosValueIs(Pelko::Ptr<Qos::ClassMapMatchInnerCos const> const& value);
   void dscpEcnValueIs(Pelko::Ptr<Qos::ClassMapMatchDscpEcn const> const& value);
   void mplsTrafficClassValIs(Pelko::Ptr<Qos::ClassMapMatchMplsTrafficClass const> const& value);
   KivVlanValue* vlanValue() const { return vlanValue_.ptr(); }
   KivDscpEcnValue* dscpEcnValue() const { return dscpEcnValue_.ptr(); }

protected:
   // Re-bound to another clause: its plain values and value objects again.
   void onNotifier() override;

private:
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
// nested reactor, routes the object's changes through the generator's typed
// hooks of the derived class, and on binding to an object replays the
// hooks the derived class lists in `replayed`, in that order.
template <class Derived, class ValueType>
class ClassMapValueReactor : public NestedSm<ClassMapConfigSm::NestedSm_Match, ValueType> {
public:
   using Value = ValueType;
   using Nested = ClassMapConfigSm::NestedSm_Match;

   explicit ClassMapValueReactor(Nested* owner)
       : NestedSm<Nested, ValueType>(Pelko::Ptr<ValueType const>(), owner) {}

   void onAttribute(Pelko::FieldId attr, void const* key) override {
      if (!this->zombie()) Value::kivDispatch(self(), attr, key);
   }

protected:
   template <class... Args, class... Given>
   void call(void (ClassMapConfigSm::*handler)(ClassMapConfigSm::Option, Args...),
             Given&&... args) {
      if (this->zombie()) return;
      if (Nested* const nested = this->owner()) nested->call(handler, std::forward<Given>(args)...);
   }

   void onNotifier() override {
      if (!this->notifier() || this->zombie()) return;
      Pelko::AnchorPtr<ClassMapValueReactor> const held(this->references() ? this : nullptr);
      for (auto const hook : Derived::replayed) {
         if (this->zombie()) return;
         (self().*hook)();
      }
   }

private:
   Derived& self() { return static_cast<Derived&>(*this); }
};

class ClassMapConfigSm::NestedSm_Match::KivVlanValue
    : public ClassMapValueReactor<KivVlanValue, Qos::ClassMapMatchVlan> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onVlan() { call(&ClassMapConfigSm::handleClassMapMatchVlan); }
   void onVlanMask() { call(&ClassMapConfigSm::handleClassMapMatchVlanMask); }
   void onMaskValid() { call(&ClassMapConfigSm::handleClassMapMatchVlanMaskValid); }
   void onVlanColl(Qos::VlanRange const& r) {
      call(&ClassMapConfigSm::handleClassMapMatchVlanColl, r);
   }
   static constexpr std::array replayed{&KivVlanValue::onMaskValid, &KivVlanValue::onVlan,
                                        &KivVlanValue::onVlanMask};
};

class ClassMapConfigSm::NestedSm_Match::KivInnerVlanValue
    : public ClassMapValueReactor<KivInnerVlanValue, Qos::ClassMapMatchInnerVlan> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onInnerVlan() { call(&ClassMapConfigSm::handleClassMapMatchInnerVlan); }
   void onInnerVlanMask() { call(&ClassMapConfigSm::handleClassMapMatchInnerVlanMask); }
   void onMaskValid() { call(&ClassMapConfigSm::handleClassMapMatchInnerVlanMaskValid); }
   void onInnerVlanColl(Qos::VlanRange const& r) {
      call(&ClassMapConfigSm::handleClassMapMatchInnerVlanColl, r);
   }
   static constexpr std::array replayed{&KivInnerVlanValue::onMaskValid,
                                        &KivInnerVlanValue::onInnerVlan,
                                        &KivInnerVlanValue::onInnerVlanMask};
};

class ClassMapConfigSm::NestedSm_Match::KivCosValue
    : public ClassMapValueReactor<KivCosValue, Qos::ClassMapMatchCos> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onCosColl(Qos::CosRange const& r) {
      call(&ClassMapConfigSm::handleClassMapMatchCosColl, r);
   }
   static constexpr std::array<void (KivCosValue::*)(), 0> replayed{};
};

class ClassMapConfigSm::NestedSm_Match::KivInnerCosValue
    : public ClassMapValueReactor<KivInnerCosValue, Qos::ClassMapMatchInnerCos> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onInnerCosColl(Qos::InnerCosRange const& r) {
      call(&ClassMapConfigSm::handleClassMapMatchInnerCosColl, r);
   }
   static constexpr std::array<void (KivInnerCosValue::*)(), 0> replayed{};
};

class ClassMapConfigSm::NestedSm_Match::KivDscpEcnValue
    : public ClassMapValueReactor<KivDscpEcnValue, Qos::ClassMapMatchDscpEcn> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onDscp() { call(&ClassMapConfigSm::handleClassMapMatchDscp); }
   void onEcn() { call(&ClassMapConfigSm::handleClassMapMatchEcn); }
   void onDscpNameValid() { call(&ClassMapConfigSm::handleDscpEcnNameValid); }
   void onTosId() { call(&ClassMapConfigSm::handleDscpEcnTosId); }
   void onTosMask() { call(&ClassMapConfigSm::handleDscpEcnTosMask); }
   void onDscpColl(Qos::DscpRange const& r) { call(&ClassMapConfigSm::handleDscpColl, r); }
   static constexpr std::array replayed{&KivDscpEcnValue::onDscp, &KivDscpEcnValue::onEcn,
                                        &KivDscpEcnValue::onDscpNameValid,
                                        &KivDscpEcnValue::onTosId, &KivDscpEcnValue::onTosMask};
};

class ClassMapConfigSm::NestedSm_Match::KivMplsTrafficClassVal
    : public ClassMapValueReactor<KivMplsTrafficClassVal, Qos::ClassMapMatchMplsTrafficClass> {
public:
   using ClassMapValueReactor::ClassMapValueReactor;
   void onIsValid() { call(&ClassMapConfigSm::handleMplsTrafficClassIsValid); }
   void onMplsTrafficClassColl(Qos::MplsTrafficClassRange const& r) {
      call(&ClassMapConfigSm::handleMplsTrafficClassColl, r);
   }
   static constexpr std::array replayed{&KivMplsTrafficClassVal::onIsValid};
};

}  // namespace Qos::Agent
