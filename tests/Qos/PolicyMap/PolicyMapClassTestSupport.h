#pragma once
// Class actions written the producer's way into a policy-map
// configuration, and the status of a class-map as the class-map side
// writes it.
#include <optional>

#include "model/Qos/CounterEntities.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {

struct RateSpec {
   Qos::RateUnit unit;
   Pelko::U32 val;
};

// One action: its type, value and optional rate.
struct ActionSpec {
   Qos::ActionType type;
   Pelko::U32 value;
   std::optional<RateSpec> rate;
};

inline void actionFill(Qos::Action& action, ActionSpec const& spec) {
   action.valueIs(spec.value);
   if (spec.rate) {
      auto rate = action.rateIs();
      rate->rateUnitIs(spec.rate->unit);
      rate->valIs(spec.rate->val);
   } else {
      action.rateDel();
   }
}

inline void policyActionIs(Qos::ClassAction& c, ActionSpec const& spec) {
   actionFill(*c.policyActionIs(spec.type), spec);
}

// The colour collection of a policer by colour: 0 green, 1 yellow, 2 red.
inline Pelko::Ptr<Qos::Action> colourActionIs(Qos::PolicerConfig& p, int colour,
                                              Qos::ActionType type) {
   switch (colour) {
      case 0:
         return p.greenActionsIs(type);
      case 1:
         return p.yellowActionsIs(type);
      default:
         return p.redActionsIs(type);
   }
}
inline Pelko::Ptr<Qos::Action const> colourAction(Qos::PolicerConfig const& p, int colour,
                                                  Qos::ActionType type) {
   switch (colour) {
      case 0:
         return p.greenActions(type);
      case 1:
         return p.yellowActions(type);
      default:
         return p.redActions(type);
   }
}

inline void policerFill(Qos::PolicerConfig& p, Pelko::U64 cir, Pelko::U64 bc, Pelko::U64 pir,
                        Pelko::U64 be) {
   p.cirIs(cir);
   p.cirUnitIs(Qos::RateUnit::kbps_);
   p.bcIs(bc);
   p.bcUnitIs(Qos::BurstUnit::kbytes_);
   p.pirIs(pir);
   p.pirUnitIs(Qos::RateUnit::mbps_);
   p.beIs(be);
   p.beUnitIs(Qos::BurstUnit::packets_);
   p.colorAwareIs(true);
   p.couplingFlagIs(true);
}

inline constexpr auto plainPolicer = InterfacePolicing::PolicerType::defaultPolicer_;

}  // namespace PolicyMapTest
