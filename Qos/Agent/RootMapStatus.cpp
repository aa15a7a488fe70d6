// The root's QoS map status machine.
#include "Qos/Agent/Root.h"

#include "Qos/MapStatus/QosMapStatusSm.h"
#include "model/Qos/StatusEntities.h"

namespace Qos::Agent {

Pelko::Ptr<QosMapStatusSm> const& Root::qosMapStatusSmIs(Zun::SmControl const& control) {
   qosMapStatusSm_.is(
       [&](QosMapStatusSm& sm) {
          // The slot's keep test doubles as the update: it gives the existing machine the new
          // control block, and returning true makes the slot keep that machine.
          sm.zundelControlIs(control);
          return true;
       },
       [&] {
          // The three map configurations are set after the root's construction, so their setters
          // must run first; a kept machine is not given later ones here.
          return QosMapStatusSm::QosMapStatusSmIs(Pelko::Ptr<Qos::Status const>(in_.status),
                                                  cosToTcMapConfig_, dscpToTcMapConfig_,
                                                  expToTcMapConfig_, control);
       });
   return qosMapStatusSm_.get();
}

Pelko::Ptr<QosMapStatusSm> Root::qosMapStatusSmDel() {
   return qosMapStatusSm_.del();
}

}  // namespace Qos::Agent
