// The changes of the resolved configuration that the global mirrors copy:
// each hook calls its copy rule.
#include "Qos/Config/GlobalMirrors.h"

namespace Qos::Agent {

#define QOS_CONFIG_SM_DEFINE_HOOK(handler, attribute, Attribute, ...) \
   void GlobalMirrors::ConfigHooks::on##Attribute() {                 \
      globals.handler();                                              \
   }
QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_DEFINE_HOOK)
QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_DEFINE_HOOK)
QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_DEFINE_HOOK)
QOS_CONFIG_SM_OTHER_SETTINGS(QOS_CONFIG_SM_DEFINE_HOOK)
#undef QOS_CONFIG_SM_DEFINE_HOOK

#define QOS_CONFIG_SM_DEFINE_KEYED_HOOK(handler, attribute, Attribute, Index) \
   void GlobalMirrors::ConfigHooks::on##Attribute(Index index) {              \
      globals.handler(index);                                                 \
   }
QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_DEFINE_KEYED_HOOK)
QOS_CONFIG_SM_KEYED_SETTINGS(QOS_CONFIG_SM_DEFINE_KEYED_HOOK)
#undef QOS_CONFIG_SM_DEFINE_KEYED_HOOK

}  // namespace Qos::Agent
