/*
 * Renders a hardware tx-queue as one line of text; a slot numbered 0xff prints as "none", whatever
 * its other fields hold.
 */
#include "model/Qos/HwTxQueue.h"

#include <fmt/format.h>

#include <ostream>

namespace Qos {

std::string toString(HwTxQueue const& v) {
   if (!v.valid()) return "none";
   return fmt::format("hwTxQueue {} txQueue {} schGroup {}", v.hwTxQueueId, toString(v.txQueue),
                      v.schGroupId);
}
QOS_DEFINE_OSTREAM(HwTxQueue)

}  // namespace Qos
