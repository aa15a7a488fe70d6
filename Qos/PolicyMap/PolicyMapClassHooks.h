#pragma once
// The per-attribute handlers of a policy-map's classes as their entries
// show: every change that reaches a follower of a class action, of the
// class-default action or of a class priority writes the entry line of the
// handler that takes that change, before the class is mirrored again; the
// shared policer of a changed identity or policer collection is handled
// there too. The start-up replay and the removal of a class write the lines
// of the handlers they run.
#include "Qos/PolicyMap/PolicyMapPart.h"
#include "Qos/Sm/ConfigTreeFollower.h"

namespace Qos::Agent {

class PolicyMapSharedPolicers;

class PolicyMapClassHooks : public PolicyMapPart {
public:
   PolicyMapClassHooks(PolicyMapView const& view, PolicyMapSharedPolicers& policers)
       : PolicyMapPart(view), policers_(policers) {}

   void eventReached(ConfigTreePath& path, ConfigTreeEvent const& event);
   // The start-up replay of one configured class, and the removal of a
   // status class.
   void replayClassEntries(Qos::ClassAction const& config, bool isClassDefault);
   void traceClassDeletion(Qos::ClassAction const& status, bool isClassDefault);

private:
   void classEventReached(Pelko::String const& cmapName, bool isClassDefault,
                          ConfigTreeEvent const& event);
   void policerEventReached(Pelko::String const& cmapName, bool isClassDefault,
                            Qos::PolicerTypeConfig const& policer, ConfigTreeEvent const& event);
   void tracePolicyActionEntry(char const* handler, Pelko::String const& cmapName,
                               Qos::ActionType type, bool isClassDefault) const;
   void tracePolicerActionEntry(char const* handler, Pelko::String const& cmapName,
                                Qos::ActionType type, Qos::PolicerActionColour colour,
                                bool isClassDefault,
                                InterfacePolicing::PolicerType policerType) const;
   void traceCountEntry(Pelko::String const& cmapName, bool isClassDefault) const;
   // The class-map name under which a class's notifiees stand.
   static Pelko::String sharedCmapName(Pelko::String const& cmapName, bool isClassDefault);

   PolicyMapSharedPolicers& policers_;
};

}  // namespace Qos::Agent
