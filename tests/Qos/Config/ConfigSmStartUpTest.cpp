// Construction, the start-up replay and tear-down of the configuration
// state machine.
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/Qos/BufferEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Change = Publications::Change;

// Builds the state machine over prepared inputs and checks what construction alone does to the
// status, then what later changes and tear-down do. Each test fills the inputs first, because the
// replay reads them as they stand when build() makes the machine and runs the loop. Results are
// seen in three ways: the status entity's values, its publications, which also show writes of an
// equal value, and the captured trace lines, which show the order of steps. Subscriber counts on
// the inputs show which entities the machine follows.
class ConfigSmStartUpTest : public Fixture {};

// Each stale status is resolved once, as an unconfigured interface.
TEST_F(ConfigSmStartUpTest, StaleInterfaceStatusesAreDeletedAndMarked) {
   // These statuses have no configuration and no directory entry behind them, as if left by an
   // earlier run. The names cover a port, a sub-interface and a LAG, and the first also holds a
   // queue status, so deletion is tried on one with children.
   auto stale = status->intfStatusIs("Ethernet1");
   stale->txQueueStatusIs(Qos::TxQueue(3));
   status->intfStatusIs("Ethernet3.7");
   status->intfStatusIs("Port-Channel2");
   Trace::CaptureSink capture("QosSm/8");
   build();
   EXPECT_EQ(status->intfStatusSize(), 0u);
   auto const lines = capture.texts("QosSm");
   // Counting whole lines equal to the formatted text makes a second resolution of the same
   // interface fail, which the empty status alone would not show.
   for (char const* intf : {"Ethernet1", "Ethernet3.7", "Port-Channel2"})
      EXPECT_EQ(std::count(lines.begin(), lines.end(),
                           fmt::format("ConfigSm::populateStatus ( {} )", intf)),
                1)
          << intf;
}

TEST_F(ConfigSmStartUpTest, PresentSubInterfacesKeepADefaultShapedStatus) {
   config->subIntfTxQueueAllocationAlwaysIs(true);
   portSpeedIs("Ethernet2", Interface::EthSpeed::speed10Gbps);
   subIntfDir->intfStatusIs("Ethernet2.5");
   // Ethernet5 has no directory entry of its own for number 3. Its sub-interface counts as present
   // because it belongs to Port-Channel1 and Port-Channel1.3 is in the directory.
   lagMemberIs("Ethernet5", "Port-Channel1");
   subIntfDir->intfStatusIs("Port-Channel1.3");
   for (char const* intf : {"Ethernet2.5", "Ethernet5.3", "Ethernet6.1"}) {
      // Each status starts with a queue and a scheduler group, so the zero sizes checked below
      // prove that old children were removed rather than never there.
      auto st = status->intfStatusIs(intf);
      st->txQueueStatusIs(Qos::TxQueue(1));
      st->schedulerGroupStatusIs("g");
   }
   build();

   auto const shaped = status->intfStatus("Ethernet2.5");
   ASSERT_TRUE(shaped);
   // Rates are in kbps: the parent's 10 Gbps becomes 10'000'000. The percent stays invalid, so the
   // shape is an absolute rate.
   EXPECT_EQ(shaped->shapeRate().rate, Qos::ShapeRateVal(10'000'000u));
   EXPECT_EQ(shaped->shapeRate().percent, Qos::Percent(Qos::Percent::invalid));
   EXPECT_TRUE(shaped->unShapedSubinterface());
   EXPECT_EQ(shaped->txQueueStatusSize(), 0u);
   EXPECT_EQ(shaped->schedulerGroupStatusSize(), 0u);

   auto const member = status->intfStatus("Ethernet5.3");
   ASSERT_TRUE(member) << "a LAG member's sub-interface is present as the LAG's";
   // Presence and speed are separate conditions: the status is kept although there is no speed to
   // derive a rate from, and the rate is then the invalid value rather than zero.
   EXPECT_EQ(member->shapeRate().rate, Qos::ShapeRateVal(Qos::ShapeRateVal::invalid))
       << "no link speed is reported for Ethernet5";
   EXPECT_FALSE(status->intfStatus("Ethernet6.1")) << "not in the sub-interface directory";
}

