#pragma once
// The structured log messages of the configuration state machine, each sent
// through its rate-limited handle. The handles live from program load to
// process exit, independent of the agent, so any code of the machine may
// log through them; only their own unit sees the log machinery.
#include <string>

namespace Qos::Agent {

// A traffic class mapped to the priority group the hardware reserves for
// control traffic: the traffic class, the configured group.
void logTcToPgConfigUnsupported(unsigned tc, unsigned group);
// A configured tx-queue the hardware does not have: the interface, the
// queue number.
void logTxQueueConfigUnsupported(std::string const& intf, int queue);

}  // namespace Qos::Agent
