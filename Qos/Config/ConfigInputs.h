#pragma once
// What the configuration state machine is made with: the inputs it follows
// and the outputs it writes, in one struct built with designated
// initialisers. Its collaborators and children read them from here.
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Runa {
class TaskScheduler;
}

namespace Qos::Agent {

class PolicyMapCountersHandle;
class Root;

struct ConfigInputs {
   Pelko::Ptr<Qos::Config const> config;
   Pelko::Ptr<Qos::Input::Config const> qosCliConfig;
   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig;
   Pelko::Ptr<Qos::HwConfig const> hwConfig;
   Pelko::Ptr<Qos::TmMapping const> qosTmMapping;
   Pelko::Ptr<Qos::Status> status;
   Pelko::Ptr<Qos::HwStatus const> hwStatus;
   Root* root = nullptr;
   Pelko::Ptr<Kiv::Dir const> sliceHwStatusDir;
   Pelko::Ptr<Kiv::Dir const> aclSliceHwStatusDir;
   Pelko::Ptr<Lag::Input::Config const> lagInputConfig;
   Pelko::Ptr<Interface::EthLagIntfStatusDir const> lagStatusDir;
   Pelko::Ptr<Qos::IntfToLagMap> intfToLagMap;
   Pelko::Ptr<Bridging::Config const> bridgingConfig;
   Pelko::Ptr<Acl::Config const> aclConfig;
   // The platform owns the scheduler and keeps it longer than the agent.
   Runa::TaskScheduler* taskScheduler = nullptr;
   Pelko::Ptr<Qos::LagPortToLagSubIntfNumMap> lagPortToLagSubIntfNumMap;
   Pelko::Ptr<Qos::IntfToSubIntfNumMapping> intfToSubIntfNumMap;
   Pelko::Ptr<Interface::AllEthPhyIntfStatusDir const> ethPhyIntfStatusDir;
   Pelko::Ptr<Qos::CounterConfig> qosCounterConfig;
   Pelko::Ptr<Interface::SubIntfStatusDir const> subIntfStatusDir;
   Pelko::Ptr<Qos::AclHwStatus const> aclHwStatus;
   // The root's counter poller, for the policy-map and service-policy
   // machines; none without a root.
   PolicyMapCountersHandle const* policyMapCounters = nullptr;
   // The counter baseline, from which a withdrawn input policer's counters
   // go.
   Pelko::Ptr<Qos::Shadow> shadow;
};

}  // namespace Qos::Agent
