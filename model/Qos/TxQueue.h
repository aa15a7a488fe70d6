#pragma once
// The key of tx-queue configurations and statuses: queue id and queue type.
// Key text "id:type" ("3:0"); "3" alone reads as a unicast queue.
#include <compare>

#include "model/Qos/Enums.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"

namespace Qos {

struct TxQueue {
   TxQueueId id{};  // 16: none
   QueueType type = QueueType::unicast_;

   bool isEq(TxQueue const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(id, type); }
   friend bool operator==(TxQueue const&, TxQueue const&) = default;
   friend auto operator<=>(TxQueue const&, TxQueue const&) = default;
};

QOS_VALUE_TEXT(TxQueue)
QOS_VALUE_JSON(TxQueue)
QOS_KEY_TEXT(TxQueue)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::TxQueue)
QOS_VALUE_HASH(Qos::TxQueue)
