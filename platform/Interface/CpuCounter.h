#pragma once
// Counters of one CPU queue, as the hardware agents keep them per
// control-plane class. Fixed size and owning no memory, so that shared
// tables can copy them by value.
#include <tuple>

#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Record.h"

namespace Interface::CpuCounter {

// Which CPU queue the counters are of.
struct QueueDescription {
   Pelko::U32 queueId = 0;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("queueId", &QueueDescription::queueId)};
   }
   friend bool operator==(QueueDescription const&, QueueDescription const&) = default;
};

struct CpuQueueStat {
   // Marks a byte count that the hardware does not provide.
   static constexpr Pelko::U64 notAvailable = Pelko::U64(1) << 63;
   static constexpr bool available(Pelko::U64 bytes) { return (bytes & notAvailable) == 0; }

   QueueDescription queue;
   Pelko::U64 outBytes = notAvailable;
   Pelko::U64 outPackets = 0;
   Pelko::U64 dropBytes = notAvailable;
   Pelko::U64 dropPackets = 0;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("queue", &CpuQueueStat::queue),
                        TypeLib::field("outBytes", &CpuQueueStat::outBytes),
                        TypeLib::field("outPackets", &CpuQueueStat::outPackets),
                        TypeLib::field("dropBytes", &CpuQueueStat::dropBytes),
                        TypeLib::field("dropPackets", &CpuQueueStat::dropPackets)};
   }
   bool isEq(CpuQueueStat const& o) const { return *this == o; }
   friend bool operator==(CpuQueueStat const&, CpuQueueStat const&) = default;
};

}  // namespace Interface::CpuCounter
