#include "Qos/Agent/Root.h"

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Agent/RootCounterPoll.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/CounterPollSm.h"
#include "Qos/Counters/QosTobrinTableSm.h"
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/Pfc/PfcClearSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/QosLib/QosLibEntities.h"

namespace Qos::Agent {

#define QOS_ROOT_SAME(name, holder) &&in_.name == inputs.name

Pelko::Ptr<Root> Root::RootIs(Pelko::String const& name, Inputs const& inputs) {
   return Pelko::make<Root>(name, inputs);
}

Pelko::Ptr<Root> rootFactory(Pelko::String const& name, Root::Inputs const& inputs) {
   return Root::RootIs(name, inputs);
}

Root::Root(Pelko::String const& name, Inputs const& inputs)
    : name_(name), in_(inputs), counterPollAccess_(std::make_unique<RootCounterPoll>(*this)) {}

CounterPollAccess const* Root::counterPollAccess() const {
   return counterPollAccess_.get();
}

bool Root::madeWith(Pelko::String const& name, Inputs const& inputs) const {
   return name_ == name QOS_ROOT_ATTRIBUTES(QOS_ROOT_SAME, QOS_ROOT_NONE);
}
#undef QOS_ROOT_SAME

#define QOS_ROOT_DEFINE_SET(name, holder)     \
   void Root::name##Is(holder const& value) { \
      name##_ = value;                        \
   }
QOS_ROOT_ATTRIBUTES(QOS_ROOT_NONE, QOS_ROOT_DEFINE_SET)
#undef QOS_ROOT_DEFINE_SET

// Children go in declaration order; the entities then go with the members:
// those set after construction, the inputs, the name last.
Root::~Root() {
   notificationActiveFlagIs(false);
   coppCounterTobrinTables_.tearDown(__FILE__, __LINE__);
   tobrinTableSm_.tearDown(__FILE__, __LINE__);
   inputSelectorSm_.tearDown(__FILE__, __LINE__);
   cliInputToQosConfigSyncSm_.tearDown(__FILE__, __LINE__);
   qosAclConfigMergeSm_.tearDown(__FILE__, __LINE__);
   configSm_.tearDown(__FILE__, __LINE__);
   pfcClearSm_.tearDown(__FILE__, __LINE__);
   pfcStatusSm_.tearDown(__FILE__, __LINE__);
   qosMapStatusSm_.tearDown(__FILE__, __LINE__);
   counterPollSm_.tearDown(__FILE__, __LINE__);
   qosTimestampConfigSm_.tearDown(__FILE__, __LINE__);
}

namespace {

constexpr auto always = [](auto const&) { return true; };

}  // namespace

Pelko::Ptr<CoppCounterTobrinTables> Root::coppCounterTobrinTablesIs() {
   return coppCounterTobrinTables_.is(
       always, [] { return CoppCounterTobrinTables::CoppCounterTobrinTablesIs(); });
}

Pelko::Ptr<TobrinTableSm> Root::tobrinTableSmIs(
    Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   return tobrinTableSm_.is(
       [&](TobrinTableSm const& sm) { return sm.entityManager() == entityManager; },
       [&] {
          return TobrinTableSm::TobrinTableSmIs(in_.hwCoppCounterWriterConfigDir,
                                                coppCounterTobrinTablesIs(), entityManager);
       });
}

Pelko::Ptr<InputSelectorSm> Root::inputSelectorSmIs() {
   return inputSelectorSm_.is(always, [&] {
      return InputSelectorSm::InputSelectorSmIs(in_.inputDir, in_.config, in_.cliConfig,
                                                in_.hwConfig, in_.qosCounterConfig, in_.hwStatus,
                                                in_.servicePolicyScheduler);
   });
}

Pelko::Ptr<CliInputToQosConfigSyncSm> Root::cliInputToQosConfigSyncSmIs() {
   return cliInputToQosConfigSyncSm_.is(always, [&] {
      return CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(
          in_.cliConfig, in_.config, in_.hwStatus, in_.globalIntfConfig);
   });
}

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmIs() {
   return qosAclConfigMergeSm_.is(always, [&] {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(in_.inputAclConfigDir,
                                                        in_.inputCliAclConfig, in_.qosAclConfig);
   });
}

