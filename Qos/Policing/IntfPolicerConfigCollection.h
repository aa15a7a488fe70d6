#pragma once
// The policing configuration's collection of interface policers of one
// direction, as the followers of its entries see it.
#include "model/Qos/PolicingFamilies.h"

namespace Qos::Agent {

template <InterfacePolicing::PolicerDir D>
struct IntfPolicerConfigCollection : Qos::PolicingFamilies::IntfPolicer<D> {};

}  // namespace Qos::Agent
