#pragma once
// The class-default class-map of a policy-map mirrored into its status
// class-default: the entry, its plain attributes and its matches value by
// value. None of it commits: the policy-map's next version carries it. The
// handlers are those the class-default's reactors (KivClassDefault.h)
// call on the policy-map machine, whose base this is.
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/Ranges.h"

namespace Qos::Agent {

class PolicyMapConfigSm;

class ClassDefaultMirror {
public:
   using Option = Qos::ClassMapMatchOption;

   explicit ClassDefaultMirror(PolicyMapConfigSm& sm) : sm_(sm) {}
   ClassDefaultMirror(ClassDefaultMirror const&) = delete;
   ClassDefaultMirror& operator=(ClassDefaultMirror const&) = delete;

   void handleClassDefault();
   void handleClassDefaultCpType();
   void handleClassDefaultCpStaticType();
   void handleClassDefaultMatchCondition();
   void handleClassDefaultDisabled();
   // The match of `option` made or removed in the status class-default;
   // one that comes already holding values, or replaces another, is
   // mirrored whole.
   void handleClassDefaultMatch(Option option);
   // Every match of the status class-default made equal to the configured
   // class-default's: those it lacks removed, the others mirrored whole.
   void mirrorClassDefaultMatches();
   // The configured class-default's match of `option`, and the status
   // class-default's (the map type status and the policy-map status must
   // exist); null when either side has none.
   Pelko::Ptr<Qos::ClassMapMatch const> classDefaultConfigMatch(Option option) const;
   Pelko::Ptr<Qos::ClassMapMatch> classDefaultStatusMatch(Option option) const;
   PolicyMapConfigSm const& machine() const { return sm_; }

protected:
   ~ClassDefaultMirror() = default;

private:
   // The status of the policy-map, which must exist.
   Pelko::Ptr<Qos::PolicyMapStatus> requiredStatus() const;
   Pelko::Ptr<Qos::ClassMapConfig const> configured() const;

   PolicyMapConfigSm& sm_;
};

}  // namespace Qos::Agent
