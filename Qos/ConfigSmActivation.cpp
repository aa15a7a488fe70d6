// Switching the configuration state machine and everything it owns on and
// off, and the zombie mark of its nested machines.
#include "ConfigSm.h"

namespace Qos::Agent {

void ConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   struct Restore {
      ConfigSm* sm;
      bool wasZombie;
      ~Restore() { sm->zombieFlagIs(wasZombie); }
   } const restore{this, wasZombie};

   subscriptionIs(configSub_, config_, &configDispatch, active);
   subscriptionIs(qosCliConfigSub_, qosCliConfig_, &qosCliConfigDispatch, active);
   subscriptionIs(hwConfigSub_, hwConfig_, &hwConfigDispatch, active);
   subscriptionIs(hwStatusSub_, hwStatus_, &hwStatusDispatch, active);
   // The LAG input configuration, the LAG status and sub-interface status
   // directories, then the port LAG and ECN counter children, then the
   // bridging configuration are switched here.
   // The interface, switch-interface, class-map type, policy-map type and
   // service-policy children, the named-policer and both interface-policing
   // children and the LAG shaping children are switched here.
   subscriptionIs(lagStatusDirSub_, lagStatusDir_, &lagStatusDirDispatch, active);
   subscriptionIs(ethPhyIntfStatusDirSub_, ethPhyIntfStatusDir_, &ethPhyIntfStatusDirDispatch,
                  active);
   ethPhyIntfStatus_.notificationActiveIs(active);
   lagShapingSm_.notificationActiveIs(active);
   // The ACL-flag sync and the seven named-map families are switched here.
   customQosBufferProfile_.notificationActiveIs(active);
}

void ConfigSm::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   ethPhyIntfStatus_.zombieIs(zombie);
   // The seven named-map families take the mark here.
   customQosBufferProfile_.zombieIs(zombie);
   zombieFlagIs(zombie);
}

}  // namespace Qos::Agent
