// The root's own part: its entities, the clean-up and the tear-down of its
// machines, which it names by declaration alone; each machine's factory and
// remover are in a unit of their own (Root<Machine>.cpp).
#include "Qos/Agent/Root.h"

#include "Qos/Agent/QosTimestampConfigSm.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"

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
   policyMapCounters_.is(nullptr);
   counterPollSm_.tearDown(__FILE__, __LINE__);
   qosTimestampConfigSm_.tearDown(__FILE__, __LINE__);
}

// The shared-memory table machine goes first; the command-line sync and the
// input selector before the configuration state machine, PFC status after
// it.
void Root::doCleanup() {
   tobrinTableSm_.drop();
   cliInputToQosConfigSyncSm_.drop();
   inputSelectorSm_.drop();
   configSm_.drop();
   pfcStatusSm_.drop();
   if (auto const& timestamp = qosTimestampConfigSm()) timestamp->handleDeleted();
}

Pelko::Ptr<QosTimestampConfigSm> const& Root::qosTimestampConfigSmIs() {
   qosTimestampConfigSm_.is(keepAny, [&] {
      return QosTimestampConfigSm::QosTimestampConfigSmIs(
          in_.timestampConfig, Pelko::Ptr<Qos::Status const>(in_.status));
   });
   return qosTimestampConfigSm_.get();
}

Pelko::Ptr<QosTimestampConfigSm> Root::qosTimestampConfigSmDel() {
   return qosTimestampConfigSm_.del();
}

}  // namespace Qos::Agent
