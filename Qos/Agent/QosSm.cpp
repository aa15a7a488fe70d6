#include "Qos/Agent/QosSm.h"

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

// Children go in declaration order; the entities then go with the members,
// in reverse declaration order, the name last.
Root::~Root() {
   notificationActiveFlagIs(false);
   qosAclConfigMergeSm_.tearDown(__FILE__, __LINE__);
   configSm_.tearDown(__FILE__, __LINE__);
   qosTimestampConfigSm_.tearDown(__FILE__, __LINE__);
}

namespace {

constexpr auto always = [](auto const&) { return true; };

}  // namespace

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmIs() {
   return qosAclConfigMergeSm_.is(always, [&] {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(inputAclConfigDir_, inputCliAclConfig_,
                                                        qosAclConfig_);
   });
}

Pelko::Ptr<ConfigSm> Root::configSmIs(Root* root) {
   return configSm_.is(
       [&](ConfigSm const& sm) { return sm.inputs().root == root; },
       [&] {
          return ConfigSm::ConfigSmIs({.config = config_,
                                       .qosCliConfig = cliConfig_,
                                       .qosAclConfig = qosAclConfig_,
                                       .hwConfig = hwConfig_,
                                       .qosTmMapping = qosTmMapping_,
                                       .status = status_,
                                       .hwStatus = hwStatus_,
                                       .root = root,
                                       .sliceHwStatusDir = sliceHwStatusDir_,
                                       .aclSliceHwStatusDir = aclSliceHwStatusDir_,
                                       .lagInputConfig = lagInputConfig_,
                                       .lagStatusDir = lagStatusDir_,
                                       .intfToLagMap = intfToLagMap_,
                                       .bridgingConfig = bridgingConfig_,
                                       .aclConfig = aclConfig_,
                                       .taskScheduler = servicePolicyScheduler_,
                                       .lagPortToLagSubIntfNumMap = lagPortToLagSubIntfNumMap_,
                                       .intfToSubIntfNumMap = intfToSubIntfNumMap_,
                                       .ethPhyIntfStatusDir = ethPhyIntfStatusDir_,
                                       .qosCounterConfig = qosCounterConfig_,
                                       .subIntfStatusDir = subIntfStatusDir_});
       });
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmIs() {
   return qosTimestampConfigSm_.is(always, [&] {
      return QosTimestampConfigSm::QosTimestampConfigSmIs(timestampConfig_,
                                                          Pelko::Ptr<Qos::Status const>(status_));
   });
}

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmDel() {
   return qosAclConfigMergeSm_.del();
}

Pelko::Ptr<ConfigSm> Root::configSmDel() {
   return configSm_.del();
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmDel() {
   return qosTimestampConfigSm_.del();
}

}  // namespace Qos::Agent
