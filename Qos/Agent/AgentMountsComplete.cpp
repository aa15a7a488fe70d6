// Mount completion: the agent's entities found again by path, the local ACL
// entities, the root with its machines, the mounter plug-ins and the boot
// stage report.
#include <string_view>

#include "Qos/Agent/Agent.h"
#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosPluginLoader.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/CounterPollSm.h"
#include "Qos/Counters/QosTobrinTableSm.h"
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/Pfc/PfcClearSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/SharedStateEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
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
   auto const qosTmMapping = lookup<Qos::TmMapping const>(em, "hardware/tm/mapping");
   auto const hwEpochStatus = lookup<HwEpoch::Status const>(em, "hwEpoch/status");
   auto const config = lookup<Qos::Config>(em, "qos/config");
   auto const globalConfig = lookup<Qos::GlobalConfig const>(em, "qos/global/config");
   auto const inputDir = lookup<Kiv::Dir const>(em, "qos/input/config");
   auto const cliConfig = lookup<Qos::Input::Config const>(em, "qos/input/config/cli");
   auto const profileConfig = lookup<Qos::Input::Config const>(em, "qos/input/config/qosProfile");
   auto const pfcConfig = lookup<Pfc::Config>(em, "dcb/pfc/config");
   auto const inputAclConfigDir = lookup<Kiv::Dir const>(em, "qos/acl/input/zelSdkConfig");
   auto const inputCliAclConfig = lookup<Qos::Input::AclConfig const>(em, "qos/acl/input/cli");
   auto const hwConfig = lookup<Qos::HwConfig const>(em, "qos/hardware/config");
   auto const hwCoppCounterWriterConfigDir = lookup<Kiv::Dir const>(em, "qos/hardware/coppCounter");
   auto const qosCounterConfig = lookup<Qos::CounterConfig>(em, "qos/counterConfig/qos");
   auto const cliCounterConfig = lookup<Qos::CounterConfig const>(em, "qos/cliCounterConfig");
   auto const status = lookup<Qos::Status>(em, "qos/status");
   auto const intfToLagMap = lookup<Qos::IntfToLagMap>(em, rootPath() + "/qos/intfToLagMap");
   auto const lagPortToLagSubIntfNumMap =
       lookup<Qos::LagPortToLagSubIntfNumMap>(em, rootPath() + "/qos/lagToLagSubIntfMap");
   auto const intfToSubIntfNumMap =
       lookup<Qos::IntfToSubIntfNumMapping>(em, rootPath() + "/qos/intfToSubIntfMap");
   auto const cosToTcMapConfig =
       lookup<QosLib::QosMapAssociationConfig>(em, "qos/qosMapConfig/cosToTcMap/intf");
   auto const dscpToTcMapConfig =
       lookup<QosLib::QosMapAssociationConfig>(em, "qos/qosMapConfig/dscpToTcMap/intf");
   auto const expToTcMapConfig =
       lookup<QosLib::QosMapAssociationConfig>(em, "qos/qosMapConfig/expToTcMap/intf");
   auto const hwStatus = lookup<Qos::HwStatus const>(em, "qos/hardware/status/global");
   auto const sliceHwStatusDir = lookup<Kiv::Dir const>(
       em, "cell/" + std::to_string(cellId()) + "/qos/hardware/status/slice");
   auto const hwCounter = lookup<Qos::HwCounter const>(em, "qos/hardware/counter");
   auto const aclHwStatus = lookup<Qos::AclHwStatus const>(em, "qos/hardware/acl/status/global");
   auto const shadow = lookup<Qos::Shadow>(em, "qos/shadow");
   auto const aclSliceHwStatusDir = lookup<Kiv::Dir const>(em, "qos/hardware/acl/status/slice");
   auto const lagInputConfig = lookup<Lag::Input::Config const>(em, "lag/input/config/cli");
   auto const lagStatusDir =
       lookup<Interface::EthLagIntfStatusDir const>(em, "interface/status/eth/lag");
   auto const intfPolicingHwStatusDir = lookup<Kiv::Dir const>(em, "qos/hardware/policing/status");

   aclInputConfig_ = lookup<Kiv::Dir const>(em, "acl/config/input");
   aclConfig_ = Acl::Config::ConfigIs("aclConfig");
   aclConfigAggregatorSmIs(aclInputConfig_, lookup<Acl::Input::Config const>(em, "acl/config/cli"),
                           aclConfig_);

   auto const bridgingConfig = lookup<Bridging::Config const>(em, "bridging/config");
   qosAclConfigIs();

   auto const ethPhyIntfStatusDir =
       lookup<Interface::AllEthPhyIntfStatusDir>(em, "interface/status/eth/phy/all");
   auto const globalIntfConfig =
       lookup<Interface::GlobalIntfConfig const>(em, "interface/config/global");
   auto const timestampConfig =
       lookup<PtpTimeSync::TimestampFeatureConfig>(em, "ptpTimeSync/featureConfig/Qos");
   auto const subIntfStatusDir =
       lookup<Interface::SubIntfStatusDir const>(em, "interface/status/subintf");

   // Copied once: a later change of the global configuration is not followed.
   if (config && globalConfig)
      config->subIntfTxQueueAllocationAlwaysIs(globalConfig->subIntfTxQueueAllocationAlways());

   auto const root =
       qosRootIs("qosRoot", {.inputDir = inputDir,
                             .config = config,
                             .cliConfig = cliConfig,
                             .profileConfig = profileConfig,
                             .pfcConfig = pfcConfig,
                             .inputAclConfigDir = inputAclConfigDir,
                             .inputCliAclConfig = inputCliAclConfig,
                             .qosAclConfig = qosAclConfig(),
                             .hwConfig = hwConfig,
                             .hwCoppCounterWriterConfigDir = hwCoppCounterWriterConfigDir,
                             .qosCounterConfig = qosCounterConfig,
                             .cliCounterConfig = cliCounterConfig,
                             .qosTmMapping = qosTmMapping,
                             .status = status,
                             .hwStatus = hwStatus,
                             .sliceHwStatusDir = sliceHwStatusDir,
                             .hwCounter = hwCounter,
                             .aclHwStatus = aclHwStatus,
                             .aclSliceHwStatusDir = aclSliceHwStatusDir,
                             .shadow = shadow,
                             .lagInputConfig = lagInputConfig,
                             .lagStatusDir = lagStatusDir,
                             .aclConfig = aclConfig_,
                             .bridgingConfig = bridgingConfig,
                             .hwEpochStatus = hwEpochStatus,
                             .servicePolicyScheduler = taskScheduler(),
                             .intfPolicingHwStatusDir = intfPolicingHwStatusDir,
                             .ethPhyIntfStatusDir = ethPhyIntfStatusDir,
                             .globalIntfConfig = globalIntfConfig,
                             .timestampConfig = timestampConfig});

   // The machines are made in this order, each once the entities it reads
   // at its construction are set. The CoPP counter-table holder and the
   // shared-memory table machine (with the agent's own state-database
   // client) come before the input selector, the command-line sync after it.
   root->coppCounterTobrinTablesIs();
   root->tobrinTableSmIs(em);
   root->inputSelectorSmIs();
   root->cliInputToQosConfigSyncSmIs();
   root->intfToLagMapIs(intfToLagMap);
   root->lagPortToLagSubIntfNumMapIs(lagPortToLagSubIntfNumMap);
   root->intfToSubIntfNumMapIs(intfToSubIntfNumMap);
   root->cosToTcMapConfigIs(cosToTcMapConfig);
   root->dscpToTcMapConfigIs(dscpToTcMapConfig);
   root->expToTcMapConfigIs(expToTcMapConfig);
   root->qosAclConfigMergeSmIs();
   root->counterPollSmIs();
   root->subIntfStatusDirIs(subIntfStatusDir);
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
