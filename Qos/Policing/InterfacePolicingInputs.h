#pragma once
// What the interface-policing machine is made with, and what its
// collaborators read: the owner, the policing configuration and status,
// the request and response sets, the policer map and the LAG mode.
#include "model/InterfacePolicing/CodefRequests.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class PolicingOwner;

// A machine made with equal inputs (entities by identity) is kept, one
// made with others replaced.
struct InterfacePolicingInputs {
   PolicingOwner* configSm = nullptr;
   Pelko::Ptr<Qos::PolicingConfig const> config;
   Pelko::Ptr<Qos::PolicingStatus> status;
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefConfig> codefConfig;
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefStatus const> codefStatus;
   Pelko::Ptr<Qos::QosPolicingMap> qosPolicingMap;
   bool aggregateLag = false;
   friend bool operator==(InterfacePolicingInputs const&, InterfacePolicingInputs const&) = default;
};

}  // namespace Qos::Agent
