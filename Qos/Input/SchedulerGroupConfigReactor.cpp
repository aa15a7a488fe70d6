/*
 * Turns a change on one scheduler group into a new merge for its interface: onAttribute passes the
 * change to the entity's kivDispatch, and the hooks for the followed attributes call merge.
 */
#include "Qos/Input/SchedulerGroupConfigReactor.h"

namespace Qos::Agent {

using SchedulerGroupReactor = InputConfigSm::NestedSm_IntfConfig::NestedSm_SchedulerGroupConfig;

void SchedulerGroupReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   if (zombie()) return;
   IntfConfigPruning::Run const run(owner() ? owner()->pruning() : nullptr);
   Qos::SchedulerGroupConfig::kivDispatch(*this, attr, key);
}

void SchedulerGroupReactor::merge() {
   NestedSm_IntfConfig* const parent = owner();
   // A reactor cut off from its interface reactor or machine merges nothing.
   InputConfigSm* const sm = parent ? parent->owner() : nullptr;
   if (sm) sm->doFindBestIntfSchedulerGroupConfig(parent->intfId());
}

}  // namespace Qos::Agent