TEST_F(ConfigSmStartUpTest, GlobalMapsAreCopiedSlotBySlotInOrder) {
   // Several entries sit in the last slot of their table, such as 64 of the 65 DSCP slots (0 to
   // 64) and 8 of the 9 CoS slots (0 to 8). A copy loop that stopped one short would miss them.
   config->dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(5));
   config->dscpToTcMapIs(Qos::Dscp(64), Qos::TrafficClass(3));
   config->cosToTcMapIs(Qos::Cos(8), Qos::TrafficClass(16));
   config->tcToTxQueueMapIs(Qos::TrafficClass(16), Qos::TxQueueId(7));
   config->deiToDpMapIs(Qos::Dei(2), Qos::DropPrecedence(1));
   config->tcToPriorityGroupMapIs(Qos::TrafficClass(1), Qos::PriorityGroup(6));
   // Already equal in the status: written all the same.
   status->expToTcMapIs(Qos::Exp(0), Qos::TrafficClass(0));
   // Subscribed after the EXP entry is written and before the build, so the recorded changes are
   // the machine's own.
   Publications written(*status);
   build();

   std::vector<Change> expected;
   // Appends slots 0 to n-1 of one table, so slots(A::deiToDpMap, 3) expects slots 0, 1 and 2 in
   // that order.
   auto slots = [&](Pelko::FieldId attr, int n) {
      for (int i = 0; i < n; ++i) expected.push_back({attr, i});
   };
   using A = Qos::Status::Attr;
   // The order of these calls is the order in which the tables must be written; each table is
   // finished before the next begins.
   slots(A::cosToTcMap, 9);
   slots(A::globalCosToDpMap, 9);
   slots(A::dscpToTcMap, 65);
   slots(A::dscpToDpMap, 65);
   slots(A::expToTcMap, 9);
   slots(A::tcToCosMap, 17);
   slots(A::tcToDscpMap, 17);
   slots(A::tcToExpMap, 17);
   slots(A::tcToTxQueueMap, 17);
   slots(A::tcToMcTxQueueMap, 17);
   slots(A::deiToDpMap, 3);
   slots(A::tcToPriorityGroupMap, 17);
   // Attributes that are not slot tables are recorded with slot -1. Dropping them leaves the table
   // writes in their original order, whatever else is written between them.
   std::vector<Change> tables;
   for (auto const& c : written.changes())
      if (c.slot >= 0) tables.push_back(c);
   // 9+9+65+65+9 is 157, five tables of 17 bring it to 242, and 3 and 17 more give 262. Checked
   // apart from the contents, so a wrong total is reported as a plain number.
   EXPECT_EQ(tables.size(), 262u);
   EXPECT_EQ(tables, expected);

   EXPECT_EQ(status->dscpToTcMap(Qos::Dscp(46)), Qos::TrafficClass(5));
   EXPECT_EQ(status->dscpToTcMap(Qos::Dscp(64)), Qos::TrafficClass(3));
   EXPECT_EQ(status->cosToTcMap(Qos::Cos(8)), Qos::TrafficClass(16)) << "unset value copied";
   EXPECT_EQ(status->tcToTxQueueMap(Qos::TrafficClass(16)), Qos::TxQueueId(7));
   EXPECT_EQ(status->deiToDpMap(Qos::Dei(2)), Qos::DropPrecedence(1));
   EXPECT_EQ(status->tcToPriorityGroupMap(Qos::TrafficClass(1)), Qos::PriorityGroup(6))
       << "the priority-group map is written after the pass, by its reservation rule";
}

TEST_F(ConfigSmStartUpTest, RequestTimesAndEcnDelayThresholdAreWrittenOnceEvenWhenEqual) {
   config->configVersionUpdateTimeIs(42.0);
   hwConfig->clearHwStatusErrorRequestTimeIs(17.0);
   // The status already holds the requested time, so the value check below would pass without any
   // write. The publication count is what proves that the machine wrote it.
   status->clearHwStatusErrorRequestTimeIs(17.0);
   config->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 500});
   // Attached after the status was prepared; otherwise the test's own write of 17.0 would be
   // counted too.
   Publications written(*status);
   build();
   EXPECT_EQ(status->configVersionUpdateTime(), 42.0);
   EXPECT_EQ(status->clearHwStatusErrorRequestTime(), 17.0);
   EXPECT_EQ(status->ecnDelayThreshold(), (Qos::EcnDelayThreshold{1, 500}));
   EXPECT_EQ(written.count(Qos::Status::Attr::configVersionUpdateTime), 1u);
   EXPECT_EQ(written.count(Qos::Status::Attr::clearHwStatusErrorRequestTime), 1u);
   EXPECT_EQ(written.count(Qos::Status::Attr::ecnDelayThreshold), 1u);
}