Pelko::Ptr<ConfigSm> Root::configSmIs(Root* root) {
   return configSm_.is(
       [&](ConfigSm const& sm) { return sm.inputs().root == root; },
       [&] {
          return ConfigSm::ConfigSmIs({.config = in_.config,
                                       .qosCliConfig = in_.cliConfig,
                                       .qosAclConfig = in_.qosAclConfig,
                                       .hwConfig = in_.hwConfig,
                                       .qosTmMapping = in_.qosTmMapping,
                                       .status = in_.status,
                                       .hwStatus = in_.hwStatus,
                                       .root = root,
                                       .sliceHwStatusDir = in_.sliceHwStatusDir,
                                       .aclSliceHwStatusDir = in_.aclSliceHwStatusDir,
                                       .lagInputConfig = in_.lagInputConfig,
                                       .lagStatusDir = in_.lagStatusDir,
                                       .intfToLagMap = intfToLagMap_,
                                       .bridgingConfig = in_.bridgingConfig,
                                       .aclConfig = in_.aclConfig,
                                       .taskScheduler = in_.servicePolicyScheduler,
                                       .lagPortToLagSubIntfNumMap = lagPortToLagSubIntfNumMap_,
                                       .intfToSubIntfNumMap = intfToSubIntfNumMap_,
                                       .ethPhyIntfStatusDir = in_.ethPhyIntfStatusDir,
                                       .qosCounterConfig = in_.qosCounterConfig,
                                       .subIntfStatusDir = subIntfStatusDir_,
                                       .aclHwStatus = in_.aclHwStatus,
                                       .counterPoll = counterPollAccess(),
                                       .shadow = in_.shadow});
       });
}

Pelko::Ptr<PfcClearSm> Root::pfcClearSmIs() {
   return pfcClearSm_.is(always,
                         [&] { return PfcClearSm::PfcClearSmIs(in_.cliConfig, in_.pfcConfig); });
}

Pelko::Ptr<PfcStatusSm> Root::pfcStatusSmIs() {
   return pfcStatusSm_.is(always, [&] {
      return PfcStatusSm::PfcStatusSmIs(Pelko::Ptr<Qos::Status const>(in_.status), in_.pfcConfig);
   });
}

Pelko::Ptr<QosMapStatusSm> Root::qosMapStatusSmIs(Zun::SmControl const& control) {
   return qosMapStatusSm_.is(
       [&](QosMapStatusSm& sm) {
          sm.zundelControlIs(control);
          return true;
       },
       [&] {
          return QosMapStatusSm::QosMapStatusSmIs(Pelko::Ptr<Qos::Status const>(in_.status),
                                                  cosToTcMapConfig_, dscpToTcMapConfig_,
                                                  expToTcMapConfig_, control);
       });
}

// With the CoPP counter-table holder the root holds by then (none when it
// was never made: the poller folds the slices alone).
Pelko::Ptr<CounterPollSm> Root::counterPollSmIs() {
   return counterPollSm_.is(always, [&] {
      return CounterPollSm::CounterPollSmIs(
          {.qosCounterConfig = in_.qosCounterConfig,
           .cliCounterConfig = in_.cliCounterConfig,
           .config = in_.config,
           .status = in_.status,
           .hwStatus = in_.hwStatus,
           .sliceHwStatusDir = in_.sliceHwStatusDir,
           .aclHwStatus = in_.aclHwStatus,
           .aclSliceHwStatusDir = in_.aclSliceHwStatusDir,
           .coppCounterTobrinTables = coppCounterTobrinTables_.get(),
           .shadow = in_.shadow,
           .qosAclConfig = in_.qosAclConfig,
           .intfPolicingHwStatusDir = in_.intfPolicingHwStatusDir});
   });
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmIs() {
   return qosTimestampConfigSm_.is(always, [&] {
      return QosTimestampConfigSm::QosTimestampConfigSmIs(
          in_.timestampConfig, Pelko::Ptr<Qos::Status const>(in_.status));
   });
}

Pelko::Ptr<CoppCounterTobrinTables> Root::coppCounterTobrinTablesDel() {
   return coppCounterTobrinTables_.del();
}

Pelko::Ptr<TobrinTableSm> Root::tobrinTableSmDel() {
   return tobrinTableSm_.del();
}

Pelko::Ptr<InputSelectorSm> Root::inputSelectorSmDel() {
   return inputSelectorSm_.del();
}

Pelko::Ptr<CliInputToQosConfigSyncSm> Root::cliInputToQosConfigSyncSmDel() {
   return cliInputToQosConfigSyncSm_.del();
}

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmDel() {
   return qosAclConfigMergeSm_.del();
}

Pelko::Ptr<ConfigSm> Root::configSmDel() {
   return configSm_.del();
}

Pelko::Ptr<PfcClearSm> Root::pfcClearSmDel() {
   return pfcClearSm_.del();
}

Pelko::Ptr<PfcStatusSm> Root::pfcStatusSmDel() {
   return pfcStatusSm_.del();
}

Pelko::Ptr<QosMapStatusSm> Root::qosMapStatusSmDel() {
   return qosMapStatusSm_.del();
}

Pelko::Ptr<CounterPollSm> Root::counterPollSmDel() {
   return counterPollSm_.del();
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmDel() {
   return qosTimestampConfigSm_.del();
}

}  // namespace Qos::Agent
