#pragma once
// The bytes of a shared-memory table, as every process that maps it reads
// them: a header, then `capacity` slots of `slotSize` bytes. Each slot is
// words of 64 bits: a sequence counter (odd while its writer changes the
// slot), the record's key, its state and length, then the record's bytes.
// Records sit in an open-addressed hash table (linear probing, removal by
// shifting back), so a reader finds a key without help from the writer.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Pelko/Types.h"

namespace Tobrin {

inline constexpr Pelko::U64 tableMagic = 0x314C425452424F54ull;  // "TOBRTBL1"
inline constexpr Pelko::U32 layoutVersion = 1;
inline constexpr std::size_t typeNameBytes = 64;
// Bounds a header must keep to be mapped at all.
inline constexpr Pelko::U32 maxRecordSize = 4096;
inline constexpr Pelko::U64 maxCapacity = Pelko::U64(1) << 20;
inline constexpr Pelko::U64 maxTableBytes = Pelko::U64(256) << 20;

struct TableHeader {
   Pelko::U64 magic;
   Pelko::U32 layoutVersion;
   Pelko::U32 headerSize;
   Pelko::U32 recordSize;  // bytes for a record's encoding in each slot
   Pelko::U32 slotSize;
   Pelko::U64 capacity;   // slots, a power of two
   Pelko::U64 totalSize;  // headerSize + capacity * slotSize: the object's size
   char typeName[typeNameBytes];
   // Changed while the table is in use, through atomic references only.
   Pelko::U64 generation;  // 0 while a writer lays the table out; raised by each writer
   Pelko::U64 retired;     // non-zero once the name holds another table
   Pelko::U64 structSeq;   // odd while a removal moves records
   Pelko::U64 records;
   Pelko::U64 reserved[7];
};
static_assert(sizeof(TableHeader) == 192);

// The words of a slot before its record's bytes.
inline constexpr std::size_t slotSeqWord = 0;
inline constexpr std::size_t slotKeyWord = 1;
inline constexpr std::size_t slotStateWord = 2;  // state << 32 | length
inline constexpr std::size_t slotHeaderWords = 3;
inline constexpr Pelko::U32 slotEmpty = 0;
inline constexpr Pelko::U32 slotUsed = 1;

// What a table is made for: the type of its records, the room for one
// record's bytes and the number of slots.
struct Layout {
   std::string typeName;
   Pelko::U32 recordSize = 128;
   Pelko::U64 capacity = 4096;

   Pelko::U32 slotSize() const {
      return static_cast<Pelko::U32>(slotHeaderWords * 8 + roundedRecordSize());
   }
   Pelko::U32 roundedRecordSize() const { return (recordSize + 7u) & ~7u; }
   Pelko::U64 totalSize() const { return sizeof(TableHeader) + capacity * slotSize(); }
   friend bool operator==(Layout const&, Layout const&) = default;
};

// Why a header does not describe a table of `typeName` mapped at
// `mappedSize` bytes; empty when it does. A header with generation 0 is not
// ready. Reads nothing beyond the header.
std::string headerFault(TableHeader const& header, Pelko::U64 mappedSize,
                        std::string_view typeName);

// The layout a valid header describes.
Layout layoutOf(TableHeader const& header);

}  // namespace Tobrin
