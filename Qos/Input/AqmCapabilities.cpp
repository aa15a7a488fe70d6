/*
 * Reads the hardware's limits into flags and cuts a requested set down to what they admit. Every
 * exclusion is judged on the request, not on the partial result, so the order of the assignments
 * does not matter.
 */
#include "Qos/Input/AqmCapabilities.h"
#include "model/Qos/HardwareEntities.h"

namespace Qos::Agent {

AqmCapabilities AqmCapabilities::of(Qos::HwStatus const* hw) {
   if (!hw) return {};
   // Filled by position: the order must match the struct's fields.
   return {hw->ecnWredExclusive(), hw->ecnDelayConfigSupported(), hw->ecnDelayConfigExclusive()};
}

AqmSet admittedAqm(AqmSet const& has, AqmCapabilities const& hw) {
   bool const delayExcludes = hw.ecnDelayConfigExclusive && has.ecnDelay;
   // With ecnWredExclusive and both ecn and wred requested, wredOut and ecnOut are both true and
   // both drop out.
   bool const wredOut = (hw.ecnWredExclusive && has.ecn) || delayExcludes || has.nonEct;
   bool const ecnOut = (hw.ecnWredExclusive && (has.wred || has.dpWred)) || delayExcludes;
   bool const othersPresent =
       has.ecn || has.bufferBasedDecn || has.wred || has.dpWred || has.nonEct;
   AqmSet a;
   a.wred = has.wred && !wredOut;
   a.dpWred = has.dpWred && !wredOut;
   a.ecn = has.ecn && !ecnOut;
   a.nonEct = has.nonEct && !ecnOut;
   a.bufferBasedDecn = has.bufferBasedDecn && !delayExcludes;
   a.ecnDelay =
       has.ecnDelay && hw.ecnDelayConfigSupported && !(hw.ecnDelayConfigExclusive && othersPresent);
   return a;
}

}  // namespace Qos::Agent
