#pragma once
// The global settings mirrored from the resolved configuration into the
// status: the global maps slot by slot, the rewrite switches, the PFC and
// watchdog globals and clear requests, the ECN and WRED globals, the request
// times handed back, and the traffic-class to priority-group map with the
// reserved control group. Each copy rule is one row of a table below.
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigTrace.h"

// The global maps copied slot by slot, X(handler, attribute, Attribute,
// index type), in the order of the start-up pass; the DEI map follows them.
#define QOS_CONFIG_SM_SLOT_MAPS(X)                                            \
   X(handleCosToTcMap, cosToTcMap, CosToTcMap, Qos::Cos)                      \
   X(handleGlobalCosToDpMap, globalCosToDpMap, GlobalCosToDpMap, Qos::Cos)    \
   X(handleDscpToTcMap, dscpToTcMap, DscpToTcMap, Qos::Dscp)                  \
   X(handleDscpToDpMap, dscpToDpMap, DscpToDpMap, Qos::Dscp)                  \
   X(handleExpToTcMap, expToTcMap, ExpToTcMap, Qos::Exp)                      \
   X(handleTcToCosMap, tcToCosMap, TcToCosMap, Qos::TrafficClass)             \
   X(handleTcToDscpMap, tcToDscpMap, TcToDscpMap, Qos::TrafficClass)          \
   X(handleTcToExpMap, tcToExpMap, TcToExpMap, Qos::TrafficClass)             \
   X(handleTcToTxQueueMap, tcToTxQueueMap, TcToTxQueueMap, Qos::TrafficClass) \
   X(handleTcToMcTxQueueMap, tcToMcTxQueueMap, TcToMcTxQueueMap, Qos::TrafficClass)

// The other keyed settings, X(handler, attribute, Attribute, key type).
#define QOS_CONFIG_SM_KEYED_SETTINGS(X)                                                         \
   X(handleDeiToDpMap, deiToDpMap, DeiToDpMap, Qos::Dei)                                        \
   X(handleTcToPriorityGroupMap, tcToPriorityGroupMap, TcToPriorityGroupMap, Qos::TrafficClass) \
   X(handleHwMonitoredPri, hwMonitoredPri, HwMonitoredPri, Pelko::U8)                           \
   X(handleGlobalTxQueueToSchedulerProfile, globalTxQueueToSchedulerProfile,                    \
     GlobalTxQueueToSchedulerProfile, Qos::TxQueueId)

// Global settings copied unchanged into the status attribute of the same
// name, X(handler, attribute, Attribute, trace level, trace detail). The PFC
// and watchdog rows are in the order of the start-up replay.
// clang-format off
#define QOS_CONFIG_SM_REWRITE_SWITCHES(X)                                                   \
   X(handleDscpRewriteEnabled, dscpRewriteEnabled, DscpRewriteEnabled, 8, " {}")            \
   X(handleExpRewriteEnabled, expRewriteEnabled, ExpRewriteEnabled, 8,                      \
     " ExpRewriteEnabled : {}")                                                             \
   X(handleDscpRewritePerBridgedInterfaceEnabled, dscpRewritePerBridgedInterfaceEnabled,    \
     DscpRewritePerBridgedInterfaceEnabled, 8, " DscpRewritePerBridgedInterfaceEnabled : {}")
#define QOS_CONFIG_SM_PFC_GLOBALS(X)                                                   \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust, PfcTaggedUseTrust, 6, "")             \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored, RxPfcPrioritiesHonored, 6, "") \
   X(handlePfcWatchdogTimeout, watchdogTimeout, WatchdogTimeout, 6, " ( {} ) ")        \
   X(handlePfcWatchdogAction, watchdogAction, WatchdogAction, 6, " ( {} ) ")           \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction,                \
     WatchdogNonDisruptiveAction, 6, " ( {} ) ")                                       \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg, WatchdogRecoveryCfg, 6, " ( {} ) ") \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval, WatchdogPollingInterval, 6, \
     " ( {} ) ")                                                                       \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities,        \
     WatchdogNonDisruptivePriorities, 6, "")                                           \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour,      \
     ForcedNonDisruptiveBehaviour, 6, " forcedNonDisruptiveBehaviourIs {}")
// clang-format on
// Counter-clear requests, X(handler, attribute, Attribute): the status gets
// the time each request is handled, never the configured time.
#define QOS_CONFIG_SM_PFC_CLEARS(X)                                                         \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters, ClearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters, ClearWatchdogCounters)             \
   X(handleClearHistoryCounters, clearHistoryCounters, ClearHistoryCounters)

