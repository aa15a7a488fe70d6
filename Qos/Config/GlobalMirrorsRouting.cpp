// The changes of the resolved configuration that the global mirrors copy.
#include "Qos/Config/GlobalMirrors.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

bool GlobalMirrors::onConfig(Pelko::FieldId attr, void const* key) {
   using A = Qos::Config::Attr;
   switch (attr) {
#define QOS_CONFIG_SM_ROUTE_SLOT(handler, attribute, Index) \
   case A::attribute:                                       \
      handler(keyOf<Index>(key));                           \
      return true;
      QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_ROUTE_SLOT)
      QOS_CONFIG_SM_ROUTE_SLOT(handleDeiToDpMap, deiToDpMap, Qos::Dei)
      QOS_CONFIG_SM_ROUTE_SLOT(handleTcToPriorityGroupMap, tcToPriorityGroupMap, Qos::TrafficClass)
      QOS_CONFIG_SM_ROUTE_SLOT(handleHwMonitoredPri, hwMonitoredPri, Pelko::U8)
      QOS_CONFIG_SM_ROUTE_SLOT(handleGlobalTxQueueToSchedulerProfile,
                               globalTxQueueToSchedulerProfile, Qos::TxQueueId)
#undef QOS_CONFIG_SM_ROUTE_SLOT
#define QOS_CONFIG_SM_ROUTE_GLOBAL(handler, attribute, ...) \
   case A::attribute:                                       \
      handler();                                            \
      return true;
      QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_ROUTE_GLOBAL)
      QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_ROUTE_GLOBAL)
      QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_ROUTE_GLOBAL)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handlePfcWatchdogOverrideAction, overrideAction)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleReservedControlPg, reservedControlPg)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleGlobalEcnConfig, globalEcnConfig)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleEcnAllowNonEct, ecnAllowNonEct)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleEcnAllowNonEctWithDropPrecedence,
                                 ecnAllowNonEctWithDropPrecedence)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleWredAllowEct, wredAllowEct)
      QOS_CONFIG_SM_ROUTE_GLOBAL(handleConfigVersionUpdateTime, configVersionUpdateTime)
#undef QOS_CONFIG_SM_ROUTE_GLOBAL
      case A::tosPreserveIpv4OverGueEnabled:
      case A::tosPreserveIpv6OverGueEnabled:
         handleTosPreserveIpOverGueEnabled();
         return true;
      default:
         return false;
   }
}

}  // namespace Qos::Agent
