// The root's PFC machines: the clear forwarder and the status mirror.
#include "Qos/Agent/Root.h"

#include "Qos/Pfc/PfcClearSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "model/Qos/StatusEntities.h"

namespace Qos::Agent {

// Makes and drops the root's two PFC machines: each Is method gives its holder a factory over the
// root's inputs and returns the held pointer by reference, while each Del passes on what the
// holder's del returns.
Pelko::Ptr<PfcClearSm> const& Root::pfcClearSmIs() {
   pfcClearSm_.is(keepAny, [&] { return PfcClearSm::PfcClearSmIs(in_.cliConfig, in_.pfcConfig); });
   return pfcClearSm_.get();
}

Pelko::Ptr<PfcClearSm> Root::pfcClearSmDel() {
   return pfcClearSm_.del();
}

Pelko::Ptr<PfcStatusSm> const& Root::pfcStatusSmIs() {
   pfcStatusSm_.is(keepAny, [&] {
      return PfcStatusSm::PfcStatusSmIs(Pelko::Ptr<Qos::Status const>(in_.status), in_.pfcConfig);
   });
   return pfcStatusSm_.get();
}

Pelko::Ptr<PfcStatusSm> Root::pfcStatusSmDel() {
   return pfcStatusSm_.del();
}

}  // namespace Qos::Agent
