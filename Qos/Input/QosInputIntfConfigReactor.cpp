// The reactor of one interface entry of an input: each attribute a
// selection follows reaches the per-input machine's forwarder of that
// selection with the entry's interface.
#include "Qos/Input/QosInputConfigSm.h"
#include "Qos/Input/QosInputIntfChildren.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

InputConfigSm::NestedSm_IntfConfig::NestedSm_IntfConfig(
    Pelko::Ptr<Qos::IntfConfig const> const& intfConfig, InputConfigSm* parent)
    : NestedSm(intfConfig, parent) {
   if (followed()) replay();
   childrenFollow();
}

Plexa::IntfId InputConfigSm::NestedSm_IntfConfig::intfId() const {
   auto const cfg = followed();
   return cfg ? cfg->intfId() : Plexa::IntfId();
}

void InputConfigSm::NestedSm_IntfConfig::replay() {
   if (InputConfigSm* const parent = owner(); parent && !zombie()) parent->selectAll(intfId());
}

void InputConfigSm::NestedSm_IntfConfig::onNotifier() {
   if (!followed()) return;
   Pelko::AnchorPtr<NestedSm_IntfConfig> const anchor(references() ? this : nullptr);
   replay();
   childrenFollow();
}

// Whether the entry has a PFC port configuration decides whether its
// fabricPfcDlb counts, so the PFC child's coming and going chooses that
// value again.
void InputConfigSm::NestedSm_IntfConfig::onAttribute(Pelko::FieldId attr, void const* key) {
   IntfConfigPruning::Run const run(owner() ? owner()->pruning() : nullptr);
   switch (attr) {
#define QOS_INPUT_HOOK_CASE(attribute, routine, trace, level) \
   case Qos::IntfConfig::Attr::attribute:                     \
      if (!zombie()) kiv_handleIntfConfig_##attribute();      \
      break;
      QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_HOOK_CASE)
#undef QOS_INPUT_HOOK_CASE
      case Qos::IntfConfig::Attr::pfcPortConfig:
         handlePfcPortConfig();
         if (!zombie()) kiv_handleIntfConfig_fabricPfcDlb();
         break;
      case Qos::IntfConfig::Attr::txQueueConfig:
         handleTxQueueConfig(keyOf<Qos::TxQueue>(key));
         break;
      case Qos::IntfConfig::Attr::schedulerGroupConfig:
         handleSchedulerGroupConfig(keyOf<std::string>(key));
         break;
      default:
         break;
   }
}

void InputConfigSm::NestedSm_IntfConfig::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   if (notifier()) hasNotificationActiveIs(!zombie);
   if (InputConfigSm* const parent = owner()) parent->doPrepareToDie(intfId());
   if (Pelko::Ptr<KivPfcPortConfig> const pfc = pfcPortConfig_) pfc->kivDoZombieReactors(zombie);
   txQueueConfig_.zombieIs(zombie);
   schedulerGroupConfig_.zombieIs(zombie);
   zombieFlagIs(zombie);
}

#define QOS_INPUT_HOOK_DEFINE(attribute, routine, trace, level)                  \
   void InputConfigSm::NestedSm_IntfConfig::kiv_handleIntfConfig_##attribute() { \
      if (InputConfigSm* const parent = owner()) parent->routine(intfId());      \
   }
QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_HOOK_DEFINE)
#undef QOS_INPUT_HOOK_DEFINE

}  // namespace Qos::Agent
