/*
 * Ties the generic match reactor to the class-default of a policy-map. The clauses tell the shared
 * match rules where to find the configured match to read and the status match to write, and the
 * rules are instantiated over them. A constant table then joins, for each match attribute, the
 * handler name to print, the function that prints the entry line and the rule to run. The nested
 * match reactor at the end takes the whole set as its template argument, so a change of an
 * attribute is a matter of looking up its row.
 */
#pragma once
// The class-default's match reactors: where its configured and status
// matches are, the shapes of its match handlers' entry lines and the handler
// of each match attribute.
#include "Qos/PolicyMap/KivClassDefault.h"
#include "Qos/Sm/MatchReactor.h"
#include "Qos/Sm/MatchRules.h"

namespace Qos::Agent {

// Where the class-default's configured and status matches are.
struct ClassDefaultClauses {
   using Machine = PolicyMapConfigSm;
   using Option = Qos::ClassMapMatchOption;
   // The status lookup below asserts that the policy-map status exists, so this has to be asked
   // before it; the handlers in ClassDefaultMirror.cpp keep the same order.
   static bool initialized(Machine const& sm) { return sm.initialized(); }
   // The result is writable, as the status side is the one being mirrored into. It is null while
   // the status class-default or its match of `option` does not exist.
   static Pelko::Ptr<Qos::ClassMapMatch> statusMatch(Machine const& sm, Option option) {
      return sm.classDefaultStatusMatch(option);
   }
   // Read-only, as the configuration is the source. Null when the policy-map has no configuration,
   // no class-default or no match of `option`.
   static Pelko::Ptr<Qos::ClassMapMatch const> configMatch(Machine const& sm, Option option) {
      return sm.classDefaultConfigMatch(option);
   }
};

// The shapes of the class-default match handlers' entry lines
// (ClassDefaultMatchHooks.cpp); their records name the handler's signature.
namespace ClassDefaultMatchLines {
using Sm = PolicyMapConfigSm;
using Option = Qos::ClassMapMatchOption;
// "PolicyMapConfigSm( name, type )::handler( option )".
void value(Sm const& sm, char const* handler, Option option);
// The range functions differ from `value` only in the signature they put in the record.
void vlanRange(Sm const& sm, char const* handler, Option option);
void dscpRange(Sm const& sm, char const* handler, Option option);
void mplsRange(Sm const& sm, char const* handler, Option option);
// Inner VLAN: the handler's signature first.
void innerVlan(Sm const& sm, char const* handler, Option option);
void innerVlanRange(Sm const& sm, char const* handler, Option option);
// CoS and DEI: "PolicyMapConfigSm( name, type )::handler ( option )".
void cos(Sm const& sm, char const* handler, Option option);
// Takes no handler name and has an extra key, so it does not fit `Lines`; its table row therefore
// holds just the function and the rule.
void intColl(Sm const& sm, Option option, Pelko::U32 key);
}  // namespace ClassDefaultMatchLines

// The class-default's handler of each match attribute.
struct ClassDefaultMatchHooks : ClassDefaultClauses {
   using Owner = PolicyMapConfigSm::KivClassDefault;
   using Rules = MatchRules<ClassDefaultClauses>;
   using Lines = void (*)(Machine const&, char const*, Option);
   // Two steps up: a match reactor belongs to the class-default reactor, which belongs to the
   // policy-map machine. The second step gives null once `classDefaultDel` has cleared the owner.
   static Machine* machine(Owner* owner) { return owner->owner(); }

   // Short names for the three line shapes that several rows share; a shape used by a single row
   // is named in full there.
   static constexpr Lines value = ClassDefaultMatchLines::value;
   static constexpr Lines innerVlan = ClassDefaultMatchLines::innerVlan;
   static constexpr Lines cos = ClassDefaultMatchLines::cos;
   // Designated initializers must follow the order in which `MatchTable` declares its members, so
   // a new row goes in at its declared place. The names are plain strings used for the entry
   // lines: the compiler does not check them against any function, and a wrong one would show only
   // in the trace. The CoS collection rows use the `cos` shape, so their lines show the option but
   // no range.
   static constexpr MatchTable<Machine> rows{
       .strValue = {"handleClassDefMatchStrValue", value, Rules::strValue},
       .intValue = {"handleClassDefMatchIntValue", value, Rules::intValue},
       .intColl = {ClassDefaultMatchLines::intColl, Rules::intColl},
       .builtIn = {"handleBuiltInClassMatchValue", value, Rules::builtIn},
       .dei = {"handleClassDefMatchDeiValue", cos, Rules::dei},
       .vlanValue = {"handleClassDefMatchVlanValue", value, Rules::vlanValue},
       .vlan = {"handleClassDefMatchVlan", value, Rules::vlan},
       .vlanMask = {"handleClassDefMatchVlanMask", value, Rules::vlanMask},
       .vlanMaskValid = {"handleClassDefMatchVlanMaskValid", value, Rules::vlanMaskValid},
       .vlanColl = {"handleClassDefMatchVlanColl", ClassDefaultMatchLines::vlanRange,
                    Rules::vlanColl},
       .innerVlanValue = {"handleClassDefMatchInnerVlanValue", innerVlan, Rules::innerVlanValue},
       .innerVlan = {"handleClassDefMatchInnerVlan", innerVlan, Rules::innerVlan},
       .innerVlanMask = {"handleClassDefMatchInnerVlanMask", innerVlan, Rules::innerVlanMask},
       .innerVlanMaskValid = {"handleClassDefMatchInnerVlanMaskValid", innerVlan,
                              Rules::innerVlanMaskValid},
       .innerVlanColl = {"handleClassDefMatchInnerVlanColl", ClassDefaultMatchLines::innerVlanRange,
                         Rules::innerVlanColl},
       .cosValue = {"handleClassDefMatchCosValue", cos, Rules::cosValue},
       .cosColl = {"handleClassDefMatchCosColl", cos, Rules::cosColl},
       .innerCosValue = {"handleClassDefMatchInnerCosValue", cos, Rules::innerCosValue},
       .innerCosColl = {"handleClassDefMatchInnerCosColl", cos, Rules::innerCosColl},
       .dscpEcnValue = {"handleClassDefMatchDscpEcnValue", value, Rules::dscpEcnValue},
       .dscp = {"handleClassDefMatchDscp", value, Rules::dscp},
       .ecn = {"handleClassDefMatchEcn", value, Rules::ecn},
       .dscpNameValid = {"handleDscpEcnNameValid", value, Rules::dscpNameValid},
       .tosId = {"handleDscpEcnTosId", value, Rules::tosId},
       .tosMask = {"handleDscpEcnTosMask", value, Rules::tosMask},
       .dscpColl = {"handleDscpColl", ClassDefaultMatchLines::dscpRange, Rules::dscpColl},
       .mplsValue = {"handleClassDefMatchMplsTrafficClassVal", value, Rules::mplsValue},
       .mplsIsValid = {"handleMplsTrafficClassIsValid", value, Rules::mplsIsValid},
       .mplsColl = {"handleMplsTrafficClassColl", ClassDefaultMatchLines::mplsRange,
                    Rules::mplsColl},
   };
};

// Completes the class nested in `KivClassDefault`. The inherited constructors are what
// `KivClassDefault::matchIs` uses to make a reactor from a match and its owner, so the code that
// makes one must include this header.
class PolicyMapConfigSm::KivClassDefault::NestedSm_Match
    : public MatchReactor<ClassDefaultMatchHooks> {
public:
   using MatchReactor::MatchReactor;
};

}  // namespace Qos::Agent
