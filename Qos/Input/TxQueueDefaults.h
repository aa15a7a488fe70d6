#pragma once
// What counts as an empty tx-queue configuration, and when two per-drop-
// precedence WRED thresholds are the same one.
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// True when the configuration carries nothing but defaults. The ECN delay
// threshold, the parts of the shape rate other than its rate and the unit
// of the guaranteed bandwidth are not looked at.
bool isDefaultTxQueueConfig(Qos::TxQueueConfig const& config);

// True when the two thresholds (both present) hold equal values and belong
// to the same element: the same drop precedence of the same collection.
bool dpWredConfigMatches(Pelko::Ptr<Qos::WredDpThreshold const> const& a,
                         Pelko::Ptr<Qos::WredDpThreshold const> const& b);

}  // namespace Qos::Agent
