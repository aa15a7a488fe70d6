#pragma once
// Counters of one CPU queue, as the hardware agents keep them per
// control-plane class. Fixed size and owning no memory, so that shared
// tables can copy them by value.
#include <string>
#include <tuple>

#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Record.h"

namespace Kiv {
class CharRange;
}
namespace Pelko {
class ReadBufferItr;
class WriteBufferItr;
}  // namespace Pelko

namespace Interface::CpuCounter {

// Which CPU queue the counters are of.
struct QueueDescription {
   Pelko::U32 queueId = 0;

   QueueDescription() = default;
   explicit QueueDescription(Pelko::U32 id) : queueId(id) {}
   // Reads the text form (platform/Kiv/ValueText.h).
   explicit QueueDescription(Kiv::CharRange& in);

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("queueId", &QueueDescription::queueId)};
   }
   friend bool operator==(QueueDescription const&, QueueDescription const&) = default;
};

struct CpuQueueStat {
   // Marks a byte count that the hardware does not provide.
   static constexpr Pelko::U64 notAvailable = Pelko::U64(1) << 63;
   static constexpr bool available(Pelko::U64 bytes) { return (bytes & notAvailable) == 0; }

   CpuQueueStat() = default;
   // Reads the text form (platform/Kiv/ValueText.h).
   explicit CpuQueueStat(Kiv::CharRange& in);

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

// The protobuf wire form: queue as field 1 (a message whose field 1 is the
// queue id), then outBytes, outPackets, dropBytes and dropPackets as the
// varint fields 2 to 5, every field written whatever its value. writeMessage
// writes the fields alone (the caller puts the length in front); readMessage
// reads the length and then the fields, skipping unknown ones, and fails
// with Pelko::Pb::PbReadException on a known field of another wire type.
void writeMessage(Pelko::WriteBufferItr& out, QueueDescription const& queue);
void writeMessage(Pelko::WriteBufferItr& out, CpuQueueStat const& stat);
void readMessage(Pelko::ReadBufferItr& in, QueueDescription& queue);
void readMessage(Pelko::ReadBufferItr& in, CpuQueueStat& stat);

void kivValueToStrep(std::string& out, QueueDescription const& queue);
void kivValueToStrep(std::string& out, CpuQueueStat const& stat);

}  // namespace Interface::CpuCounter
