/*
 * Ties the generic match reactor to the class-map machine at compile time. The hooks type supplies
 * the machine's types, the lookups of the status and configured clause, and one member pointer per
 * clause attribute or value field. The nested reactor is the template instantiated with those
 * hooks, so changing which machine method serves an attribute is done here and not in the reactor.
 */
#pragma once
// The nested match reactor of a class-map machine (MatchReactor.h) and the
// machine's handler of each clause attribute.
#include "Qos/ClassMap/ConfigClassMapConfigSm.h"
#include "Qos/ClassMap/MatchReactor.h"

namespace Qos::Agent {

// Holds no state: it has only type names, static functions and constants, so it is passed as a
// template argument and needs no instance.
struct ClassMapMatchHooks {
   using Owner = ClassMapConfigSm;
   using Machine = ClassMapConfigSm;
   using Option = Qos::ClassMapMatchOption;
   // Owner and machine are the same type here, so the owner is returned as it is.
   static Machine* machine(Owner* owner) { return owner; }
   static bool initialized(Machine const& sm) { return sm.initialized(); }
   // The status clause comes back writable, while configMatch below returns a const one: handlers
   // copy from configuration to status.
   static Pelko::Ptr<Qos::ClassMapMatch> statusMatch(Machine const& sm, Option option) {
      return sm.statusMatch(option);
   }
   static Pelko::Ptr<Qos::ClassMapMatch const> configMatch(Machine const& sm, Option option) {
      return sm.configMatch(option);
   }

   // With auto, each constant takes the exact type of its handler, so renaming or overloading a
   // handler on the machine stops the build here.
   static constexpr auto strValue = &Machine::handleClassMapMatchStrValue;
   static constexpr auto intValue = &Machine::handleClassMapMatchIntValue;
   static constexpr auto intColl = &Machine::handleClassMapMatchIntColl;
   static constexpr auto builtIn = &Machine::handleBuiltInClassMatchValue;
   static constexpr auto dei = &Machine::handleClassMapMatchDeiValue;
   // The handler of the whole value object comes first, followed by those of its fields and
   // collection; the other value objects are laid out the same way.
   static constexpr auto vlanValue = &Machine::handleClassMapMatchVlanValue;
   static constexpr auto vlan = &Machine::handleClassMapMatchVlan;
   static constexpr auto vlanMask = &Machine::handleClassMapMatchVlanMask;
   static constexpr auto vlanMaskValid = &Machine::handleClassMapMatchVlanMaskValid;
   static constexpr auto vlanColl = &Machine::handleClassMapMatchVlanColl;
   static constexpr auto innerVlanValue = &Machine::handleClassMapMatchInnerVlanValue;
   static constexpr auto innerVlan = &Machine::handleClassMapMatchInnerVlan;
   static constexpr auto innerVlanMask = &Machine::handleClassMapMatchInnerVlanMask;
   static constexpr auto innerVlanMaskValid = &Machine::handleClassMapMatchInnerVlanMaskValid;
   static constexpr auto innerVlanColl = &Machine::handleClassMapMatchInnerVlanColl;
   static constexpr auto cosValue = &Machine::handleClassMapMatchCosValue;
   static constexpr auto cosColl = &Machine::handleClassMapMatchCosColl;
   static constexpr auto innerCosValue = &Machine::handleClassMapMatchInnerCosValue;
   static constexpr auto innerCosColl = &Machine::handleClassMapMatchInnerCosColl;
   static constexpr auto dscpEcnValue = &Machine::handleClassMapMatchDscpEcnValue;
   static constexpr auto dscp = &Machine::handleClassMapMatchDscp;
   static constexpr auto ecn = &Machine::handleClassMapMatchEcn;
   static constexpr auto dscpNameValid = &Machine::handleDscpEcnNameValid;
   static constexpr auto tosId = &Machine::handleDscpEcnTosId;
   static constexpr auto tosMask = &Machine::handleDscpEcnTosMask;
   static constexpr auto dscpColl = &Machine::handleDscpColl;
   static constexpr auto mplsValue = &Machine::handleClassMapMatchMplsTrafficClassVal;
   static constexpr auto mplsIsValid = &Machine::handleMplsTrafficClassIsValid;
   static constexpr auto mplsColl = &Machine::handleMplsTrafficClassColl;
};

// Defines the class nested in ClassMapConfigSm, which must be complete at this point. It adds no
// members and only inherits the template's constructors.
class ClassMapConfigSm::NestedSm_Match : public MatchReactor<ClassMapMatchHooks> {
public:
   using MatchReactor::MatchReactor;
};

}  // namespace Qos::Agent
