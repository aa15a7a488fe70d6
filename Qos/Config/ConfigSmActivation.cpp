// Switching the configuration state machine and everything it owns on and
// off, and the zombie mark of its nested machines.
#include "Qos/Config/ConfigSm.h"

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

   inputsFollowedIs(active);
   children_.lagMembershipNotificationActiveIs(active);
   ecnCounters_.notificationActiveIs(active);
   children_.intfNotificationActiveIs(active);

   children_.switchIntfNotificationActiveIs(active);
   ethPhyIntfStatus_.notificationActiveIs(active);
   intfStatus_.lagShapingSmNotificationActiveIs(active);
   classMaps_.notificationActiveIs(active);
   cliAclConfigSyncSm_.notificationActiveIs(active);
   servicePolicies_.notificationActiveIs(active);
   namedMaps_.notificationActiveIs(active);
   bufferProfiles_.notificationActiveIs(active);
   policyMaps_.notificationActiveIs(active);
}

void ConfigSm::inputsFollowedIs(bool on) {
   subscriptionIs(configSub_, in_.config, &configDispatch, on);
   subscriptionIs(qosCliConfigSub_, in_.qosCliConfig, &qosCliConfigDispatch, on);
   subscriptionIs(hwConfigSub_, in_.hwConfig, &hwConfigDispatch, on);
   subscriptionIs(hwStatusSub_, in_.hwStatus, &hwStatusDispatch, on);
   subscriptionIs(lagInputConfigSub_, in_.lagInputConfig, &lagInputConfigDispatch, on);
   numbering_.lagInputFollowedIs(on);
   subscriptionIs(lagStatusDirSub_, in_.lagStatusDir, &lagStatusDirDispatch, on);
   subscriptionIs(subIntfStatusDirSub_, in_.subIntfStatusDir, &subIntfStatusDirDispatch, on);
   subscriptionIs(bridgingConfigSub_, in_.bridgingConfig, &bridgingConfigDispatch, on);
   subscriptionIs(ethPhyIntfStatusDirSub_, in_.ethPhyIntfStatusDir, &ethPhyIntfStatusDirDispatch,
                  on);
}

void ConfigSm::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   // Entries added meanwhile have no membership child to report their
   // LAG's changes: the index starts afresh.
   if (!zombie && notificationActive()) numbering_.lagInputFollowedIs(true);
   ethPhyIntfStatus_.zombieIs(zombie);
   namedMaps_.zombieIs(zombie);
   bufferProfiles_.zombieIs(zombie);
   zombieFlagIs(zombie);
}

}  // namespace Qos::Agent
