#pragma once
// What a policy-map status holds of its configuration's classes, as a
// function of the configuration alone: one idempotent pass that writes only
// what differs, so that adding, rebinding and start-up reach the same status
// whatever came before.
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapConfigSm;

// The count flag, the policy actions with their values and rates, and the
// plain policer with its name, rates, bursts, units, colour actions and,
// with `copyFlags`, its colour-aware and coupling flags (left as they stand
// otherwise). Policers of the other types take their values from shared
// policers and are left to those; status entries the configuration lacks
// go, policers of every type among them. A policy or colour action whose
// value means nothing for its kind (a DSCP above 63, a traffic class above
// 15, a CoS or EXP above 7, a drop precedence above 2) is left out as if not
// configured, with a line of `sm` naming the class (the class-default with
// `isClassDefault`). True when the drop-precedence policy action came, went
// or took another value.
bool mirrorClassAction(Qos::ClassAction const& config, Qos::ClassAction& status, bool copyFlags,
                       PolicyMapConfigSm const& sm, bool isClassDefault);

// The class priorities: a class-map named under several priorities keeps
// only the highest of them; the static CoPP priorities are copied as they
// stand.
void mirrorClassPriorities(Qos::PolicyMapConfig const* config, Qos::PolicyMapStatus& status);

}  // namespace Qos::Agent
