/*
 * Decides whether mapped bytes can be used as a table and turns an accepted header into a Layout.
 * The checks build on one another: the mapping's size, then the generation, then the fixed fields,
 * then the sizes computed from them. The first mismatch ends the check and its description is the
 * result.
 */
#include "platform/Tobrin/TableLayout.h"

#include <atomic>
#include <cstring>

namespace Tobrin {

namespace {

// atomic_ref is made here over a non-const word, so the const is cast away, though only a load
// follows. Acquire order keeps the later header reads from moving ahead of this one.
Pelko::U64 atomicLoad(Pelko::U64 const& word) {
   return std::atomic_ref<Pelko::U64>(const_cast<Pelko::U64&>(word))
       .load(std::memory_order_acquire);
}

std::string number(Pelko::U64 n) {
   return std::to_string(n);
}

}  // namespace

std::string headerFault(TableHeader const& h, Pelko::U64 mappedSize, std::string_view typeName) {
   if (mappedSize < sizeof(TableHeader))
      return "the object holds " + number(mappedSize) + " bytes, less than a table header";
   // Published last by the writer that lays the table out: every other field
   // read after it is the one that writer wrote.
   if (atomicLoad(h.generation) == 0) return "not ready: its writer is laying it out";
   if (h.magic != tableMagic) return "not a table: its header does not start with the magic";
   if (h.layoutVersion != layoutVersion)
      return "layout version " + number(h.layoutVersion) + ", not " + number(layoutVersion);
   if (h.headerSize != sizeof(TableHeader))
      return "a header of " + number(h.headerSize) + " bytes, not " + number(sizeof(TableHeader));
   if (h.recordSize == 0 || h.recordSize > maxRecordSize || h.recordSize % 8 != 0)
      return "a record size of " + number(h.recordSize) + " bytes";
   // Three words of 8 bytes precede each record, so records of 128 bytes need slots of 152.
   if (h.slotSize != slotHeaderWords * 8 + h.recordSize)
      return "a slot size of " + number(h.slotSize) + " bytes for records of " +
             number(h.recordSize);
   // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 6 & 5 is 4.
   // Zero would pass that test, so it is refused separately.
   if (h.capacity == 0 || h.capacity > maxCapacity || (h.capacity & (h.capacity - 1)) != 0)
      return "a capacity of " + number(h.capacity) + " slots";
   // Both factors are bounded above, so the product cannot wrap.
   Pelko::U64 const total = sizeof(TableHeader) + h.capacity * h.slotSize;
   if (total > maxTableBytes) return "a table of " + number(total) + " bytes";
   if (h.totalSize != total)
      return "a total size of " + number(h.totalSize) + " bytes where its slots take " +
             number(total);
   if (total != mappedSize)
      return "a table of " + number(total) + " bytes in an object of " + number(mappedSize);
   // Must come before the comparison below, which reads typeName up to its terminating zero.
   if (!std::memchr(h.typeName, 0, typeNameBytes)) return "a type name without its end";
   if (!typeName.empty() && typeName != std::string_view(h.typeName))
      return "records of type \"" + std::string(h.typeName) + "\", not \"" + std::string(typeName) +
             "\"";
   return {};
}

Layout layoutOf(TableHeader const& h) {
   return {std::string(h.typeName, strnlen(h.typeName, typeNameBytes)), h.recordSize, h.capacity};
}

}  // namespace Tobrin
