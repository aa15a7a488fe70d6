#pragma once
// Which of a winning tx-queue configuration's active queue management
// configurations the hardware takes together. Some hardware cannot run ECN
// marking beside WRED, or delay-based ECN beside anything else; non-ECT
// thresholds always keep WRED out. Where two exclude each other and the
// configuration has both, neither is taken.
#include "Qos/Input/AqmSet.h"
#include "model/Qos/HardwareEntities.h"

namespace Qos::Agent {

struct AqmCapabilities {
   bool ecnWredExclusive = false;
   bool ecnDelayConfigSupported = false;
   bool ecnDelayConfigExclusive = false;

   // An absent hardware status has every flag clear.
   static AqmCapabilities of(Qos::HwStatus const* hw);

   bool operator==(AqmCapabilities const&) const = default;
};

// The subset of has the hardware admits.
AqmSet admittedAqm(AqmSet const& has, AqmCapabilities const& hw);

}  // namespace Qos::Agent
