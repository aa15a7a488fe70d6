/*
 * Pairs a byte-sized speed enumeration with its names and its rates, matched by position, so a new
 * speed must take the same place in the enumerators, in ethSpeedInfo and in speedKbps.
 */
#pragma once
// The link speed of an Ethernet port, held in a byte.
#include <cstddef>
#include <iterator>

#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Enum.h"

namespace Interface {

enum class EthSpeed : Pelko::U8 {
   speedUnknown = 0,
   speed10Mbps,
   speed100Mbps,
   speed1Gbps,
   speed2p5Gbps,
   speed5Gbps,
   speed10Gbps,
   speed25Gbps,
   speed40Gbps,
   speed50Gbps,
   speed100Gbps,
   speed200Gbps,
   speed400Gbps,
   speed800Gbps,
};
inline constexpr TypeLib::EnumInfo<14> ethSpeedInfo{
    "Interface::EthSpeed",
    {"speedUnknown", "speed10Mbps", "speed100Mbps", "speed1Gbps", "speed2p5Gbps", "speed5Gbps",
     "speed10Gbps", "speed25Gbps", "speed40Gbps", "speed50Gbps", "speed100Gbps", "speed200Gbps",
     "speed400Gbps", "speed800Gbps"}};
constexpr auto const& kivEnumInfo(EthSpeed) {
   return ethSpeedInfo;
}
TYPELIB_ENUM_HOOKS(EthSpeed)

struct EthSpeedApi {
   // The rate of a speed in kbps; 0 for an unknown speed.
   static constexpr Pelko::U32 speedKbps(EthSpeed s) {
      // Indexed by the enumerator's value: speed2p5Gbps is 4 and gives 2'500'000. The largest
      // rate, 800'000'000, still fits in 32 bits.
      constexpr Pelko::U32 kbps[] = {0,           10'000,      100'000,     1'000'000,  2'500'000,
                                     5'000'000,   10'000'000,  25'000'000,  40'000'000, 50'000'000,
                                     100'000'000, 200'000'000, 400'000'000, 800'000'000};
      auto i = static_cast<std::size_t>(s);
      // The byte can hold values beyond the last enumerator; 14 and above give 0.
      return i < std::size(kbps) ? kbps[i] : 0;
   }
};

}  // namespace Interface
