#pragma once
// Plain numbers of interface policing, passed through unchanged.
#include <cstdint>

namespace InterfacePolicing {

// The adjustment of a packet-size adjustment profile, in bytes.
using PolicerPktSizeAdj = std::int16_t;

}  // namespace InterfacePolicing
