// The agent's start-up: trace file, mount table, local entities, close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Config/ConfigSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
#include "platform/Acl/AclEntities.h"
#include "platform/AgentBase/StagesHelper.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Stage/StageEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "platform/Vantor/VantorEntities.h"
#include "tests/support/QosTestSupport.h"

namespace {

using QosTest::AgentTest;
using QosTest::EnvGuard;
using QosTest::TempDir;

// One start-up case: the state ZEPHLOGDIR is put in before the agent runs, and a label that ends
// up in the test's name. The label must therefore stay unique and hold only letters, digits or
// underscores, as gtest demands of parameter names.
struct TraceNameCase {
   char const* label;
   enum { unset, setToDir, setEmpty } env;
};

class TraceFileTest : public testing::TestWithParam<TraceNameCase> {};

TEST_P(TraceFileTest, NameCarriesThePidPartOnlyWithoutTheVariable) {
   TempDir dir;
   EnvGuard variable("ZEPHLOGDIR");
   std::string expectedPath;
   // The agent runs inside this test process, so its own pid is the one expected in the file name.
   auto const pid = std::to_string(::getpid());
   switch (GetParam().env) {
      case TraceNameCase::unset:
         variable.unset();
         expectedPath = "/tmp/QosTraceTest-" + pid + ".zl";
         break;
      case TraceNameCase::setToDir:
         variable.set(dir.path());
         expectedPath = dir.path() + "/QosTraceTest.zl";
         break;
      // Set but empty is not the same as unset: the path falls to the current directory and the
      // name still carries no pid.
      case TraceNameCase::setEmpty:
         variable.set("");
         expectedPath = "./QosTraceTest.zl";
         break;
   }
   // True for the empty value too, so two of the three cases expect the name without a pid.
   bool const set = GetParam().env != TraceNameCase::unset;
   // The name still holds a bare %d here; the pid appears only in the path of the opened file.
   // With pid 1234 and the variable unset, "QosTraceTest-%d.zl" becomes /tmp/QosTraceTest-1234.zl.
   EXPECT_EQ(Qos::Agent::traceFileName("QosTraceTest"),
             set ? "QosTraceTest.zl" : "QosTraceTest-%d.zl");

   auto em = Vantor::EntityManager::EntityManagerIs();
   auto agent = Qos::Agent::agentFactory("QosTraceTest");
   agent->entityManagerIs(em);
   agent->doInit();
   ASSERT_NE(Zephlog::current(), nullptr);
   EXPECT_EQ(Zephlog::current()->path(), expectedPath);
   // The current trace file outlives the agent's doInit and is reached through a static call, so
   // it is shut down here; ConstructionAloneRequestsNothing expects to find none. The file is
   // removed only once it is closed.
   Zephlog::shutdown();
   std::filesystem::remove(expectedPath);
}

INSTANTIATE_TEST_SUITE_P(Environment, TraceFileTest,
                         testing::Values(TraceNameCase{"unset", TraceNameCase::unset},
                                         TraceNameCase{"dir", TraceNameCase::setToDir},
                                         TraceNameCase{"empty", TraceNameCase::setEmpty}),
                         [](auto const& info) { return std::string(info.param.label); });

// Building the agent must stay free of side effects: mounts, trace file and local entities all
// wait for doInit.
TEST_F(AgentTest, ConstructionAloneRequestsNothing) {
   EXPECT_TRUE(em->calls().empty());
   EXPECT_EQ(Zephlog::current(), nullptr);
   EXPECT_FALSE(agent->mountsComplete());
   EXPECT_FALSE(agent->qosRoot());
   EXPECT_FALSE(agent->localEntitiesCreated());
}

struct ExpectedMount {
   std::string path;
   char const* type;
   char const* mode;
};

// The mounts in the order the agent must request them; callers compare by position, so a new mount
// belongs at its real place. Five paths start with the root and one holds the cell. An empty root
// leaves the leading slash, as in "/qos/intfToLagMap".
std::vector<ExpectedMount> expectedMounts(std::string const& root, std::string const& cell) {
   return {
       {"hardware/tm/mapping", "Qos::TmMapping", "r"},
       {"hwEpoch/status", "HwEpoch::Status", "r"},
       {"qos/config", "Qos::Config", "w"},
       {"qos/profile", "Qos::QosProfileConfigDir", "r"},
       {"qos/scheduler/config", "Qos::QosSchedulerConfig", "r"},
       {"qos/input/config", "Kiv::Dir", "ri"},
       {"qos/input/config/cli", "Qos::Input::Config", "r"},
       {"qos/input/config/qosProfile", "Qos::Input::Config", "r"},
       {"qos/acl/input/zelSdkConfig", "Kiv::Dir", "ri"},
       {"qos/acl/input/cli", "Qos::Input::AclConfig", "r"},
       {"qos/hardware/config", "Qos::HwConfig", "r"},
       {"qos/hardware/coppCounter", "Kiv::Dir", "ri"},
       {"qos/counterConfig/qos", "Qos::CounterConfig", "w"},
       {"qos/cliCounterConfig", "Qos::CounterConfig", "r"},
       {"qos/status", "Qos::Status", "w"},
       {root + "/qos/intfToLagMap", "Qos::IntfToLagMap", "w"},
       {root + "/qos/lagToLagSubIntfMap", "Qos::LagPortToLagSubIntfNumMap", "w"},
       {root + "/qos/intfToSubIntfMap", "Qos::IntfToSubIntfNumMapping", "w"},
       {"qos/qosMapConfig/cosToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
       {"qos/qosMapConfig/dscpToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
       {"qos/qosMapConfig/expToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
       {"cell/" + cell + "/qos/hardware/status/slice", "Kiv::Dir", "ri"},
       {"qos/hardware/counter", "Qos::HwCounter", "r"},
       {"qos/shadow", "Qos::Shadow", "cw"},
       {"qos/hardware/status/global", "Qos::HwStatus", "r"},
       {"qos/hardware/acl/status/slice", "Kiv::Dir", "ri"},
       {"qos/hardware/acl/status/global", "Qos::AclHwStatus", "r"},
       {"dcb/pfc/config", "Pfc::Config", "w"},
       {"lag/input/config/cli", "Lag::Input::Config", "r"},
       {"acl/config/input", "Kiv::Dir", "ri"},
       {"acl/config/cli", "Acl::Input::Config", "r"},
       {"bridging/config", "Bridging::Config", "r"},
       {root + "/stageInput/boot/Qos", "Stage::AgentConfig", "r"},
       {root + "/stageAgentStatus/boot/Qos", "Stage::AgentStatus", "wcf"},
       {"qos/hardware/policing/status", "Kiv::Dir", "ri"},
       {"interface/config/global", "Interface::GlobalIntfConfig", "r"},
       {"ptpTimeSync/featureConfig/Qos", "PtpTimeSync::TimestampFeatureConfig", "wc"},
       {"Vantor/status", "Vantor::Status", "r"},
       {"interface/status/subintf", "Interface::SubIntfStatusDir", "r"},
       {"qos/global/config", "Qos::GlobalConfig", "r"},
   };
}

// Flattens a whole start-up into one call log of 44 entries: the mount group, 40 mounts, two local
// entities and the close. The locals stand before doClose because that order is part of what is
// checked.
std::vector<std::string> expectedCalls(std::string const& root, std::string const& cell) {
   std::vector<std::string> calls{"getMountGroup"};
   for (auto const& m : expectedMounts(root, cell))
      calls.push_back("doMount " + m.path + " " + m.type + " " + m.mode);
   calls.push_back("createEntity interface/status/eth/lag Interface::EthLagIntfStatusDir");
   calls.push_back("createEntity interface/status/eth/phy/all Interface::AllEthPhyIntfStatusDir");
   calls.push_back("doClose");
   return calls;
}

TEST_F(AgentTest, InitMountsFortyPathsThenCreatesTheLocalsThenCloses) {
   Trace::CaptureSink capture("QosAgent/8");
   agent->doInit();
   // Comparing the complete log catches a missing, extra or reordered call alike.
   EXPECT_EQ(em->calls(), expectedCalls(rootPath, std::to_string(cell)));
   ASSERT_EQ(em->mountGroups().size(), 1u);
   auto const& group = *em->mountGroups().front();
   EXPECT_EQ(group.mounts().size(), 40u);
   EXPECT_EQ(group.mounter(), agent.ptr());
   // Fatal on failure, since the next three lines dereference the request.
   ASSERT_TRUE(group.closeRequest());
   // The close does not block, so doInit returns with the mounts still outstanding; mountsComplete
   // is checked to be false below for that reason.
   EXPECT_FALSE(group.closeRequest()->blocking);
   EXPECT_EQ(group.closeRequest()->label, "");
   EXPECT_EQ(group.closeRequest()->timeout, 0);
   EXPECT_TRUE(agent->localEntitiesCreated());
   EXPECT_EQ(at<Interface::EthLagIntfStatusDir>("interface/status/eth/lag")->name(),
             "EthLagIntfStatusDir");
   EXPECT_EQ(at<Interface::AllEthPhyIntfStatusDir>("interface/status/eth/phy/all")->name(),
             "AllEthPhyIntfStatusDir");
   EXPECT_EQ(capture.texts("QosAgent"), std::vector<std::string>{"Agent::doInit"});
   EXPECT_FALSE(agent->mountsComplete()) << "completion waits for the platform";
   ASSERT_NE(Zephlog::current(), nullptr);
   EXPECT_EQ(Zephlog::current()->path(), traceDir_.path() + "/Qos.zl");
}

TEST_F(AgentTest, EmptyRootPathAndCellZeroLeaveTheSuffixesAlone) {
   // Root and cell go in before doInit, because the mount paths are built from them there. The
   // results include "/stageInput/boot/Qos" and "cell/0/qos/hardware/status/slice".
   agent->rootPathIs("");
   agent->cellIdIs(0);
   agent->doInit();
   EXPECT_EQ(em->calls(), expectedCalls("", "0"));
}

TEST_F(AgentTest, LargestCellNamesItsSliceDirectory) {
   // 65535 is the highest value of an unsigned 16-bit number; the path must show it in full,
   // neither wrapped nor negative.
   agent->cellIdIs(65535);
   agent->doInit();
   auto const& mounts = em->mountGroups().front()->mounts();
   // Index 21 counts from zero and is the 22nd entry of expectedMounts, the only one with the cell
   // in it. A mount added ahead of it shifts this index.
   EXPECT_EQ(mounts.at(21).path(), "cell/65535/qos/hardware/status/slice");
}

}  // namespace
