/*
 * Turns a member and LAG pair into key text and back. The writer shortens a pair only where the
 * reader, which sorts a lone name by its kind, would put it back into the same half.
 */
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/IntfPairKeyJson.h"

#include <ostream>

#include "model/Qos/IntfClassification.h"
#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos {

std::string toString(IntfPairKey const& v) {
   return kivKeyToText(v);
}
QOS_DEFINE_OSTREAM(IntfPairKey)

std::string kivKeyToText(IntfPairKey const& k) {
   // A LAG standing in the member half keeps its colon, as in "Port-Channel1:", since the bare
   // name would be read into the LAG half.
   if (k.lagIntf.empty() && !isLagPort(k.memberIntf)) return k.memberIntf.stringValue();
   if (k.memberIntf.empty() && isLagPort(k.lagIntf)) return k.lagIntf.stringValue();
   return k.memberIntf.stringValue() + ":" + k.lagIntf.stringValue();
}

// Fills a local key and assigns it last, so k keeps its old value if making an id throws.
void kivKeyFromText(std::string const& text, IntfPairKey& k) {
   IntfPairKey r;
   if (auto colon = text.find(':'); colon != std::string::npos) {
      r.memberIntf = Plexa::IntfId(std::string_view(text).substr(0, colon));
      r.lagIntf = Plexa::IntfId(std::string_view(text).substr(colon + 1));
   } else {
      Plexa::IntfId id(text);
      (isLagPort(id) ? r.lagIntf : r.memberIntf) = id;
   }
   k = r;
}

}  // namespace Qos
