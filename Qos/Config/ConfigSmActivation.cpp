// Switching the configuration state machine and everything it owns on and
// off, and the zombie mark of its nested machines.
#include "Qos/Config/ConfigCollaborators.h"

namespace Qos::Agent {

void ConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   Collaborators& p = *parts_;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   struct Restore {
      ConfigSm* sm;
      bool wasZombie;
      ~Restore() { sm->zombieFlagIs(wasZombie); }
   } const restore{this, wasZombie};

   inputsFollowedIs(active);
   p.children.lagMembershipNotificationActiveIs(active);
   p.ecnCounters.notificationActiveIs(active);
   p.children.intfNotificationActiveIs(active);

   p.children.switchIntfNotificationActiveIs(active);
   p.portSpeeds.notificationActiveIs(active);
   p.intfStatus.lagShapingSmNotificationActiveIs(active);
   p.classMaps.notificationActiveIs(active);
   p.cliAclConfigSyncSm.notificationActiveIs(active);
   p.servicePolicies.notificationActiveIs(active);
   p.namedMaps.notificationActiveIs(active);
   p.bufferProfiles.notificationActiveIs(active);
   p.policing.namedPolicerNotificationActiveIs(active);
   p.policyMaps.notificationActiveIs(active);
   p.policing.interfacePolicingNotificationActiveIs(active);
}

void ConfigSm::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   Collaborators& p = *parts_;
   // Entries added meanwhile have no membership child to report their
   // LAG's changes: the index starts afresh.
   if (!zombie && notificationActive()) p.numbering.lagInputFollowedIs(true);
   p.portSpeeds.zombieIs(zombie);
   p.namedMaps.zombieIs(zombie);
   p.bufferProfiles.zombieIs(zombie);
   zombieFlagIs(zombie);
}

}  // namespace Qos::Agent
