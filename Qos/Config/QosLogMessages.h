#pragma once
// The structured log messages of the configuration state machine and their
// rate-limited handles. The handles live from program load to process exit,
// independent of the agent, so any code of the machine may log through them.
#include "platform/Log/LogDescriptor.h"
#include "platform/Log/LogHandle.h"

namespace Qos::Agent {

// A traffic class mapped to the priority group the hardware reserves for
// control traffic; arguments: the traffic class, the configured group.
extern Kiv::LogDescriptor qosMapTcToPgConfigUnsupported;
// A configured tx-queue the hardware does not have; arguments: the
// interface, the queue number.
extern Kiv::LogDescriptor qosTxQueueConfigUnsupported;

extern Kiv::LogHandle qosTxQueueConfigUnsupportedLog;
extern Kiv::LogHandle qosMapTcToPgConfigUnsupportedLog;

}  // namespace Qos::Agent
