#pragma once
#include <cstdint>
#include <limits>

namespace Pelko {

// Identity of an attribute within its type: 0x80 * level + 2 + index.
using FieldId = std::uint16_t;

inline constexpr FieldId fieldIdOf(unsigned level, unsigned index) {
   return static_cast<FieldId>(0x80 * level + 2 + index);
}

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = std::uint64_t;
using S8 = std::int8_t;
using S32 = std::int32_t;
using S64 = std::int64_t;

}  // namespace Pelko
