#pragma once
// What counts as an empty tx-queue configuration, and when two per-drop-
// precedence WRED thresholds are the same one.
#include "Qos/Input/AqmSet.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// True when the configuration carries nothing but defaults. The ECN delay
// threshold is not looked at. A shape rate counts as set by its rate and a
// guaranteed bandwidth by its value, whatever their other parts, as the
// status side and the interface's own attributes take them.
bool isDefaultTxQueueConfig(Qos::TxQueueConfig const& config);
// The same, with only the AQM configurations of aqm taken as present.
bool isDefaultTxQueueConfig(Qos::TxQueueConfig const& config, AqmSet const& aqm);

// True when the two thresholds (both present) hold equal values and belong
// to the same element: the same drop precedence of the same collection.
bool dpWredConfigMatches(Pelko::Ptr<Qos::WredDpThreshold const> const& a,
                         Pelko::Ptr<Qos::WredDpThreshold const> const& b);

}  // namespace Qos::Agent
