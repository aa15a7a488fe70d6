#pragma once
// The classes of a policy-map: one follower per class action, the
// class-default action and each class priority, each change mirrored into
// the status without a commit (the configuration's version commits). Every
// change first writes the entry of the handler that takes it.
#include "Qos/PolicyMap/PolicyMapPart.h"
#include "Qos/Sm/ConfigTreeFollower.h"

namespace Qos::Agent {

class PolicyMapClassHooks;
class PolicyMapClassMaps;
class PolicyMapConfigSm;
class PolicyMapSharedPolicers;

class PolicyMapClasses : public PolicyMapPart, public ConfigTreeOwner {
public:
   // `owner` holds the class-default's reactor and is the owner of the
   // followers' reactors.
   PolicyMapClasses(PolicyMapView const& view, PolicyMapConfigSm& owner,
                    PolicyMapSharedPolicers& policers, PolicyMapClassMaps& classMaps,
                    PolicyMapClassHooks& hooks)
       : PolicyMapPart(view),
         owner_(owner),
         policers_(policers),
         classMaps_(classMaps),
         hooks_(hooks) {}

   // The followers of what the configuration holds, the class-default's
   // reactor among them; all of them let go.
   void followClasses();
   void dropClasses();

   void onClassAction(Pelko::String const& cmapName);
   void onClassActionDefault();
   void onClassPrio(Pelko::U32 const& priority);
   void onCoppStaticClassPrio(Pelko::U32 const& priority);
   void subtreeChanged(ConfigTreeFollower& top) override;
   void eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) override;

   // The start-up replay: the class-default action and the classes, what
   // an earlier run left removed, then the priorities.
   void replay(Qos::PolicyMapStatus& status);
   void handleClassPrio();
   // The deletion of one class as its handler runs it: its entry line, the
   // lines of the status class's actions, and its notifiees let go.
   void handleClassActionDeletion(Qos::PolicyMapStatus& status, Pelko::String const& cmapName);
   // The toggle "ColorAwareAndCouplingPolicer": whether a plain policer's
   // colour-aware and coupling flags are mirrored.
   static bool colorAwareAndCouplingEnabled();
   ConfigTreeFollower* classActionFollower(Pelko::String const& cmapName) const {
      return classAction_.find(cmapName);
   }
   void notificationActiveIs(bool on);
   void zombieIs(bool zombie);

private:
   void handleClassAction(Pelko::String const& cmapName);
   void handleClassActionDefault();
   void handleClassPrio(Pelko::U32 priority);
   void handleCoppStaticClassPrio(Pelko::U32 priority);
   // The mirror of one class, of the class-default action and of the
   // priorities, as a function of the configuration; `shared` also brings
   // the shared policers in line.
   void mirrorClass(Pelko::String const& cmapName, bool shared);
   void mirrorClassActionDefault(bool shared);
   void mirrorClassPriorities();
   void replayClass(Pelko::String const& cmapName);
   void removeStaleClasses(Qos::PolicyMapStatus& status);
   void dropPrecedenceChanged() const;

   PolicyMapConfigSm& owner_;
   PolicyMapSharedPolicers& policers_;
   PolicyMapClassMaps& classMaps_;
   PolicyMapClassHooks& hooks_;
   NestedColl<Pelko::String, ConfigTreeFollower> classAction_;
   // Under the one key 0.
   NestedColl<int, ConfigTreeFollower> classActionDefault_;
   NestedColl<Pelko::U32, ConfigTreeFollower> classPrio_;
   NestedColl<Pelko::U32, ConfigTreeFollower> coppStaticClassPrio_;
};

}  // namespace Qos::Agent
