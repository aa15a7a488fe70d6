#pragma once
// The reactor on a policy-map's configured class-default class-map: it
// routes the changes of the class-map's plain attributes to the machine's
// class-default handlers and keeps one match reactor (the class-maps' own,
// MatchReactor.h) per configured match; binding it to another class-map
// replays the plain attributes and mirrors every match.
#include "Qos/ClassMap/MatchReactor.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

class PolicyMapConfigSm::KivClassDefault : public NestedSm<PolicyMapConfigSm, Qos::ClassMapConfig> {
public:
   class NestedSm_Match;

   // Follows `classMap` and makes the reactors of its matches; no handler
   // runs.
   KivClassDefault(Pelko::Ptr<Qos::ClassMapConfig const> const& classMap, PolicyMapConfigSm* owner);
   ~KivClassDefault() override;

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void hasNotificationActiveIs(bool active) override;
   void kivDoZombieReactors(bool zombie) override;

   // The typed hooks of the class-map's plain attributes.
   void onCpType() { call(&PolicyMapConfigSm::handleClassDefaultCpType); }
   void onCpStaticType() { call(&PolicyMapConfigSm::handleClassDefaultCpStaticType); }
   void onMatchCondition() { call(&PolicyMapConfigSm::handleClassDefaultMatchCondition); }
   void onIsDisabled() { call(&PolicyMapConfigSm::handleClassDefaultDisabled); }

   // The match reactors, one per configured match.
   Pelko::Ptr<NestedSm_Match> matchIs(Pelko::Ptr<Qos::ClassMapMatch const> const& match);
   Pelko::Ptr<Qos::ClassMapMatch const> matchDel(Option option);
   NestedSm_Match* match(Option option) const { return match_.find(option); }
   std::size_t matchSize() const { return match_.size(); }

protected:
   void onNotifier() override;

private:
   // Calls the machine's handler unless the reactor is a zombie or has no
   // owner any more.
   template <class Handler, class... Args>
   void call(Handler handler, Args const&... args) {
      if (zombie() || !owner()) return;
      runGuarded(owner(), [&](PolicyMapConfigSm& sm) { (sm.*handler)(args...); });
   }
   // The match reactor of `option` follows the configured match, or goes.
   void followMatch(Option option);
   void followMatches();

   NestedColl<Option, NestedSm_Match> match_;
};

// The class-default's handler of each match attribute, and where its
// configured and status matches are.
struct ClassDefaultMatchHooks {
   using Owner = PolicyMapConfigSm::KivClassDefault;
   using Machine = ClassDefaultMirror;
   using Option = Qos::ClassMapMatchOption;
   static Machine* machine(Owner* owner) { return owner->owner(); }
   static bool initialized(Machine const& sm) { return sm.machine().initialized(); }
   static Pelko::Ptr<Qos::ClassMapMatch> statusMatch(Machine const& sm, Option option) {
      return sm.classDefaultStatusMatch(option);
   }
   static Pelko::Ptr<Qos::ClassMapMatch const> configMatch(Machine const& sm, Option option) {
      return sm.classDefaultConfigMatch(option);
   }

   static constexpr auto strValue = &Machine::handleClassDefMatchStrValue;
   static constexpr auto intValue = &Machine::handleClassDefMatchIntValue;
   static constexpr auto intColl = &Machine::handleClassDefMatchIntColl;
   static constexpr auto builtIn = &Machine::handleBuiltInClassMatchValue;
   static constexpr auto dei = &Machine::handleClassDefMatchDeiValue;
   static constexpr auto vlanValue = &Machine::handleClassDefMatchVlanValue;
   static constexpr auto vlan = &Machine::handleClassDefMatchVlan;
   static constexpr auto vlanMask = &Machine::handleClassDefMatchVlanMask;
   static constexpr auto vlanMaskValid = &Machine::handleClassDefMatchVlanMaskValid;
   static constexpr auto vlanColl = &Machine::handleClassDefMatchVlanColl;
   static constexpr auto innerVlanValue = &Machine::handleClassDefMatchInnerVlanValue;
   static constexpr auto innerVlan = &Machine::handleClassDefMatchInnerVlan;
   static constexpr auto innerVlanMask = &Machine::handleClassDefMatchInnerVlanMask;
   static constexpr auto innerVlanMaskValid = &Machine::handleClassDefMatchInnerVlanMaskValid;
   static constexpr auto innerVlanColl = &Machine::handleClassDefMatchInnerVlanColl;
   static constexpr auto cosValue = &Machine::handleClassDefMatchCosValue;
   static constexpr auto cosColl = &Machine::handleClassDefMatchCosColl;
   static constexpr auto innerCosValue = &Machine::handleClassDefMatchInnerCosValue;
   static constexpr auto innerCosColl = &Machine::handleClassDefMatchInnerCosColl;
   static constexpr auto dscpEcnValue = &Machine::handleClassDefMatchDscpEcnValue;
   static constexpr auto dscp = &Machine::handleClassDefMatchDscp;
   static constexpr auto ecn = &Machine::handleClassDefMatchEcn;
   static constexpr auto dscpNameValid = &Machine::handleDscpEcnNameValid;
   static constexpr auto tosId = &Machine::handleDscpEcnTosId;
   static constexpr auto tosMask = &Machine::handleDscpEcnTosMask;
   static constexpr auto dscpColl = &Machine::handleDscpColl;
   static constexpr auto mplsValue = &Machine::handleClassDefMatchMplsTrafficClassVal;
   static constexpr auto mplsIsValid = &Machine::handleMplsTrafficClassIsValid;
   static constexpr auto mplsColl = &Machine::handleMplsTrafficClassColl;
};

class PolicyMapConfigSm::KivClassDefault::NestedSm_Match
    : public MatchReactor<ClassDefaultMatchHooks> {
public:
   using MatchReactor::MatchReactor;
};

}  // namespace Qos::Agent