TEST_F(ConfigSmStartUpTest, AdaptiveShapeRateFlagIsCopiedAtStartUpOnly) {
   config->txQueueShapeRateAdaptiveIs(true);
   build();
   EXPECT_TRUE(status->txQueueShapeRateAdaptive());
   // The loop is run after this change, so the old value below means the change was not followed,
   // not that its handling was still pending.
   config->txQueueShapeRateAdaptiveIs(false);
   run();
   EXPECT_TRUE(status->txQueueShapeRateAdaptive()) << "a change waits for the next start";
}

TEST_F(ConfigSmStartUpTest, ReplayRunsItsStepsInOrderOnce) {
   Trace::CaptureSink capture("QosSm/6,8");
   build();
   std::vector<std::string> heads;
   // Keeps the lines that name a step and drops those with an argument in spaced brackets, such as
   // "ConfigSm::populateStatus ( Ethernet1 )", which depend on the interfaces and not on the
   // sequence.
   for (auto const& t : capture.texts("QosSm"))
      if (t.find(" ( ") == std::string::npos && t.rfind("ConfigSm::", 0) == 0) heads.push_back(t);
   // With default inputs the arguments are default values too: times of 0 and flags of false. A
   // step that moves in the replay must move here as well, since the order is part of what is
   // checked.
   std::vector<std::string> const expected{"ConfigSm::handleInitialized",
                                           "ConfigSm::handleClearHwStatusErrorRequestTime 0",
                                           "ConfigSm::handleCosRewriteEnabled rewriteDynamic_",
                                           "ConfigSm::updateCosRewrite",
                                           "ConfigSm::handleDscpRewriteEnabled false",
                                           "ConfigSm::handleExpRewriteEnabled "
                                           "ExpRewriteEnabled : false",
                                           "ConfigSm::handleDscpRewritePerBridgedInterfaceEnabled "
                                           "DscpRewritePerBridgedInterfaceEnabled : false",
                                           "ConfigSm::handleTosPreserveIpOverGueEnabled "
                                           "IPv4-over-UDP TOS Preserved : false "
                                           "IPv6-over-UDP TOS Preserved : false",
                                           "ConfigSm::handleEcnDelayThreshold",
                                           "ConfigSm::handleGlobalEcnConfig",
                                           "ConfigSm::handleEcnAllowNonEct",
                                           "ConfigSm::handleWredAllowEct",
                                           "ConfigSm::handleEcnAllowNonEctWithDropPrecedence",
                                           "ConfigSm::handlePfcTaggedUseTrust",
                                           "ConfigSm::handleRxPfcPrioritiesHonored",
                                           "ConfigSm::handlePfcWatchdogNonDisruptivePriorities",
                                           "ConfigSm::"
                                           "handlePfcWatchdogForcedNonDisruptiveBehaviour "
                                           "forcedNonDisruptiveBehaviourIs false",
                                           "ConfigSm::handlePfcWatchdogOverrideAction",
                                           "ConfigSm::initQosMaps",
                                           "ConfigSm::handleDeiToDpMap",
                                           "ConfigSm::initInterfacePolicingConfig",
                                           "ConfigSm::initInterfacePolicingSms",
                                           "ConfigSm::initCMapAndPMap",
                                           "ConfigSm::initIntfConfig",
                                           "ConfigSm::initServicePolicyCfg",
                                           "ConfigSm::initServicePolicyCfg resetting pmapStatus "
                                           "type mapControlPlane_",
                                           "ConfigSm::initServicePolicyCfg resetting pmapStatus "
                                           "type mapQos_",
                                           "ConfigSm::initServicePolicyCfg resetting pmapStatus "
                                           "type mapPdp_",
                                           "ConfigSm::initServicePolicyCfg resetting cmapStatus "
                                           "type mapControlPlane_",
                                           "ConfigSm::initServicePolicyCfg resetting cmapStatus "
                                           "type mapQos_",
                                           "ConfigSm::initServicePolicyCfg resetting cmapStatus "
                                           "type mapPdp_",
                                           "ConfigSm::handleDscpRewriteMap",
                                           "ConfigSm::handleTcDpToExpNamedMap",
                                           "ConfigSm::handleTcToCosNamedMap",
                                           "ConfigSm::handleDscpToTcNamedMap",
                                           "ConfigSm::handleDscpToDscpNamedMap",
                                           "ConfigSm::handleConfigVersionUpdateTime 0",
                                           "ConfigSm::handleTxQueueShapeRateAdaptive",
                                           "ConfigSm::handleReservedControlPg",
                                           "ConfigSm::updateAppliedQosBufferProfileStatus",
                                           "ConfigSm::handleSubIntfAllocationForDefaultShape"};
   // Comparing whole vectors catches a missing, added, repeated or reordered step alike.
   EXPECT_EQ(heads, expected);
   EXPECT_TRUE(sm->initialized());
   // The replay may run once per machine. The failed expression is compared as well, so a
   // different assertion raised further inside the replay would not pass for this guard.
   try {
      sm->handleInitialized();
      FAIL() << "a second replay must not run";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "!initialized()");
   }
}

