#pragma once
// The entities the counter poller is made with, in the order it takes them;
// its collaborators read them from here. Any may be null when its mount
// yielded no entity of its type: what needs an absent one is skipped, with
// a "not ready" trace.
#include "Qos/Counters/CoppCounterFold.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

struct CounterPollInputs {
   // Written: the counter update request times.
   Pelko::Ptr<Qos::CounterConfig> qosCounterConfig;
   // The command line's clear requests.
   Pelko::Ptr<Qos::CounterConfig const> cliCounterConfig;
   Pelko::Ptr<Qos::Config const> config;
   // Written: the counters and their running totals.
   Pelko::Ptr<Qos::Status> status;
   Pelko::Ptr<Qos::HwStatus const> hwStatus;
   Pelko::Ptr<Kiv::Dir const> sliceHwStatusDir;
   Pelko::Ptr<Qos::AclHwStatus const> aclHwStatus;
   Pelko::Ptr<Kiv::Dir const> aclSliceHwStatusDir;
   // The CoPP counter tables in shared memory; none until they exist.
   Pelko::Ptr<CoppCounterFold> coppCounterTobrinTables;
   // Written: the per-slice counter baseline.
   Pelko::Ptr<Qos::Shadow> shadow;
   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig;
   Pelko::Ptr<Kiv::Dir const> intfPolicingHwStatusDir;
};

}  // namespace Qos::Agent
