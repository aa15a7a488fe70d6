#pragma once
// The reactor on a policy-map's configured class-default class-map: it
// routes the changes of the class-map's plain attributes to the machine's
// class-default handlers and keeps one match reactor (the class-maps' own,
// MatchReactor.h) per configured match; binding it to another class-map
// replays the plain attributes and mirrors every match. Its match reactors
// and their hooks are in ClassDefaultMatchHooks.h.
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

class PolicyMapConfigSm::KivClassDefault : public NestedSm<PolicyMapConfigSm, Qos::ClassMapConfig> {
public:
   class NestedSm_Match;
   using Option = Qos::ClassMapMatchOption;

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
   // A match change, taken zombie or not.
   struct MatchHooks {
      KivClassDefault& reactor;
      void onMatch(Option const& option) { reactor.matchChanged(option); }
   };
   void matchChanged(Option option);
   // The match reactor of `option` follows the configured match, or goes.
   void followMatch(Option option);
   void followMatches();

   NestedColl<Option, NestedSm_Match> match_;
};

}  // namespace Qos::Agent