TEST_F(ConfigSmStartUpTest, NestedMachinesFollowWhatExistsAtConstruction) {
   phyDir->intfStatusIs("Ethernet1");
   phyDir->intfStatusIs("Ethernet2");
   cliConfig->customQosBufferProfileIs("p1");
   // Made outside the directory, so the machine has no way to find it. Its zero subscribers
   // contrast with the two directory ports, which have one each.
   auto const later = Interface::EthPhyIntfStatus::EthPhyIntfStatusIs("Ethernet3");
   build();
   EXPECT_EQ(phyDir->intfStatus("Ethernet1")->publisher().subscribers(), 1u);
   EXPECT_EQ(phyDir->intfStatus("Ethernet2")->publisher().subscribers(), 1u);
   EXPECT_EQ(later->publisher().subscribers(), 0u);
   // The profile's machine reaches the machine: a new version is copied.
   auto const profile = cliConfig->customQosBufferProfile("p1");
   EXPECT_EQ(profile->publisher().subscribers(), 1u);
   EXPECT_FALSE(status->customQosBufferProfile("p1"));
   // Validity is set before the version, so the version change that triggers the copy finds a
   // profile already marked valid. No loop run is needed before the check: the copy happens within
   // the version's own delivery.
   profile->validIs(Qos::CustomQosBufferValid::bufferValid_);
   profile->versionIs(2);
   EXPECT_TRUE(status->customQosBufferProfile("p1"));
}

TEST_F(ConfigSmStartUpTest, AbsentInputsAreSkipped) {
   // Cleared before the build, so the machine is made with null in these places. The configuration
   // and the status remain here; the parameterised test below takes those away.
   cliConfig = nullptr;
   hwConfig = nullptr;
   phyDir = nullptr;
   subIntfDir = nullptr;
   lagConfig = nullptr;
   build();
   EXPECT_TRUE(sm->initialized());
}

// An absent entity is passed on as null: the machine starts and follows
// what stands, and nothing reads through the null one.
struct AbsentCase {
   // Becomes the last part of the test's name, so it must be unique in the list and made of
   // letters, digits or underscores.
   char const* name;
   // Clears pointers in the inputs just before the machine is built. The fixture derives from the
   // inputs, so the test passes itself.
   std::function<void(ConfigSmInputs&)> absent;
   std::vector<char const*> written;  // the interfaces with a status in the end
};

// Joins the start-up fixture with a parameter, so each case gets fresh inputs and a fresh machine.
class AbsentInputTest : public ConfigSmStartUpTest,
                        public testing::WithParamInterface<AbsentCase> {};