// Settings with a handler of their own, X(handler, attribute, Attribute).
#define QOS_CONFIG_SM_OTHER_SETTINGS(X)                                               \
   X(handlePfcWatchdogOverrideAction, overrideAction, OverrideAction)                 \
   X(handleReservedControlPg, reservedControlPg, ReservedControlPg)                   \
   X(handleGlobalEcnConfig, globalEcnConfig, GlobalEcnConfig)                         \
   X(handleEcnAllowNonEct, ecnAllowNonEct, EcnAllowNonEct)                            \
   X(handleEcnAllowNonEctWithDropPrecedence, ecnAllowNonEctWithDropPrecedence,        \
     EcnAllowNonEctWithDropPrecedence)                                                \
   X(handleWredAllowEct, wredAllowEct, WredAllowEct)                                  \
   X(handleConfigVersionUpdateTime, configVersionUpdateTime, ConfigVersionUpdateTime) \
   X(handleTosPreserveIpOverGueEnabled, tosPreserveIpv4OverGueEnabled,                \
     TosPreserveIpv4OverGueEnabled)                                                   \
   X(handleTosPreserveIpOverGueEnabled, tosPreserveIpv6OverGueEnabled,                \
     TosPreserveIpv6OverGueEnabled)

namespace Qos::Agent {

class GlobalMirrors {
public:
   explicit GlobalMirrors(ConfigInputs const& in) : in_(in) {}

   // The resolved configuration's hooks of the mirrored settings, each
   // calling its copy rule (GlobalMirrorsRouting.cpp).
   struct ConfigHooks {
      GlobalMirrors& globals;
#define QOS_CONFIG_SM_DECLARE_HOOK(handler, attribute, Attribute, ...) void on##Attribute();
      QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_DECLARE_HOOK)
      QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_DECLARE_HOOK)
      QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_DECLARE_HOOK)
      QOS_CONFIG_SM_OTHER_SETTINGS(QOS_CONFIG_SM_DECLARE_HOOK)
#undef QOS_CONFIG_SM_DECLARE_HOOK
#define QOS_CONFIG_SM_DECLARE_KEYED_HOOK(handler, attribute, Attribute, Index) \
   void on##Attribute(Index index);
      QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_DECLARE_KEYED_HOOK)
      QOS_CONFIG_SM_KEYED_SETTINGS(QOS_CONFIG_SM_DECLARE_KEYED_HOOK)
#undef QOS_CONFIG_SM_DECLARE_KEYED_HOOK
   };

   // Global QoS maps: one slot each, or every slot at start-up.
#define QOS_CONFIG_SM_DECLARE_SLOT(handler, attribute, Attribute, Index) void handler(Index index);
   QOS_CONFIG_SM_SLOT_MAPS(QOS_CONFIG_SM_DECLARE_SLOT)
#undef QOS_CONFIG_SM_DECLARE_SLOT
   void handleDeiToDpMap(Qos::Dei dei);
   void handleDeiToDpMap();
   void initQosMaps();

   // Request times handed back through the status.
   void handleConfigVersionUpdateTime();
   void handleClearHwStatusErrorRequestTime();
   // The adaptive tx-queue shape-rate flag: copied at start-up only, so a
   // later change waits for the agent's next start.
   void handleTxQueueShapeRateAdaptive();

   // Rewrite switches, PFC and watchdog globals.
#define QOS_CONFIG_SM_DECLARE_GLOBAL(handler, ...) void handler();
   QOS_CONFIG_SM_REWRITE_SWITCHES(QOS_CONFIG_SM_DECLARE_GLOBAL)
   QOS_CONFIG_SM_PFC_GLOBALS(QOS_CONFIG_SM_DECLARE_GLOBAL)
   QOS_CONFIG_SM_PFC_CLEARS(QOS_CONFIG_SM_DECLARE_GLOBAL)
#undef QOS_CONFIG_SM_DECLARE_GLOBAL
   // Both TOS-preserve switches, IPv4 first, whichever of them changed.
   void handleTosPreserveIpOverGueEnabled();
   // Replayed after the monitored priorities, unlike the table's rows.
   void handlePfcWatchdogOverrideAction();
   // One monitored priority: the configured value, false once the
   // configuration no longer holds it (the status entry stays).
   void handleHwMonitoredPri(Pelko::U8 pri);
   // The start-up replay of the rewrite switches after the CoS one, and of
   // the PFC and watchdog globals; the clear requests are not replayed.
   void initRewriteSwitches();
   void initPfcGlobals();

   // The global ECN thresholds and the three ECN and WRED flags, copied
   // into the status as they stand.
   void handleGlobalEcnConfig();
   void handleEcnAllowNonEct();
   void handleEcnAllowNonEctWithDropPrecedence();
   void handleWredAllowEct();

   // One slot of the traffic-class to priority-group map, with a mapping to
   // the reserved control group replaced by the hardware's default; the
   // reservation recomputed and every slot written again.
   void handleTcToPriorityGroupMap(Qos::TrafficClass tc);
   void handleReservedControlPg();

   // The global tx-queue to scheduler-profile table, copied only on
   // hardware that takes it: one entry, or every entry at start-up.
   void handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId txq);
   void initializeTxQueueToSchedulerProfile();

private:
   static Trace::Facility& tracer() {
      return configTracer();
   }

   ConfigInputs const& in_;
};

}  // namespace Qos::Agent
