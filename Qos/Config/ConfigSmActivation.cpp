// Switching the configuration state machine's nested machines and children
// on and off with it, and their zombie mark.
#include "Qos/Config/ConfigCollaborators.h"

namespace Qos::Agent {

void ConfigSm::onNotificationActive(bool active) {
   Collaborators& p = *parts_;
   p.numbering.lagInputFollowedIs(active);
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

void ConfigSm::onZombie(bool zombie) {
   Collaborators& p = *parts_;
   // Entries added meanwhile have no membership child to report their
   // LAG's changes: the index starts afresh.
   if (!zombie && notificationActive()) p.numbering.lagInputFollowedIs(true);
   p.portSpeeds.zombieIs(zombie);
   p.namedMaps.zombieIs(zombie);
   p.bufferProfiles.zombieIs(zombie);
}

}  // namespace Qos::Agent
