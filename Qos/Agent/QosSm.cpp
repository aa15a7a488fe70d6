/*
 * Implements the root, which keeps the input entities it was given and owns the state machines
 * that work on them. A machine is made on request from those inputs, plus entities set on the root
 * later, and stays in its slot until it is removed or the root goes. The caller therefore has to
 * set the later entities before it asks for the machine that uses them. The root can also tell
 * whether it was made with a given name and inputs, which lets its owner reuse it.
 */
#include "Qos/Agent/QosSm.h"

namespace Qos::Agent {

#define QOS_ROOT_SAME(name, holder) &&in_.name == inputs.name

Pelko::Ptr<Root> Root::RootIs(Pelko::String const& name, Inputs const& inputs) {
   return Pelko::make<Root>(name, inputs);
}

Pelko::Ptr<Root> rootFactory(Pelko::String const& name, Root::Inputs const& inputs) {
   return Root::RootIs(name, inputs);
}

Root::Root(Pelko::String const& name, Inputs const& inputs) : name_(name), in_(inputs) {}

bool Root::madeWith(Pelko::String const& name, Inputs const& inputs) const {
   return name_ == name QOS_ROOT_ATTRIBUTES(QOS_ROOT_SAME, QOS_ROOT_NONE);
}
#undef QOS_ROOT_SAME

// Children go in declaration order; the entities then go with the members:
// those set after construction, the inputs, the name last.
Root::~Root() {
   notificationActiveFlagIs(false);
   // The merge machine has the QoS ACL configuration as its output and the configuration state
   // machine has it as an input, so the producer stops before the consumer.
   qosAclConfigMergeSm_.tearDown(__FILE__, __LINE__);
   configSm_.tearDown(__FILE__, __LINE__);
   qosTimestampConfigSm_.tearDown(__FILE__, __LINE__);
}

namespace {

// Reuse test for machines whose arguments all come from the root itself: whatever the slot holds
// is kept, and only a removal leads to a new one.
constexpr auto always = [](auto const&) { return true; };

}  // namespace

Pelko::Ptr<QosAclConfigMergeSm> Root::qosAclConfigMergeSmIs() {
   return qosAclConfigMergeSm_.is(always, [&] {
      return QosAclConfigMergeSm::QosAclConfigMergeSmIs(in_.inputAclConfigDir,
                                                        in_.inputCliAclConfig, in_.qosAclConfig);
   });
}

Pelko::Ptr<ConfigSm> Root::configSmIs(Root* root) {
   // Only the root pointer decides on reuse. The interface and LAG maps and the sub-interface
   // directory are taken as they are when the machine is built; setting them on the root
   // afterwards neither rebuilds it nor changes what it was given here.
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
                                       .subIntfStatusDir = subIntfStatusDir_});
       });
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmIs() {
   return qosTimestampConfigSm_.is(always, [&] {
      // The status is passed as a pointer to const, so this machine can read it but not write it
      // through that pointer.
      return QosTimestampConfigSm::QosTimestampConfigSmIs(
          in_.timestampConfig, Pelko::Ptr<Qos::Status const>(in_.status));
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
