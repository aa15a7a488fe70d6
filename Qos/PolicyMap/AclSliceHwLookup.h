#pragma once
// The hardware's report of one policy-map in the ACL-slice hardware status.
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapKeys.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// The entry of `key` under map type `type`, null when no slice holds one.
// One ACL slice is the design; with several, the report is soft and the
// entry of the slice that is furthest behind answers (one not valid, else
// the lowest version), so that a version counts as programmed only once
// every slice that holds the policy-map has programmed it.
Pelko::Ptr<Qos::PolicyMapHwStatus const> getAclSliceHwPmapStatus(
    Pelko::Ptr<Kiv::Dir const> const& dir, Qos::MapType type, Qos::PolicyMapHwStatusKey const& key);

}  // namespace Qos::Agent
