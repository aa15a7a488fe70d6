/*
 * Copies a policer profile's rates, bursts and units through the target's setters.
 */
#include "model/Qos/PolicerRates.h"

#include "model/Qos/PolicyMapEntities.h"

namespace Qos {

void copyPolicerRates(PolicerConfig const& from, PolicerConfig& to, bool withMaxima) {
   to.cirIs(from.cir());
   to.bcIs(from.bc());
   to.pirIs(from.pir());
   to.beIs(from.be());
   to.cirUnitIs(from.cirUnit());
   to.bcUnitIs(from.bcUnit());
   to.pirUnitIs(from.pirUnit());
   to.beUnitIs(from.beUnit());
   // Without the maxima the target keeps the maximum rates it already had; they are not cleared.
   if (!withMaxima) return;
   to.cirMaxIs(from.cirMax());
   to.pirMaxIs(from.pirMax());
   to.cirMaxUnitIs(from.cirMaxUnit());
   to.pirMaxUnitIs(from.pirMaxUnit());
}

}  // namespace Qos
