/*
 * Creates the priority bookkeeping and resets its per-class counts to zero, leaving the recorded
 * port priorities untouched.
 */
#include "Qos/Pfc/PfcStatus.h"

namespace Qos::Agent {

Pelko::Ptr<PfcStatus> PfcStatus::PfcStatusIs() {
   return Pelko::make<PfcStatus>();
}

Pelko::Ptr<PfcStatus> pfcStatusFactory() {
   return PfcStatus::PfcStatusIs();
}

void PfcStatus::prioritiesCountDelAll() {
   for (std::size_t cos = 0; cos < Qos::Cos::slots; ++cos) prioritiesCount_.at(cos) = 0;
}

}  // namespace Qos::Agent
