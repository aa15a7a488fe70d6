/*
 * Creates the two flag nodes and keeps `ready` equal to the conjunction of the three output flags.
 */
#include "Qos/MapStatus/ScanFlags.h"

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

Pelko::Ptr<InputSmScanState> InputSmScanState::InputSmScanStateIs() {
   return Pelko::make<InputSmScanState>();
}

Pelko::Ptr<OutputState> OutputState::OutputStateIs() {
   return Pelko::make<OutputState>();
}

void OutputState::outputReadyIs(MapStatus::Stream s, bool v) {
   Pelko::FieldId const id = outputReadyAttr(s);
   // A repeated value ends here: `ready` depends only on the stored flags, so it cannot have
   // changed.
   if (!store(id, v)) return;
   handleReady();
   publish(id);
}

void OutputState::handleReady() {
   // With exp and dscp set, cos turning true publishes `ready`; cos turning false publishes it
   // again.
   flagIs(Attr::ready, flag(Attr::expToTcMapConfigQosMapToIdIdOutputReady) &&
                           flag(Attr::dscpToTcMapConfigQosMapToIdIdOutputReady) &&
                           flag(Attr::cosToTcMapConfigQosMapToIdIdOutputReady));
}

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
