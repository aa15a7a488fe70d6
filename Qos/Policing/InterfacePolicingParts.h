#pragma once
// The interface-policing machine's private half: the follower of its
// configuration and the collaborators that make each family's requests.
// Only the machine's own units include it.
#include "Qos/Policing/ConfigPolicerKeys.h"
#include "Qos/Policing/InterfacePolicingSm.h"
#include "Qos/Policing/IntfPolicerRequests.h"
#include "Qos/Policing/IntfPolicerSyncs.h"
#include "Qos/Policing/PktSizeAdjProfiles.h"
#include "Qos/Policing/PolicingConfigFollower.h"
#include "Qos/Policing/RecordRequests.h"

namespace Qos::Agent {

struct InterfacePolicingSm::Parts {
   explicit Parts(InterfacePolicingSm& sm)
       : profiles(sm),
         instances(sm),
         groups(sm),
         intfPolicers(sm),
         syncs(sm, intfPolicers),
         pktSizeAdj(sm),
         follower(sm) {}

   RecordRequests<PolicingRecordFamily::Profile> profiles;
   RecordRequests<PolicingRecordFamily::PolicerInstance> instances;
   RecordRequests<PolicingRecordFamily::PriorityGroupInstance> groups;
   IntfPolicerRequests intfPolicers;
   IntfPolicerSyncs syncs;
   PktSizeAdjProfiles pktSizeAdj;
   PolicingConfigFollower follower;
   ConfigPolicerKeys keys;
};

}  // namespace Qos::Agent
