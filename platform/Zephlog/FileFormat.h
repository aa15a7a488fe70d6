#pragma once
// On-disk layout of the ring-buffer trace file, shared by the writer and the
// reader. All numbers are little-endian; every offset below is in bytes.
//
// The file is a fixed header followed by one ring per trace level. A ring
// holds whole records, each aligned to 8 bytes; a record never straddles the
// end of its ring: the space left at the end is covered by a pad record.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Zephlog::FileFormat {

static_assert(std::endian::native == std::endian::little, "the trace file is little-endian");

inline constexpr char magic[8] = {'Z', 'E', 'P', 'H', 'L', 'O', 'G', '\0'};
inline constexpr std::uint32_t version = 1;
inline constexpr std::uint32_t levelCount = 10;
inline constexpr std::size_t headerBytes = 512;
inline constexpr std::size_t alignment = 8;

// File header.
inline constexpr std::size_t magicAt = 0;
inline constexpr std::size_t versionAt = 8;
inline constexpr std::size_t headerBytesAt = 12;
inline constexpr std::size_t levelCountAt = 16;
inline constexpr std::size_t pidAt = 20;
inline constexpr std::size_t maxNameBytesAt = 24;
inline constexpr std::size_t maxTextBytesAt = 28;
inline constexpr std::size_t flagsAt = 32;
inline constexpr std::size_t nextSeqAt = 40;
inline constexpr std::size_t ringsAt = 48;
inline constexpr std::uint32_t flagWrap = 1;

// One ring descriptor per level, starting at ringsAt.
inline constexpr std::size_t ringBytes = 32;
inline constexpr std::size_t ringOffsetAt = 0;    // u64: file offset of the ring
inline constexpr std::size_t ringSizeAt = 8;      // u32: bytes in the ring
inline constexpr std::size_t ringHeadAt = 12;     // u32: where the next record goes
inline constexpr std::size_t ringTailAt = 16;     // u32: the oldest record
inline constexpr std::size_t ringUsedAt = 20;     // u32: bytes held from tail to head
inline constexpr std::size_t ringDroppedAt = 24;  // u64: records that found no room
static_assert(ringsAt + levelCount * ringBytes <= headerBytes);

// Record.
inline constexpr std::uint8_t typeText = 1;
inline constexpr std::uint8_t typePad = 2;
inline constexpr std::size_t recLengthAt = 0;      // u32: whole record with padding
inline constexpr std::size_t recTypeAt = 4;        // u8
inline constexpr std::size_t recLevelAt = 5;       // u8
inline constexpr std::size_t recNameLenAt = 6;     // u8: facility name bytes
inline constexpr std::size_t recTextLenAt = 8;     // u16
inline constexpr std::size_t recSeqAt = 16;        // u64: order across rings
inline constexpr std::size_t recTimeAt = 24;       // f64: seconds
inline constexpr std::size_t recHeaderBytes = 32;  // then the name, then the text
inline constexpr std::size_t padMinBytes = 8;

inline constexpr std::size_t alignUp(std::size_t n) {
   return (n + alignment - 1) / alignment * alignment;
}

template <class T>
T load(unsigned char const* base, std::size_t at) {
   T v;
   std::memcpy(&v, base + at, sizeof v);
   return v;
}

template <class T>
void store(unsigned char* base, std::size_t at, T v) {
   std::memcpy(base + at, &v, sizeof v);
}

}  // namespace Zephlog::FileFormat
