/*
 * Converts a CoppCounter between memory, its text form and its protobuf wire form, and compares
 * two of them. The text constructor reads exactly the order kivValueToStrep writes, key and then
 * stats, so a change to one needs the same change in the other. On the wire, writePbMessage frames
 * what writeMessage produces with a length, and constructFromPbMessage and readMessage expect that
 * frame. The void pointers are cast unchecked, so callers must pass exactly the types named in the
 * casts.
 */
#include "model/Qos/CoppCounter.h"

#include <new>

#include "platform/Kiv/CharRange.h"
#include "platform/Kiv/ValueText.h"
#include "platform/Pelko/Exception.h"

namespace Qos {

// Both members are default-made first and assigned in the body, so that a RangeException can be
// tied to the one being read. Other exceptions pass through without the attribute's name.
CoppCounter::CoppCounter(Kiv::CharRange& in) {
   Kiv::needPre(in, typeName, "key");
   try {
      key = PolicyClassMapTobrinIndex(in);
   } catch (Pelko::RangeException const&) {
      Kiv::rethrowFromDeserializeAttr("key");
   }
   Kiv::needSep(in, "stats");
   try {
      stats = Interface::CpuCounter::CpuQueueStat(in);
   } catch (Pelko::RangeException const&) {
      Kiv::rethrowFromDeserializeAttr("stats");
   }
   Kiv::DesAttrPost(in);
}

// Unless a and b are the same pointer, both must point to live CoppCounter objects, as they are
// dereferenced without a check. The single-number key is compared before the larger stats.
bool CoppCounter::isEq(void const* a, void const* b) {
   if (a == b) return true;
   auto const& x = *static_cast<CoppCounter const*>(a);
   auto const& y = *static_cast<CoppCounter const*>(b);
   if (!(x.key == y.key)) return false;
   return x.stats.isEq(y.stats);
}

void kivValueToStrep(std::string& out, CoppCounter const& c) {
   Kiv::writePre(out, CoppCounter::typeName, "key");
   kivValueToStrep(out, c.key);
   Kiv::writeSep(out, "stats");
   Interface::CpuCounter::kivValueToStrep(out, c.stats);
   Kiv::writePost(out);
}

// Writes the bare fields with no length in front, so readMessage cannot read this output directly.
// In protobuf encoding the tags are 15702 * 8 + 0 = 125616 for the key and 5752 * 8 + 2 = 46018
// for the stats, three bytes each.
void writeMessage(Pelko::WriteBufferItr& out, CoppCounter const& c) {
   Pelko::Pb::writeVarintField(out, CoppCounter::keyField, c.key.value());
   Pelko::Pb::writeTag(out, CoppCounter::statsField, Pelko::Pb::lengthDelimited_);
   // The nested stats need a length of their own, so part must be closed right after them and
   // before anything else is written.
   auto const part = Pelko::Pb::beginLenDelimited(out);
   Interface::CpuCounter::writeMessage(out, c.stats);
   Pelko::Pb::endLenDelimited(out, part);
}

void writePbMessage(void* writer, CoppCounter const& c) {
   auto& out = *static_cast<Pelko::WriteBufferItr*>(writer);
   auto const part = Pelko::Pb::beginLenDelimited(out);
   writeMessage(out, c);
   Pelko::Pb::endLenDelimited(out, part);
}

void readMessageField(Pelko::ReadBufferItr& in, unsigned field, Pelko::Pb::PbWireType type,
                      CoppCounter& c) {
   // Testing the field number apart from the wire type lets unknown fields of newer writers be
   // skipped, while a known field with the wrong type falls through to the throw.
   bool const known = field == CoppCounter::keyField || field == CoppCounter::statsField;
   if (!known) {
      Pelko::Pb::skip(in, type);
   } else if (field == CoppCounter::statsField && type == Pelko::Pb::lengthDelimited_) {
      Interface::CpuCounter::readMessage(in, c.stats);
   } else if (field == CoppCounter::keyField && type == Pelko::Pb::varint_) {
      c.key = PolicyClassMapTobrinIndex(Pelko::Pb::readVarint(in));
   } else {
      throw Pelko::Pb::PbReadException(Pelko::Pb::unexpectedReadError);
   }
}

void readMessage(Pelko::ReadBufferItr& in, CoppCounter& c) {
   // The length read first bounds the loop, so bytes after this message stay for the next reader.
   // An empty message leaves c as it was.
   Pelko::Pb::Part const message(in, Pelko::Pb::readInitMsgLen(in));
   while (message.more()) {
      auto const tag = Pelko::Pb::readTag(in);
      readMessageField(in, tag.field, tag.type, c);
   }
}

// place must be suitably aligned storage for a CoppCounter with no live object in it. If the read
// throws, the record already made there remains.
void constructFromPbMessage(CoppCounter* place, void* reader) {
   auto* c = new (place) CoppCounter();
   readMessage(*static_cast<Pelko::ReadBufferItr*>(reader), *c);
}

}  // namespace Qos
