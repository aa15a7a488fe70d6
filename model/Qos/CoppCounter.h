#pragma once
// One control-plane class's CPU-queue counters, as a hardware agent keeps
// them in its CoPP counter table under the class's table index. A plain
// value of fixed size that owns no memory: tables copy it by value.
#include <string>

#include "model/Qos/CoppCounterKeys.h"
#include "platform/Interface/CpuCounter.h"
#include "platform/Pelko/Pb.h"

namespace Kiv {
class CharRange;
}

namespace Qos {

struct CoppCounter {
   static constexpr char typeName[] = "Qos::CoppCounter";
   // The wire form's field numbers.
   static constexpr unsigned keyField = 15702;
   static constexpr unsigned statsField = 5752;

   CoppCounter() = default;
   CoppCounter(PolicyClassMapTobrinIndex k, Interface::CpuCounter::CpuQueueStat const& s)
       : key(k), stats(s) {}
   // Reads the text form "Qos::CoppCounter(key=<index>,stats=<stats>)"; a
   // range error inside either names it.
   explicit CoppCounter(Kiv::CharRange& in);

   PolicyClassMapTobrinIndex key;
   Interface::CpuCounter::CpuQueueStat stats;

   // The same object, or the same key and equal stats.
   static bool isEq(void const* a, void const* b);
   friend bool operator==(CoppCounter const&, CoppCounter const&) = default;
};

// The wire form: key as field 15702 (varint), then stats as field 5752
// (length-delimited), both whatever their values. writePbMessage puts the
// message's length in front, as a table stores it; readMessage reads that
// length and then the fields (a later key replaces an earlier one, a later
// stats field is read into the same stats, other fields are skipped), and
// leaves the reader just past the message. A known field of another wire
// type fails with Pelko::Pb::PbReadException "Unexpected error when reading
// Protobuf bytes"; the record keeps what was read before it.
void writeMessage(Pelko::WriteBufferItr& out, CoppCounter const& c);
void writePbMessage(void* writer, CoppCounter const& c);
void readMessage(Pelko::ReadBufferItr& in, CoppCounter& c);
void readMessageField(Pelko::ReadBufferItr& in, unsigned field, Pelko::Pb::PbWireType type,
                      CoppCounter& c);
// A default record made in `place`, then read from the Pelko::ReadBufferItr.
void constructFromPbMessage(CoppCounter* place, void* reader);

void kivValueToStrep(std::string& out, CoppCounter const& c);

}  // namespace Qos
