#pragma once
// The QoS view of interface identifiers.
#include "model/Qos/IntfPairKey.h"
#include "platform/Pelko/String.h"
#include "platform/Plexa/IntfId.h"

namespace Qos {

// A LAG or one of its sub-interfaces.
inline bool isLagPort(Plexa::IntfId const& id) {
   return Plexa::PortChannelIntfId::isPortChannelIntfId(id);
}

// A port of the peer switch.
inline bool isPeerEthernet(Plexa::IntfId const& id) {
   return Plexa::PeerEthIntfId::isPeerEthIntfId(id);
}

// The interface name that stands for a pair where a plain name is needed
// (the counter baselines): the same name for the same pair every time, and
// different names for different pairs. It is the pair's key text: the port
// of a port key, the LAG of a LAG key, "member:lag" otherwise.
Pelko::String getIntfNameFromIntfPair(IntfPairKey const& pair);

}  // namespace Qos