TEST_P(AbsentInputTest, StartsAndFollowsChangesWithoutIt) {
   auto const& c = GetParam();
   // All inputs are filled through their pointers before the case clears any of them, so this
   // setup is the same in each case.
   config->subIntfTxQueueAllocationAlwaysIs(true);
   phyDir->intfStatusIs("Ethernet1")->speedIs(Interface::EthSpeed::speed10Gbps);
   config->intfConfigIs(Plexa::IntfId("Ethernet1"))->shapeRateIs(kbpsRate(1'000'000));
   config->intfConfigIs(Plexa::IntfId("Ethernet1.3"));
   config->intfConfigIs(Plexa::IntfId("Port-Channel1"))->shapeRateIs(kbpsRate(2'000'000));
   config->intfConfigIs(Plexa::IntfId("Port-Channel1.5"));
   lagMemberIs("Ethernet2", "Port-Channel1");
   bridging->switchIntfConfigIs("Ethernet4")->switchportModeIs(Bridging::SwitchportMode::routed);
   // In the directory but without configuration, unlike Ethernet1.3, which has configuration but
   // no directory entry. Both paths to a sub-interface status are thus covered.
   subIntfDir->intfStatusIs(Plexa::IntfId("Ethernet1.7"));
   c.absent(*this);
   build();
   ASSERT_TRUE(sm->initialized());

   // From here the changes go through entities that no case clears, so they reach a running
   // machine whichever input is absent. The configuration is left alone because it may be null.
   bridging->switchIntfConfigIs("Ethernet5")->switchportModeIs(Bridging::SwitchportMode::routed);
   // The port joins the LAG and leaves again before the loop runs, so both membership changes are
   // handled without the absent input.
   lagMemberIs("Ethernet1", "Port-Channel1");
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet1"));
   subIntfDir->intfStatusIs(Plexa::IntfId("Ethernet1.8"));
   subIntfDir->intfStatusIs(Plexa::IntfId("Ethernet1.8"));
   phyDir->intfStatus("Ethernet1")->speedIs(Interface::EthSpeed::speed100Gbps);
   run();
   // Without a status there is nothing to compare. Reaching this point after the changes is the
   // result being tested.
   if (!status) return;
   std::set<std::string> intfs;
   status->intfStatusForEach(
       [&](Plexa::IntfId const& intf, auto const&) { intfs.insert(intf.stringValue()); });
   EXPECT_EQ(intfs, std::set<std::string>(c.written.begin(), c.written.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AbsentInputTest,
    testing::Values(
        AbsentCase{"NoConfiguration", [](ConfigSmInputs& in) { in.config = nullptr; }, {}},
        AbsentCase{"NoStatus", [](ConfigSmInputs& in) { in.status = nullptr; }, {}},
        AbsentCase{"NoNumberingMaps",
                   [](ConfigSmInputs& in) {
                      // With all three maps gone, the names below are still resolved. Ethernet2
                      // gets a status as a member of the configured Port-Channel1, while
                      // Port-Channel1 and Port-Channel1.5 get none under their own names.
                      // Ethernet5 and Ethernet1.8 come from changes made after the start.
                      in.lagNums = nullptr;
                      in.subIntfNums = nullptr;
                      in.intfToLagMap = nullptr;
                   },
                   {"Ethernet1", "Ethernet1.3", "Ethernet2", "Ethernet4", "Ethernet1.7",
                    "Ethernet5", "Ethernet1.8"}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ConfigSmStartUpTest, ConstructionThatThrowsLeavesNoSubscription) {
   phyDir->intfStatusIs("Ethernet1");
   {
      // The replay stops when it traces this step, after the rewrite and ECN handlers have run but
      // before the interface and policy steps. The inner scope restores the previous sink and
      // trace levels before the checks below.
      ThrowingSink sink("ConfigSm::initQosMaps");
      EXPECT_THROW(build(), std::runtime_error);
   }
   // The exception left make() before its result was assigned, which also shows that this step
   // runs during construction and not later in the loop.
   EXPECT_FALSE(sm);
   // No machine object exists to be torn down, so subscriptions already made must be undone while
   // the exception unwinds. The port's status is included because a nested machine may follow it.
   for (Kiv::Entity const* e : std::vector<Kiv::Entity const*>{
            config.ptr(), cliConfig.ptr(), hwConfig.ptr(), hwStatus.ptr(), phyDir.ptr(),
            phyDir->intfStatus("Ethernet1").ptr()})
      EXPECT_EQ(e->publisher().subscribers(), 0u) << e->name();
}

TEST_F(ConfigSmStartUpTest, TearDownLeavesEveryInputAndNestedMachine) {
   phyDir->intfStatusIs("Ethernet1");
   cliConfig->customQosBufferProfileIs("p1");
   // A scheduling group's sub-interface numbers, kept by the machine.
   config->intfConfigIs(Plexa::IntfId("Ethernet1"))->schedulerGroupConfigIs("g");
   config->intfConfigIs(Plexa::IntfId("Ethernet1.5"))->schedulerGroupNameIs("g");
   build();
   // Drops the test's pointer while the inputs live on, so their subscriber counts can still be
   // read.
   sm.reset();
   for (Kiv::Entity const* e : std::vector<Kiv::Entity const*>{
            config.ptr(), cliConfig.ptr(), hwConfig.ptr(), hwStatus.ptr(), phyDir.ptr(),
            phyDir->intfStatus("Ethernet1").ptr(), cliConfig->customQosBufferProfile("p1").ptr()})
      EXPECT_EQ(e->publisher().subscribers(), 0u) << e->name();
   // A change after tear-down reaches nobody, through an input or a nested
   // machine's entity.
   Publications written(*status);
   // One change through a direct input, then one each through a port's and a profile's entity,
   // which nested machines followed. A subscription left behind would be called here with its
   // machine already gone.
   config->configVersionUpdateTimeIs(5.0);
   phyDir->intfStatus("Ethernet1")->speedIs(Interface::EthSpeed::speed100Gbps);
   cliConfig->customQosBufferProfile("p1")->versionIs(3);
   // The start-up replay had copied the default time of 0, so 0.0 means that 5.0 never arrived.
   // The empty list of changes also rules out writes to other attributes, even of equal values.
   EXPECT_EQ(status->configVersionUpdateTime(), 0.0);
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
