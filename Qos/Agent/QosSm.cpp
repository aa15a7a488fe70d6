#include "Qos/Agent/QosSm.h"

#include "Qos/Agent/QosAclConfigMergeSm.h"
#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/Input/QosInputSelectorSm.h"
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

#define QOS_ROOT_INIT(name, holder) , name##_(name)
#define QOS_ROOT_SAME(name, holder) &&name##_ == name

Pelko::Ptr<Root> Root::RootIs(Pelko::String const& name QOS_ROOT_ATTRIBUTES(QOS_ROOT_PARAM,
                                                                            QOS_ROOT_NONE)) {
   return Pelko::make<Root>(name QOS_ROOT_ATTRIBUTES(QOS_ROOT_ARG, QOS_ROOT_NONE));
}

Pelko::Ptr<Root> rootFactory(Pelko::String const& name QOS_ROOT_ATTRIBUTES(QOS_ROOT_PARAM,
                                                                           QOS_ROOT_NONE)) {
   return Root::RootIs(name QOS_ROOT_ATTRIBUTES(QOS_ROOT_ARG, QOS_ROOT_NONE));
}

Root::Root(Pelko::String const& name QOS_ROOT_ATTRIBUTES(QOS_ROOT_PARAM, QOS_ROOT_NONE))
    : name_(name) QOS_ROOT_ATTRIBUTES(QOS_ROOT_INIT, QOS_ROOT_NONE) {}

bool Root::madeWith(Pelko::String const& name QOS_ROOT_ATTRIBUTES(QOS_ROOT_PARAM,
                                                                  QOS_ROOT_NONE)) const {
   return name_ == name QOS_ROOT_ATTRIBUTES(QOS_ROOT_SAME, QOS_ROOT_NONE);
}

#define QOS_ROOT_DEFINE_SET(name, holder)     \
   void Root::name##Is(holder const& value) { \
      name##_ = value;                        \
   }
QOS_ROOT_ATTRIBUTES(QOS_ROOT_NONE, QOS_ROOT_DEFINE_SET)
#undef QOS_ROOT_DEFINE_SET

// Children go in declaration order; the entities then go with the members,
// in reverse declaration order, the name last.
Root::~Root() {
   notificationActiveFlagIs(false);
   inputSelectorSm_.tearDown(__FILE__, __LINE__);
   cliInputToQosConfigSyncSm_.tearDown(__FILE__, __LINE__);
   qosAclConfigMergeSm_.tearDown(__FILE__, __LINE__);
   configSm_.tearDown(__FILE__, __LINE__);
   pfcClearSm_.tearDown(__FILE__, __LINE__);
   pfcStatusSm_.tearDown(__FILE__, __LINE__);
   qosMapStatusSm_.tearDown(__FILE__, __LINE__);
   qosTimestampConfigSm_.tearDown(__FILE__, __LINE__);
}

namespace {

constexpr auto always = [](auto const&) { return true; };

}  // namespace

Pelko::Ptr<InputSelectorSm> Root::inputSelectorSmIs() {
   return inputSelectorSm_.is(always, [&] {
      return InputSelectorSm::InputSelectorSmIs(inputDir_, config_, cliConfig_, hwConfig_,
                                                qosCounterConfig_, hwStatus_,
                                                servicePolicyScheduler_);
   });
}

Pelko::Ptr<CliInputToQosConfigSyncSm> Root::cliInputToQosConfigSyncSmIs() {
   return cliInputToQosConfigSyncSm_.is(always, [&] {
      return CliInputToQosConfigSyncSm::CliInputToQosConfigSyncSmIs(cliConfig_, config_, hwStatus_,
                                                                    globalIntfConfig_);
   });
}

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmIs() {
   return qosAclConfigMergeSm_.is(always, [&] {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(inputAclConfigDir_, inputCliAclConfig_,
                                                        qosAclConfig_);
   });
}

Pelko::Ptr<ConfigSm> Root::configSmIs(Root* root) {
   return configSm_.is([&](ConfigSm const& sm) { return sm.root() == root; },
                       [&] {
                          return ConfigSm::ConfigSmIs(
                              config_, cliConfig_, qosAclConfig_, hwConfig_, qosTmMapping_, status_,
                              hwStatus_, root, sliceHwStatusDir_, aclSliceHwStatusDir_,
                              lagInputConfig_, lagStatusDir_, intfToLagMap_, bridgingConfig_,
                              aclConfig_, servicePolicyScheduler_, lagPortToLagSubIntfNumMap_,
                              intfToSubIntfNumMap_, ethPhyIntfStatusDir_, qosCounterConfig_,
                              subIntfStatusDir_);
                       });
}

Pelko::Ptr<PfcClearSm> Root::pfcClearSmIs() {
   return pfcClearSm_.is(always, [&] { return PfcClearSm::PfcClearSmIs(cliConfig_, pfcConfig_); });
}

Pelko::Ptr<PfcStatusSm> Root::pfcStatusSmIs() {
   return pfcStatusSm_.is(always, [&] {
      return PfcStatusSm::PfcStatusSmIs(Pelko::Ptr<Qos::Status const>(status_), pfcConfig_);
   });
}

Pelko::Ptr<QosMapStatusSm> Root::qosMapStatusSmIs(Zun::SmControl const& control) {
   return qosMapStatusSm_.is(
       [&](QosMapStatusSm& sm) {
          sm.zundelControlIs(control);
          return true;
       },
       [&] {
          return QosMapStatusSm::QosMapStatusSmIs(Pelko::Ptr<Qos::Status const>(status_),
                                                  cosToTcMapConfig_, dscpToTcMapConfig_,
                                                  expToTcMapConfig_, control);
       });
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmIs() {
   return qosTimestampConfigSm_.is(always, [&] {
      return QosTimestampConfigSm::QosTimestampConfigSmIs(timestampConfig_,
                                                          Pelko::Ptr<Qos::Status const>(status_));
   });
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

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmDel() {
   return qosTimestampConfigSm_.del();
}

}  // namespace Qos::Agent
