/*
 * Turns a change of a followed PFC attribute into a call of the owning interface reactor's
 * handlePfcPortConfigChange(). The field id goes through Pfc::PortConfig's dispatcher to a hook
 * object built for that one call, whose hooks all do the same, as the configuration is chosen as a
 * whole.
 */
#include "Qos/Input/PfcPortConfigReactor.h"

#include "Qos/Input/HookSpelling.h"

namespace Qos::Agent {

namespace {

using IntfReactor = InputConfigSm::NestedSm_IntfConfig;

// The attributes of a PFC port configuration that are followed,
// X(attribute, Hook).
#define QOS_INPUT_PFC_PORT_FOLLOWED(X)       \
   X(enabled, Enabled)                       \
   X(priorities, Priorities)                 \
   X(watchdogEnabled, WatchdogEnabled)       \
   X(watchdogPortAction, WatchdogPortAction) \
   X(portTimerConfig, PortTimerConfig)

#define QOS_INPUT_PFC_SPELLING(attribute, Hook) static_assert(spellsHookOf(#attribute, #Hook));
QOS_INPUT_PFC_PORT_FOLLOWED(QOS_INPUT_PFC_SPELLING)
#undef QOS_INPUT_PFC_SPELLING

struct PfcPortHooks {
   IntfReactor& parent;
#define QOS_INPUT_PFC_HOOK(attribute, Hook) \
   void on##Hook() {                        \
      parent.handlePfcPortConfigChange();   \
   }
   QOS_INPUT_PFC_PORT_FOLLOWED(QOS_INPUT_PFC_HOOK)
#undef QOS_INPUT_PFC_HOOK
};

}  // namespace

void IntfReactor::KivPfcPortConfig::onAttribute(Pelko::FieldId attr, void const* key) {
   IntfReactor* const parent = owner();
   if (zombie() || !parent) return;
   // Opened before the dispatch so that it encloses whatever the hook does; entries left at
   // defaults are pruned when it ends.
   IntfConfigPruning::Run const run(parent->pruning());
   PfcPortHooks hooks{*parent};
   Pfc::PortConfig::kivDispatch(hooks, attr, key);
}

}  // namespace Qos::Agent
