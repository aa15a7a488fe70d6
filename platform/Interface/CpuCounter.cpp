/*
 * Converts queue counters to and from two encodings, protobuf messages and the attribute text
 * form. The wire readers share readFields, which bounds a message by its length and hands each tag
 * to a callback. The text constructors expect the attributes in the order in which kivValueToStrep
 * writes them, so the two must change together. In both forms a stat delegates its nested queue to
 * the queue's own reader and writer.
 */
#include "platform/Interface/CpuCounter.h"

#include "platform/Kiv/CharRange.h"
#include "platform/Kiv/ValueText.h"
#include "platform/Pelko/Pb.h"

namespace Interface::CpuCounter {

namespace {

constexpr char queueType[] = "Interface::CpuCounter::QueueDescription";
constexpr char statType[] = "Interface::CpuCounter::CpuQueueStat";

// A known field with the wire type it must have, or the read fails.
void need(Pelko::Pb::Tag const& tag, Pelko::Pb::PbWireType type) {
   if (tag.type != type) throw Pelko::Pb::PbReadException(Pelko::Pb::unexpectedReadError);
}

// The callback returns true once it has consumed the value, or false with the value still unread,
// so that skip can step over it by its wire type.
template <class Fields>
void readFields(Pelko::ReadBufferItr& in, Fields&& field) {
   Pelko::Pb::Part const part(in, Pelko::Pb::readInitMsgLen(in));
   while (part.more()) {
      auto const tag = Pelko::Pb::readTag(in);
      if (!field(tag)) Pelko::Pb::skip(in, tag.type);
   }
}

}  // namespace

void writeMessage(Pelko::WriteBufferItr& out, QueueDescription const& queue) {
   // For queueId 5 this is the two bytes 08 05: the tag, field 1 as a varint, and the value.
   Pelko::Pb::writeVarintField(out, 1, queue.queueId);
}

void writeMessage(Pelko::WriteBufferItr& out, CpuQueueStat const& stat) {
   // The queue's writeMessage puts no length in front, so the nested message has to be enclosed
   // here.
   Pelko::Pb::writeTag(out, 1, Pelko::Pb::lengthDelimited_);
   auto const part = Pelko::Pb::beginLenDelimited(out);
   writeMessage(out, stat.queue);
   Pelko::Pb::endLenDelimited(out, part);
   Pelko::Pb::writeVarintField(out, 2, stat.outBytes);
   Pelko::Pb::writeVarintField(out, 3, stat.outPackets);
   Pelko::Pb::writeVarintField(out, 4, stat.dropBytes);
   Pelko::Pb::writeVarintField(out, 5, stat.dropPackets);
}

void readMessage(Pelko::ReadBufferItr& in, QueueDescription& queue) {
   readFields(in, [&](Pelko::Pb::Tag const& tag) {
      if (tag.field != 1) return false;
      need(tag, Pelko::Pb::varint_);
      // The id is 32 bits wide; a longer varint keeps its low bits, as
      // protobuf reads a uint32 field.
      queue.queueId = static_cast<Pelko::U32>(Pelko::Pb::readVarint(in));
      return true;
   });
}

void readMessage(Pelko::ReadBufferItr& in, CpuQueueStat& stat) {
   readFields(in, [&](Pelko::Pb::Tag const& tag) {
      // The switch only picks the target of a counter; the four counters then share one type check
      // and one read, and nothing is stored if the check throws.
      Pelko::U64* value = nullptr;
      switch (tag.field) {
         case 1:
            need(tag, Pelko::Pb::lengthDelimited_);
            // The nested reader takes the length itself, so only the tag may be consumed before
            // it.
            readMessage(in, stat.queue);
            return true;
         case 2:
            value = &stat.outBytes;
            break;
         case 3:
            value = &stat.outPackets;
            break;
         case 4:
            value = &stat.dropBytes;
            break;
         case 5:
            value = &stat.dropPackets;
            break;
         default:
            return false;
      }
      need(tag, Pelko::Pb::varint_);
      *value = Pelko::Pb::readVarint(in);
      return true;
   });
}

QueueDescription::QueueDescription(Kiv::CharRange& in) {
   Kiv::needPre(in, queueType, "queueId");
   Pelko::U64 const id = Kiv::takeU64(in);
   // Checked before the cast: 4294967296 is refused here, where the wire reader would keep its low
   // 32 bits and store 0.
   if (id > 0xFFFFFFFFu) throw Pelko::RangeException("queueId: a number beyond 32 bits");
   queueId = static_cast<Pelko::U32>(id);
   Kiv::DesAttrPost(in);
}

CpuQueueStat::CpuQueueStat(Kiv::CharRange& in) {
   Kiv::needPre(in, statType, "queue");
   queue = QueueDescription(in);
   Kiv::needSep(in, "outBytes");
   outBytes = Kiv::takeU64(in);
   Kiv::needSep(in, "outPackets");
   outPackets = Kiv::takeU64(in);
   Kiv::needSep(in, "dropBytes");
   dropBytes = Kiv::takeU64(in);
   Kiv::needSep(in, "dropPackets");
   dropPackets = Kiv::takeU64(in);
   Kiv::DesAttrPost(in);
}

void kivValueToStrep(std::string& out, QueueDescription const& queue) {
   Kiv::writePre(out, queueType, "queueId");
   out += std::to_string(queue.queueId);
   Kiv::writePost(out);
}

void kivValueToStrep(std::string& out, CpuQueueStat const& stat) {
   Kiv::writePre(out, statType, "queue");
   kivValueToStrep(out, stat.queue);
   Kiv::writeSep(out, "outBytes");
   // An unavailable count is written as its plain number, 9223372036854775808, and so reads back
   // as unavailable.
   out += std::to_string(stat.outBytes);
   Kiv::writeSep(out, "outPackets");
   out += std::to_string(stat.outPackets);
   Kiv::writeSep(out, "dropBytes");
   out += std::to_string(stat.dropBytes);
   Kiv::writeSep(out, "dropPackets");
   out += std::to_string(stat.dropPackets);
   Kiv::writePost(out);
}

}  // namespace Interface::CpuCounter
