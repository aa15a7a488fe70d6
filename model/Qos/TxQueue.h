#pragma once
// The key of tx-queue configurations and statuses: queue id and queue type.
// Key text "id:type" ("3:0"); "3" alone reads as a unicast queue.
#include <compare>
#include <tuple>

#include "model/Qos/Enums.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

struct TxQueue {
   static constexpr char const typeName[] = "Qos::TxQueue";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("id", &TxQueue::id), TypeLib::field("type", &TxQueue::type)};
   }

   TxQueueId id{};  // 16: none
   QueueType type = QueueType::unicast_;

   bool isEq(TxQueue const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(id, type); }
   friend bool operator==(TxQueue const&, TxQueue const&) = default;
   friend auto operator<=>(TxQueue const&, TxQueue const&) = default;
};

QOS_VALUE_TEXT(TxQueue)
QOS_KEY_TEXT(TxQueue)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::TxQueue)
QOS_VALUE_HASH(Qos::TxQueue)
