// Mount completion: the root wired from the mounted entities, the local
// ACL entities, the plug-ins, the boot-stage report; clean-up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Agent/RootMounts.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/MountTable.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/SharedStateEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
#include "platform/Acl/AclEntities.h"
#include "platform/AgentBase/StagesHelper.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Assert.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Stage/StageEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "platform/Vantor/VantorEntities.h"
#include "tests/support/QosTestSupport.h"

namespace {

using QosTest::AgentTest;

TEST_F(AgentTest, FailedMountStatusIsFatalAndBuildsNothing) {
   // Calls doInit() and not start(), so the test can complete the mount groups itself with a
   // failure.
   agent->doInit();
   try {
      em->completeMountGroups(Vantor::mountFailed_);
      FAIL() << "a failed mount group must be fatal";
   } catch (Pelko::FatalAssertion const& e) {
      // The check is on the text of the failed expression, so rewording that assertion in the
      // agent means changing it here too.
      EXPECT_EQ(e.failure.expression, "status == Vantor::mountSuccess_");
   }
   // The status must be tested before anything is built, so each product of mount completion is
   // still absent here.
   EXPECT_FALSE(agent->mountsComplete());
   EXPECT_FALSE(agent->qosRoot());
   EXPECT_FALSE(agent->aclConfig());
   EXPECT_FALSE(agent->bootStagesHelper());
   EXPECT_TRUE(agent->mounterPluginCalls().empty());
}

// Every check compares pointers: the root has to hold the very object found at the path, not one
// equal to it.
TEST_F(AgentTest, RootHoldsTheMountedAndLocalEntities) {
   start();
   EXPECT_TRUE(agent->mountsComplete());
   auto const root = agent->qosRoot();
   ASSERT_TRUE(root);
   EXPECT_EQ(root->name(), "qosRoot");
   EXPECT_EQ(root->inputDir(), at<Kiv::Dir>("qos/input/config"));
   EXPECT_EQ(root->config(), at<Qos::Config>("qos/config"));
   EXPECT_EQ(root->cliConfig(), at<Qos::Input::Config>("qos/input/config/cli"));
   EXPECT_EQ(root->profileConfig(), at<Qos::Input::Config>("qos/input/config/qosProfile"));
   // The two inputs have the same type, so the compiler would not notice one path used for both.
   // Being unequal also means they are not both null.
   EXPECT_NE(root->cliConfig(), root->profileConfig());
   EXPECT_EQ(root->pfcConfig(), at<Pfc::Config>("dcb/pfc/config"));
   EXPECT_EQ(root->inputAclConfigDir(), at<Kiv::Dir>("qos/acl/input/zelSdkConfig"));
   EXPECT_EQ(root->inputCliAclConfig(), at<Qos::Input::AclConfig>("qos/acl/input/cli"));
   // Compared with the agent's own object and not with a path, because the agent makes this entity
   // locally.
   EXPECT_EQ(root->qosAclConfig(), agent->qosAclConfig());
   EXPECT_EQ(root->hwConfig(), at<Qos::HwConfig>("qos/hardware/config"));
   EXPECT_EQ(root->hwCoppCounterWriterConfigDir(), at<Kiv::Dir>("qos/hardware/coppCounter"));
   EXPECT_EQ(root->qosCounterConfig(), at<Qos::CounterConfig>("qos/counterConfig/qos"));
   EXPECT_EQ(root->cliCounterConfig(), at<Qos::CounterConfig>("qos/cliCounterConfig"));
   // Here too the types are the same, and only the paths tell the two counter configurations
   // apart.
   EXPECT_NE(root->qosCounterConfig(), root->cliCounterConfig());
   EXPECT_EQ(root->qosTmMapping(), at<Qos::TmMapping>("hardware/tm/mapping"));
   EXPECT_EQ(root->status(), at<Qos::Status>("qos/status"));
   EXPECT_EQ(root->hwStatus(), at<Qos::HwStatus>("qos/hardware/status/global"));
   EXPECT_EQ(root->sliceHwStatusDir(), at<Kiv::Dir>("cell/3/qos/hardware/status/slice"));
   EXPECT_EQ(root->hwCounter(), at<Qos::HwCounter>("qos/hardware/counter"));
   EXPECT_EQ(root->aclHwStatus(), at<Qos::AclHwStatus>("qos/hardware/acl/status/global"));
   EXPECT_EQ(root->aclSliceHwStatusDir(), at<Kiv::Dir>("qos/hardware/acl/status/slice"));
   EXPECT_EQ(root->shadow(), at<Qos::Shadow>("qos/shadow"));
   EXPECT_EQ(root->lagInputConfig(), at<Lag::Input::Config>("lag/input/config/cli"));
   EXPECT_EQ(root->lagStatusDir(), at<Interface::EthLagIntfStatusDir>("interface/status/eth/lag"));
   EXPECT_EQ(root->aclConfig(), agent->aclConfig());
   EXPECT_EQ(root->bridgingConfig(), at<Bridging::Config>("bridging/config"));
   EXPECT_EQ(root->hwEpochStatus(), at<HwEpoch::Status>("hwEpoch/status"));
   EXPECT_EQ(root->intfToLagMap(), at<Qos::IntfToLagMap>(under("/qos/intfToLagMap")));
   EXPECT_EQ(root->lagPortToLagSubIntfNumMap(),
             at<Qos::LagPortToLagSubIntfNumMap>(under("/qos/lagToLagSubIntfMap")));
   EXPECT_EQ(root->intfToSubIntfNumMap(),
             at<Qos::IntfToSubIntfNumMapping>(under("/qos/intfToSubIntfMap")));
   EXPECT_EQ(root->cosToTcMapConfig(),
             at<QosLib::QosMapAssociationConfig>("qos/qosMapConfig/cosToTcMap/intf"));
   EXPECT_EQ(root->dscpToTcMapConfig(),
             at<QosLib::QosMapAssociationConfig>("qos/qosMapConfig/dscpToTcMap/intf"));
   EXPECT_EQ(root->expToTcMapConfig(),
             at<QosLib::QosMapAssociationConfig>("qos/qosMapConfig/expToTcMap/intf"));
   EXPECT_EQ(root->servicePolicyScheduler(), scheduler.ptr());
   EXPECT_EQ(root->intfPolicingHwStatusDir(), at<Kiv::Dir>("qos/hardware/policing/status"));
   EXPECT_EQ(root->ethPhyIntfStatusDir(),
             at<Interface::AllEthPhyIntfStatusDir>("interface/status/eth/phy/all"));
   EXPECT_EQ(root->subIntfStatusDir(), at<Interface::SubIntfStatusDir>("interface/status/subintf"));
   EXPECT_EQ(root->globalIntfConfig(), at<Interface::GlobalIntfConfig>("interface/config/global"));
   EXPECT_EQ(root->timestampConfig(),
             at<PtpTimeSync::TimestampFeatureConfig>("ptpTimeSync/featureConfig/Qos"));
}

// The root looks its entities up only where the agent mounts or creates
// them: a path of its own table that neither names would stay null.
TEST(RootMountTable, EveryPathIsMountedOrLocal) {
   // Mounted and local paths go into one set, since a lookup succeeds whichever of the two
   // provides the entity.
   std::set<std::string> known;
   for (auto const& row : Qos::mountTable()) known.insert(row.path);
   for (auto const& local : Qos::localEntityTable()) known.insert(local.path);
   // In a set the count is 0 or 1, so 1 simply means known. The path is printed to name the row
   // that fails.
   for (auto const& row : Qos::Agent::rootMountTable())
      EXPECT_EQ(known.count(row.path), 1u) << row.path;
}

TEST_F(AgentTest, MachinesAreWiredToTheirInputs) {
   start();
   auto const root = agent->qosRoot();
   auto const aggregator = agent->aclConfigAggregatorSm();
   ASSERT_TRUE(aggregator);
   EXPECT_TRUE(aggregator->notificationActive());
   EXPECT_EQ(aggregator->inputDir(), at<Kiv::Dir>("acl/config/input"));
   // Checked against the path above and against the agent's accessor here, so the agent, the
   // aggregator and the mounted directory all agree.
   EXPECT_EQ(aggregator->inputDir(), agent->aclInputConfig());
   EXPECT_EQ(aggregator->cliInput(), at<Acl::Input::Config>("acl/config/cli"));
   EXPECT_EQ(aggregator->configOut(), agent->aclConfig());

   auto const merge = root->qosAclConfigMergeSm();
   ASSERT_TRUE(merge);
   EXPECT_TRUE(merge->notificationActive());
   EXPECT_EQ(merge->inputAclConfigDir(), root->inputAclConfigDir());
   EXPECT_EQ(merge->inputCliAclConfig(), root->inputCliAclConfig());
   EXPECT_EQ(merge->qosAclConfig(), agent->qosAclConfig());
   // The three types are the merge machine's doing, so finding them shows that it has already run
   // on this output.
   EXPECT_EQ(agent->qosAclConfig()->cmapTypeSize(), 3u);
   EXPECT_EQ(agent->qosAclConfig()->pmapTypeSize(), 3u);

   auto const timestamp = root->qosTimestampConfigSm();
   ASSERT_TRUE(timestamp);
   EXPECT_TRUE(timestamp->notificationActive());
   EXPECT_EQ(timestamp->featureConfig(), root->timestampConfig());
   EXPECT_EQ(timestamp->qosStatus(), root->status());

   auto const selector = root->inputSelectorSm();
   ASSERT_TRUE(selector);
   EXPECT_TRUE(selector->notificationActive());
   EXPECT_TRUE(selector->initialized());
   EXPECT_EQ(selector->inputDir(), root->inputDir());
   EXPECT_EQ(selector->config(), root->config());
   EXPECT_EQ(selector->cliConfig(), root->cliConfig());
   EXPECT_EQ(selector->hwConfig(), root->hwConfig());
   EXPECT_EQ(selector->qosCounterConfig(), root->qosCounterConfig());
   EXPECT_EQ(selector->hwStatus(), root->hwStatus());
   EXPECT_EQ(selector->servicePolicyScheduler(), scheduler.ptr());
   // Having the directory is not enough: the selector must also have made a machine for each input
   // found in it.
   EXPECT_TRUE(selector->inputConfigSm("cli")) << "every input has its machine";
   EXPECT_TRUE(selector->inputConfigSm("qosProfile"));
}

TEST_F(AgentTest, PluginsStartAfterTheMachinesAndTheStageIsReportedLast) {
   start();
   // The order matters: the plug-ins are loaded, then given the read-only database, and only then
   // started, so they can use it from their first moment.
   EXPECT_EQ(agent->mounterPluginCalls(),
             (std::vector<std::string>{"loadMounterPlugins QosPlugin", "readOnlyDbIs",
                                       "startMounterPlugins"}));
   // The database is handed over under a general type, and the cast gives null for anything but
   // the expected shared state.
   auto const shared = Pelko::dynamicCast<Qos::QosMounterSharedState const>(
       agent->localSharedState()->readOnlyDb());
   ASSERT_TRUE(shared);
   EXPECT_EQ(shared->name(), "QosMounterSharedState");
   EXPECT_EQ(shared->hwStatus(), at<Qos::HwStatus>("qos/hardware/status/global"));
   EXPECT_EQ(shared->vantorStatus(), at<Vantor::Status>("Vantor/status"));

   auto const helper = agent->bootStagesHelper();
   ASSERT_TRUE(helper);
   EXPECT_EQ(helper->stageClass(), "boot");
   // Null is expected for both: the agent makes its helper without them, and a call that repeats
   // its arguments passes null twice as well.
   EXPECT_FALSE(helper->stageStatus());
   EXPECT_FALSE(helper->progressDir());
   EXPECT_EQ(helper->agentConfig(), at<Stage::AgentConfig>(under("/stageInput/boot/Qos")));
   EXPECT_EQ(helper->agent(), agent.ptr());
   auto const agentStatus = at<Stage::AgentStatus>(under("/stageAgentStatus/boot/Qos"));
   ASSERT_TRUE(agentStatus);
   // The helper has to write to the mounted status entity, since the completed step is read from
   // there and not from the helper.
   EXPECT_EQ(helper->agentStatus(), agentStatus);
   EXPECT_TRUE(agentStatus->completedStep("QosStatusUpdate"));
}

TEST_F(AgentTest, StartUpFlagIsCopiedOnceFromTheGlobalConfiguration) {
   // Created before the start, so the agent finds the flag already on when its mounts complete.
   auto global = Pelko::dynamicCast<Qos::GlobalConfig>(
       em->createEntity("qos/global/config", "Qos::GlobalConfig"));
   global->subIntfTxQueueAllocationAlwaysIs(true);
   start();
   auto const config = at<Qos::Config>("qos/config");
   EXPECT_TRUE(config->subIntfTxQueueAllocationAlways());
   // Turning the source off after the start must change nothing; a machine following it would
   // clear the copy.
   global->subIntfTxQueueAllocationAlwaysIs(false);
   EXPECT_TRUE(config->subIntfTxQueueAllocationAlways()) << "later changes are not followed";
}

TEST_F(AgentTest, AllLookupsAbsentStillBuildsAndReportsTheStage) {
   agent->doInit();
   auto const empty = Vantor::EntityManager::EntityManagerIs();
   // The status says success but the manager is a new, empty one, so every lookup by path comes
   // back null. Mount completion has to go through to its end all the same.
   agent->doMountsComplete(Vantor::mountSuccess_, empty);
   auto const root = agent->qosRoot();
   ASSERT_TRUE(root);
   EXPECT_FALSE(root->config());
   EXPECT_FALSE(root->status());
   EXPECT_FALSE(root->inputDir());
   EXPECT_FALSE(root->timestampConfig());
   EXPECT_FALSE(root->intfToLagMap());
   EXPECT_FALSE(root->subIntfStatusDir());
   EXPECT_EQ(root->qosAclConfig(), agent->qosAclConfig()) << "the local entities are the agent's";
   EXPECT_EQ(root->aclConfig(), agent->aclConfig());
   ASSERT_TRUE(root->qosAclConfigMergeSm());
   // Even with null inputs the merge machine fills in its three types.
   EXPECT_EQ(agent->qosAclConfig()->cmapTypeSize(), 3u);
   ASSERT_TRUE(root->qosTimestampConfigSm());
   // Without a status and a feature configuration the machine is still made, with its feature off.
   EXPECT_FALSE(root->qosTimestampConfigSm()->isFeatureEnabled());
   EXPECT_FALSE(agent->aclInputConfig());
   // The helper remembers the step itself, so it is known even though there is no status entity to
   // write it to.
   EXPECT_EQ(agent->bootStagesHelper()->completedSteps(),
             std::vector<std::string>{"QosStatusUpdate"});
   EXPECT_FALSE(agent->bootStagesHelper()->agentStatus());
}

TEST_F(AgentTest, WronglyTypedAclInputDirectoryReachesTheAggregatorAsNull) {
   // Something that is not a directory sits at the path, so the agent's typed lookup has to yield
   // null instead of a wrong pointer.
   em->entityIs("acl/config/input", Qos::Config::ConfigIs("notADirectory"));
   start();
   EXPECT_FALSE(agent->aclInputConfig());
   ASSERT_TRUE(agent->aclConfigAggregatorSm());
   EXPECT_FALSE(agent->aclConfigAggregatorSm()->inputDir());
   // The bad directory costs only itself; the command line's input is still connected.
   EXPECT_EQ(agent->aclConfigAggregatorSm()->cliInput(), at<Acl::Input::Config>("acl/config/cli"));
}

TEST_F(AgentTest, MountCompletionAndCleanUpTraceTheirEntry) {
   // The capture has to exist before start(), or the line from doInit would be missed.
   Trace::CaptureSink capture("QosAgent/8");
   start();
   agent->doCleanup();
   // The whole list is compared, so a line traced twice or out of order fails too.
   EXPECT_EQ(
       capture.texts("QosAgent"),
       (std::vector<std::string>{"Agent::doInit", "Agent::doMountsComplete", "Agent::doCleanup"}));
}

TEST_F(AgentTest, CleanUpBeforeMountCompletionOnlyTraces) {
   Trace::CaptureSink capture("QosAgent/8");
   // Neither doInit() nor start() has run, so there is no root yet and the clean-up has to cope
   // with that.
   agent->doCleanup();
   EXPECT_EQ(capture.texts("QosAgent"), std::vector<std::string>{"Agent::doCleanup"});
   EXPECT_FALSE(agent->qosRoot());
   // No call at all has reached the entity manager, so the clean-up did not try to undo mounts
   // that were never made.
   EXPECT_TRUE(em->calls().empty());
}

TEST_F(AgentTest, CleanUpWithdrawsTheTimestampRequestAndKeepsTheMachine) {
   start();
   auto const status = at<Qos::Status>("qos/status");
   auto const feature = at<PtpTimeSync::TimestampFeatureConfig>("ptpTimeSync/featureConfig/Qos");
   // A threshold in the status is what makes the machine ask for time stamps, so the request is in
   // place before the clean-up.
   status->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
   EXPECT_TRUE(feature->featureEnabled());

   // Keeps the selector alive after the root drops it, so its state can still be examined.
   auto const selector = agent->qosRoot()->inputSelectorSm();
   agent->doCleanup();
   auto const root = agent->qosRoot();
   EXPECT_FALSE(root->inputSelectorSm());
   EXPECT_FALSE(selector->notificationActive());
   EXPECT_FALSE(selector->inputDirSubscribed());
   ASSERT_TRUE(root->qosTimestampConfigSm()) << "it goes with the root";
   // Unlike the selector, this machine stays with the root. It is only taken out of its
   // initialized state, and that withdraws the request.
   EXPECT_FALSE(root->qosTimestampConfigSm()->initialized());
   EXPECT_FALSE(feature->featureEnabled());
   EXPECT_TRUE(root->qosAclConfigMergeSm());
   EXPECT_TRUE(agent->aclConfigAggregatorSm());

   // Destroying the agent takes the root and the machine along, and that must not bring the
   // request back.
   agent.reset();
   EXPECT_FALSE(feature->featureEnabled());
}

TEST_F(AgentTest, AgentFactoriesReuseOnlyWhatWasMadeWithTheSameArguments) {
   start();
   auto const aggregator = agent->aclConfigAggregatorSm();
   // All three arguments equal those of the held machine, so the call is a plain lookup.
   EXPECT_EQ(agent->aclConfigAggregatorSmIs(aggregator->inputDir(), aggregator->cliInput(),
                                            agent->aclConfig()),
             aggregator);
   auto const otherOut = Acl::Config::ConfigIs("other");
   // Only the output differs, and that is enough for a new machine. The old one is still held by
   // aggregator, so the new one cannot have the same address by chance.
   auto const rebuilt =
       agent->aclConfigAggregatorSmIs(aggregator->inputDir(), aggregator->cliInput(), otherOut);
   EXPECT_NE(rebuilt, aggregator);
   EXPECT_TRUE(rebuilt->notificationActive());
   EXPECT_EQ(rebuilt->configOut(), otherOut);

   auto const qosAclConfig = agent->qosAclConfig();
   EXPECT_EQ(agent->qosAclConfigIs(), qosAclConfig);
   // The remover hands back what it removed, so a second call finds nothing and gives null. The
   // next request then has to make a new entity.
   EXPECT_EQ(agent->qosAclConfigDel(), qosAclConfig);
   EXPECT_FALSE(agent->qosAclConfigDel());
   EXPECT_NE(agent->qosAclConfigIs(), qosAclConfig);

   auto const helper = agent->bootStagesHelper();
   EXPECT_EQ(
       agent->bootStagesHelperIs("boot", nullptr, nullptr, helper->agentConfig(), agent.ptr()),
       helper);
   // Here the stage class alone differs from the held helper, so the helper may not be reused.
   EXPECT_NE(
       agent->bootStagesHelperIs("other", nullptr, nullptr, helper->agentConfig(), agent.ptr()),
       helper);

   EXPECT_EQ(agent->aclConfigAggregatorSmDel(), rebuilt);
   // The returned pointer keeps the machine alive, so being switched off cannot be left to its
   // destruction.
   EXPECT_FALSE(rebuilt->notificationActive()) << "the remover switches it off";
   EXPECT_FALSE(agent->aclConfigAggregatorSmDel());
}

TEST_F(AgentTest, RootIsReplacedWhenAnyArgumentDiffers) {
   start();
   auto root = agent->qosRoot();
   // Starts from the first root's inputs and changes only the name and the configuration it is
   // given. It refers to the variable root, so it may not be called once that has been reset.
   auto const same = [&](Pelko::String const& name, Pelko::Ptr<Qos::Config> const& config) {
      auto inputs = root->inputs();
      inputs.config = config;
      return agent->qosRootIs(name, inputs);
   };
   // Name and inputs are the same as before, so the held root comes back.
   EXPECT_EQ(same("qosRoot", root->config()), root);
   auto const merge = root->qosAclConfigMergeSm();
   // The inputs are unchanged, so the new name alone forces the replacement.
   auto const renamed = same("otherRoot", root->config());
   EXPECT_NE(renamed, root);
   auto const replaced = same("qosRoot", Qos::Config::ConfigIs("other"));
   EXPECT_NE(replaced, renamed);
   EXPECT_EQ(agent->qosRoot(), replaced);
   EXPECT_FALSE(replaced->qosAclConfigMergeSm()) << "a new root has no children yet";
   // This was the last reference to the first root, so it is destroyed here. The machine itself
   // lives on through merge and can be asked whether it was switched off.
   root.reset();
   EXPECT_FALSE(merge->notificationActive()) << "the old root's machines went with it";
}

TEST_F(AgentTest, SecondCompletionRebuildsTheAggregatorAndTheRoot) {
   start();
   auto const aggregator = agent->aclConfigAggregatorSm();
   auto const root = agent->qosRoot();
   auto const helper = agent->bootStagesHelper();
   auto const qosAclConfig = agent->qosAclConfig();
   // Completes the mounts again with the same entity manager, so what changes below comes from the
   // agent's own local entities.
   agent->doMountsComplete(Vantor::mountSuccess_, em);
   // One rebuild leads to the next: a new Acl::Config differs from the held argument, so the
   // aggregator is replaced, and then the root for the same reason.
   EXPECT_NE(agent->aclConfigAggregatorSm(), aggregator) << "a new Acl::Config is made each time";
   EXPECT_NE(agent->qosRoot(), root) << "the root holds the new Acl::Config";
   // This entity and the helper are asked for with unchanged arguments, so both are kept.
   EXPECT_EQ(agent->qosAclConfig(), qosAclConfig);
   EXPECT_EQ(agent->bootStagesHelper(), helper);
   // The new root began without children, so the second completion must have made its machines
   // again.
   EXPECT_TRUE(agent->qosRoot()->qosTimestampConfigSm());
}

TEST_F(AgentTest, ExportedFactoriesMakeAndCleanUpTheAgent) {
   auto const made = qosAgentFactory("Qos");
   ASSERT_TRUE(made);
   EXPECT_EQ(made->name(), "Qos");
   // The factory returns a general type, and the cast shows that the concrete agent is behind it.
   EXPECT_TRUE(Pelko::dynamicCast<Qos::Agent::Agent>(made));
   Trace::CaptureSink capture("QosAgent/8");
   // The clean-up takes a plain pointer and made still owns the agent, so the agent outlives the
   // call.
   qosAgentCleanup(made.ptr());
   EXPECT_EQ(capture.texts("QosAgent"), std::vector<std::string>{"Agent::doCleanup"});
   // Making and cleaning up an agent without completing its mounts leaves no plug-ins in the
   // shared default loader.
   EXPECT_EQ(Qos::defaultPluginLoader().plugins.size(), 0u);
}

}  // namespace
