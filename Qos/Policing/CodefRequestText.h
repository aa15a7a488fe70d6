#pragma once
// The text forms of interface-policing requests in the request task's
// trace lines: the base fields of a record, an interface pair and a unique
// id (floating notation, six significant digits: 1.5e+09).
#include <string>

#include "model/InterfacePolicing/CodefRequests.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/Stamps.h"

namespace Qos::Agent {

// " Type: <type> Event: <event> uniqueId: <id>"; it starts with a blank, so
// that it follows a name or an address directly.
std::string codefRequestBaseStr(InterfacePolicing::CodefRequestBase const& record);
// "Member intf: <member>, Lag intf: <LAG>".
std::string intfPairKeyStr(Qos::IntfPairKey const& key);
std::string uniqueIdStr(Qos::UniqueId uniqueId);

}  // namespace Qos::Agent
