#pragma once
// Built-in names of maps, profiles, policy-maps and classes.
#include "platform/Pelko/String.h"

namespace Qos::BuiltInNames {

// The default named map of every kind but the CoS and EXP profiles.
inline constexpr char defaultMap[] = "default-map";
// The default CoS-to-TC and EXP-to-TC profile.
inline constexpr char globalProfile[] = "global-profile";
inline constexpr char defaultSchedulerProfile[] = "default";
inline constexpr char defaultPktSizeAdjProfile[] = "default-pkt-size-adj-profile";
// The control-plane policy-map and its default class.
inline constexpr char coppPolicyMap[] = "copp-system-policy";
inline constexpr char coppClassDefault[] = "copp-system-default";
// The PDP policy-map.
inline constexpr char defaultPdpPolicyMap[] = "default-pdp-policy";
// The default class of every policy-map.
inline constexpr char classDefault[] = "class-default";

}  // namespace Qos::BuiltInNames

namespace Qos {

// The built-in policy-map names, as `Qos::PolicyMapNames().coppName()`.
struct PolicyMapNames {
   Pelko::String coppName() const { return BuiltInNames::coppPolicyMap; }
   Pelko::String defaultPdpPmapName() const { return BuiltInNames::defaultPdpPolicyMap; }
};

// The built-in class names.
struct ClassMapNames {
   Pelko::String classDefaultName() const { return BuiltInNames::classDefault; }
   Pelko::String coppClassDefaultName() const { return BuiltInNames::coppClassDefault; }
};

}  // namespace Qos
