/*
 * Ties the generic match reactor to the class-map machine. ClassMapClauses tells the copy rules
 * how to reach the configured and the status clause, ClassMapMatchLines declares the writers of
 * the entry lines, and ClassMapMatchHooks joins both in one constant table with a row per clause
 * attribute. NestedSm_Match is the reactor built on that table: a value change of a clause selects
 * a row, which supplies the trace line and the rule that copies the value.
 */
#pragma once
// The nested match reactor of a class-map machine (MatchReactor.h) and the
// machine's table of clause handlers: per attribute the name its entry
// trace carries, the shape of those lines and the copy rule.
#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/Sm/MatchReactor.h"
#include "Qos/Sm/MatchRules.h"

namespace Qos::Agent {

// Where the machine's configured and status clauses are.
struct ClassMapClauses {
   using Machine = ClassMapConfigSm;
   using Option = Qos::ClassMapMatchOption;
   // Lets the rules tell whether the machine's start-up has begun, as there may be no status entry
   // before that.
   static bool initialized(Machine const& sm) { return sm.initialized(); }
   // Goes through cmapStatus(), so it asserts when the class-map has no status entry; call it only
   // after start-up has created one.
   static Pelko::Ptr<Qos::ClassMapMatch> statusMatch(Machine const& sm, Option option) {
      return sm.statusMatch(option);
   }
   // Null for an unknown option as well as for a missing clause.
   static Pelko::Ptr<Qos::ClassMapMatch const> configMatch(Machine const& sm, Option option) {
      return sm.configMatch(option);
   }
};

// The shapes of the handlers' entry lines (ClassMapMatchLines.cpp).
namespace ClassMapMatchLines {
using Sm = ClassMapConfigSm;
using Option = Qos::ClassMapMatchOption;
// "ClassMapConfigSm( name, type )::handler( option )".
void value(Sm const& sm, char const* handler, Option option);
// Inner VLAN: the handler's signature first.
void innerVlan(Sm const& sm, char const* handler, Option option);
// The printed signature names a VlanRange, but the range itself is not passed in, so the line
// shows the option alone.
void innerVlanRange(Sm const& sm, char const* handler, Option option);
// CoS and DEI: "...::handler ( option )".
void cos(Sm const& sm, char const* handler, Option option);
// Takes no handler name, because its text contains it; the intColl row is therefore one entry
// shorter than the others.
void intColl(Sm const& sm, Option option, Pelko::U32 key);
}  // namespace ClassMapMatchLines

// Rules is built on the base ClassMapClauses, since this struct is still incomplete at that point
// and could not serve as its argument.
struct ClassMapMatchHooks : ClassMapClauses {
   using Owner = ClassMapConfigSm;
   using Rules = MatchRules<ClassMapClauses>;
   // Here the reactor's owner is the machine itself, so no lookup is needed.
   static Machine* machine(Owner* owner) { return owner; }

   // Designated initializers must stay in the order in which MatchTable declares its fields. The
   // names are log text and do not always follow the attribute: dscpNameValid is traced as
   // handleDscpEcnNameValid. For example, a vlanMask change is traced by `value` as
   // "ClassMapConfigSm( name, type )::handleClassMapMatchVlanMask( option )" and copied by
   // Rules::vlanMask.
   static constexpr MatchTable<Machine> rows{
       .strValue = {"handleClassMapMatchStrValue", ClassMapMatchLines::value, Rules::strValue},
       .intValue = {"handleClassMapMatchIntValue", ClassMapMatchLines::value, Rules::intValue},
       .intColl = {ClassMapMatchLines::intColl, Rules::intColl},
       .builtIn = {"handleBuiltInClassMatchValue", ClassMapMatchLines::value, Rules::builtIn},
       .dei = {"handleClassMapMatchDeiValue", ClassMapMatchLines::cos, Rules::dei},
       .vlanValue = {"handleClassMapMatchVlanValue", ClassMapMatchLines::value, Rules::vlanValue},
       .vlan = {"handleClassMapMatchVlan", ClassMapMatchLines::value, Rules::vlan},
       .vlanMask = {"handleClassMapMatchVlanMask", ClassMapMatchLines::value, Rules::vlanMask},
       .vlanMaskValid = {"handleClassMapMatchVlanMaskValid", ClassMapMatchLines::value,
                         Rules::vlanMaskValid},
       .vlanColl = {"handleClassMapMatchVlanColl", ClassMapMatchLines::value, Rules::vlanColl},
       .innerVlanValue = {"handleClassMapMatchInnerVlanValue", ClassMapMatchLines::innerVlan,
                          Rules::innerVlanValue},
       .innerVlan = {"handleClassMapMatchInnerVlan", ClassMapMatchLines::innerVlan,
                     Rules::innerVlan},
       .innerVlanMask = {"handleClassMapMatchInnerVlanMask", ClassMapMatchLines::innerVlan,
                         Rules::innerVlanMask},
       .innerVlanMaskValid = {"handleClassMapMatchInnerVlanMaskValid",
                              ClassMapMatchLines::innerVlan, Rules::innerVlanMaskValid},
       .innerVlanColl = {"handleClassMapMatchInnerVlanColl", ClassMapMatchLines::innerVlanRange,
                         Rules::innerVlanColl},
       .cosValue = {"handleClassMapMatchCosValue", ClassMapMatchLines::cos, Rules::cosValue},
       .cosColl = {"handleClassMapMatchCosColl", ClassMapMatchLines::cos, Rules::cosColl},
       .innerCosValue = {"handleClassMapMatchInnerCosValue", ClassMapMatchLines::cos,
                         Rules::innerCosValue},
       .innerCosColl = {"handleClassMapMatchInnerCosColl", ClassMapMatchLines::cos,
                        Rules::innerCosColl},
       .dscpEcnValue = {"handleClassMapMatchDscpEcnValue", ClassMapMatchLines::value,
                        Rules::dscpEcnValue},
       .dscp = {"handleClassMapMatchDscp", ClassMapMatchLines::value, Rules::dscp},
       .ecn = {"handleClassMapMatchEcn", ClassMapMatchLines::value, Rules::ecn},
       .dscpNameValid = {"handleDscpEcnNameValid", ClassMapMatchLines::value, Rules::dscpNameValid},
       .tosId = {"handleDscpEcnTosId", ClassMapMatchLines::value, Rules::tosId},
       .tosMask = {"handleDscpEcnTosMask", ClassMapMatchLines::value, Rules::tosMask},
       .dscpColl = {"handleDscpColl", ClassMapMatchLines::value, Rules::dscpColl},
       .mplsValue = {"handleClassMapMatchMplsTrafficClassVal", ClassMapMatchLines::value,
                     Rules::mplsValue},
       .mplsIsValid = {"handleMplsTrafficClassIsValid", ClassMapMatchLines::value,
                       Rules::mplsIsValid},
       .mplsColl = {"handleMplsTrafficClassColl", ClassMapMatchLines::value, Rules::mplsColl},
   };
};

// ClassMapConfigSm.h only declares this class, so code that makes a reactor, as matchIs does, must
// include this header. The inherited constructor takes the clause and the machine.
class ClassMapConfigSm::NestedSm_Match : public MatchReactor<ClassMapMatchHooks> {
public:
   using MatchReactor::MatchReactor;
};

}  // namespace Qos::Agent
