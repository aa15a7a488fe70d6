/*
 * Uses the pair's key text as its interface name, so a change to the key text renames the
 * interfaces too.
 */
#include "model/Qos/IntfClassification.h"

namespace Qos {

Pelko::String getIntfNameFromIntfPair(IntfPairKey const& pair) {
   return kivKeyToText(pair);
}

}  // namespace Qos
