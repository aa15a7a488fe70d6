// Mount completion: the agent's entities found again by path, the local ACL
// entities, the root with its machines, the mounter plug-ins and the boot
// stage report.
#include <string_view>

#include "Qos/Agent/Agent.h"
#include "Qos/Agent/QosPluginLoader.h"
#include "Qos/Agent/RootMounts.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/MountTable.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/SharedStateEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/AgentBase/StagesHelper.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Stage/StageEntities.h"
#include "platform/Trace/Trace.h"
#include "platform/Vantor/EntityManager.h"
#include "platform/Vantor/VantorEntities.h"
#include "platform/Zun/SmControl.h"

namespace Qos::Agent {

namespace {

// The entity at path when it is a T; absent or of another type is null.
template <class T>
Pelko::Ptr<T> lookup(Pelko::Ptr<Vantor::EntityManager> const& em, std::string_view path) {
   return em ? em->lookup<T>(path) : nullptr;
}

}  // namespace

void Agent::doMountsComplete(Vantor::MountStatus status,
                             Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   TRACE_AT(Trace::facility("QosAgent"), 8, "Agent::doMountsComplete");
   PELKO_ASSERT(status == Vantor::mountSuccess_);
   mountsComplete_ = true;
   buildRoot(entityManager);
   loadMounterPlugins("QosPlugin", Qos::defaultPluginLoader());
   localSharedState()->readOnlyDbIs(Qos::QosMounterSharedState::QosMounterSharedStateIs(
       lookup<Qos::HwStatus const>(entityManager, "qos/hardware/status/global"),
       lookup<Vantor::Status const>(entityManager, "Vantor/status"), "QosMounterSharedState"));
   startMounterPlugins();
   reportBooted(entityManager);
}

void Agent::buildRoot(Pelko::Ptr<Vantor::EntityManager> const& em) {
   RootMounts found;
   if (em) {
      for (auto const& row : rootMountTable())
         row.find(*em, Qos::mountPath(row.path, rootPath(), cellId()), found);
   }

   aclInputConfig_ = found.aclInputConfig;
   aclConfig_ = Acl::Config::ConfigIs("aclConfig");
   aclConfigAggregatorSmIs(aclInputConfig_, found.aclCliConfig, aclConfig_);
   qosAclConfigIs();

   // Copied once: a later change of the global configuration is not followed.
   if (found.config && found.globalConfig)
      found.config->subIntfTxQueueAllocationAlwaysIs(
          found.globalConfig->subIntfTxQueueAllocationAlways());

   found.qosAclConfig = qosAclConfig();
   found.aclConfig = aclConfig_;
   found.servicePolicyScheduler = taskScheduler();
   auto const root = qosRootIs("qosRoot", found);

   // The machines are made in this order, each once the entities it reads
   // at its construction are set. The CoPP counter-table holder and the
   // shared-memory table machine (with the agent's own state-database
   // client) come before the input selector, the command-line sync after it.
   root->coppCounterTobrinTablesIs();
   root->tobrinTableSmIs(em);
   root->inputSelectorSmIs();
   root->cliInputToQosConfigSyncSmIs();
   root->intfToLagMapIs(found.intfToLagMap);
   root->lagPortToLagSubIntfNumMapIs(found.lagPortToLagSubIntfNumMap);
   root->intfToSubIntfNumMapIs(found.intfToSubIntfNumMap);
   root->cosToTcMapConfigIs(found.cosToTcMapConfig);
   root->dscpToTcMapConfigIs(found.dscpToTcMapConfig);
   root->expToTcMapConfigIs(found.expToTcMapConfig);
   root->qosAclConfigMergeSmIs();
   root->counterPollSmIs();
   root->subIntfStatusDirIs(found.subIntfStatusDir);
   root->configSmIs(root.ptr());
   root->pfcClearSmIs();
   root->pfcStatusSmIs();
   // QoS map status runs its start-up tasks on the process's scheduler.
   root->qosMapStatusSmIs(Zun::SmControl(nullptr, nullptr, {}, 3, 0));
   root->qosTimestampConfigSmIs();
}

void Agent::reportBooted(Pelko::Ptr<Vantor::EntityManager> const& em) {
   auto const agentConfig = lookup<Stage::AgentConfig>(em, rootPath() + "/stageInput/boot/Qos");
   auto const agentStatus =
       lookup<Stage::AgentStatus>(em, rootPath() + "/stageAgentStatus/boot/Qos");
   auto const helper = bootStagesHelperIs("boot", nullptr, nullptr, agentConfig, this);
   if (helper->agentStatus() != agentStatus) helper->agentStatusIs(agentStatus);
   helper->doStageComplete("QosStatusUpdate");
}

}  // namespace Qos::Agent
