#pragma once
// One hardware tx-queue of a port: its number, the configured queue it
// serves and its scheduling group. The default value is "no queue", the
// content of an unused slot of the hardware's queue table.
#include "model/Qos/TxQueue.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

struct HwTxQueue {
   static constexpr char const typeName[] = "Qos::HwTxQueue";
   static constexpr Pelko::U8 none = 0xff;

   Pelko::U8 hwTxQueueId = none;
   TxQueue txQueue{};
   Pelko::U8 schGroupId = 0;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("hwTxQueueId", &HwTxQueue::hwTxQueueId),
                        TypeLib::field("txQueue", &HwTxQueue::txQueue),
                        TypeLib::field("schGroupId", &HwTxQueue::schGroupId)};
   }
   bool valid() const { return hwTxQueueId != none; }
   friend bool operator==(HwTxQueue const&, HwTxQueue const&) = default;
};
QOS_VALUE_TEXT(HwTxQueue)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::HwTxQueue)
