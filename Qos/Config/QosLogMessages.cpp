/*
 * Pairs each message's descriptor with a static handle and wraps the pair in a plain function, so
 * callers pass only values and need none of the log types. The values fill the descriptor's format
 * in argument order.
 */
#include "Qos/Config/QosLogMessages.h"

#include "platform/Log/LogDescriptor.h"
#include "platform/Log/LogHandle.h"

namespace Qos::Agent {

namespace {

// Severity 4 is a warning on the platform's scale.
KIV_LOG_DESCRIPTOR(qosMapTcToPgConfigUnsupported, "QOS_MAP_TC_TO_PG_CONFIG_UNSUPPORTED",
                   "QOS traffic class %d is configured to map to a reserved priority group %d. "
                   "Default mapping was applied instead.",
                   "Reconfigure QOS maps or disable the priority group reservation to enable the "
                   "mapping",
                   4);
KIV_LOG_DESCRIPTOR(qosTxQueueConfigUnsupported, "QOS_TX_QUEUE_CONFIG_UNSUPPORTED",
                   "Unsupported tx-queue configuration on interface %s queue %d",
                   "Use CLI to reconfigure tx-queue", 4);

// Defined after the descriptors of this unit, so these are built after them.
Kiv::LogHandle qosTxQueueConfigUnsupportedLog(qosTxQueueConfigUnsupported, 0.0, 1.0, 0, 0);
Kiv::LogHandle qosMapTcToPgConfigUnsupportedLog(qosMapTcToPgConfigUnsupported, 0.0, 1.0, 0, 0);

}  // namespace

// The format takes the traffic class first: tc 3 and group 5 read "traffic class 3" and "priority
// group 5". Both are unsigned, so the compiler would not notice a swap.
void logTcToPgConfigUnsupported(unsigned tc, unsigned group) {
   Kiv::log(qosMapTcToPgConfigUnsupportedLog, tc, group);
}

void logTxQueueConfigUnsupported(std::string const& intf, int queue) {
   Kiv::log(qosTxQueueConfigUnsupportedLog, intf, queue);
}

}  // namespace Qos::Agent
