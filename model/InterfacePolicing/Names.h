#pragma once
// The bounded names of interface policing.
#include "model/Qos/BoundedName.h"
#include "model/Qos/BuiltInNames.h"

namespace InterfacePolicing {

struct PolicerNameTag {
   static constexpr char const name[] = "InterfacePolicing::PolicerName";
   static constexpr char const defaultName[] = "";
};
struct PolicerPktSizeAdjProfileNameTag {
   static constexpr char const name[] = "InterfacePolicing::PolicerPktSizeAdjProfileName";
   static constexpr char const defaultName[] = "default-pkt-size-adj-profile";
};

// Policer profiles, policer instances and priority-group instances.
using PolicerName = Qos::BoundedName<PolicerNameTag>;
// Packet-size adjustment profiles.
using PolicerPktSizeAdjProfileName = Qos::BoundedName<PolicerPktSizeAdjProfileNameTag>;

}  // namespace InterfacePolicing

namespace Qos {
using PolicerName = InterfacePolicing::PolicerName;
}  // namespace Qos
