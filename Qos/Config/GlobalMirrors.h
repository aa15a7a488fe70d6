#pragma once
// The global settings mirrored from the resolved configuration into the
// status: the global maps slot by slot, the rewrite switches, the PFC and
// watchdog globals and clear requests, the ECN and WRED globals, the request
// times handed back, and the traffic-class to priority-group map with the
// reserved control group. Each copy rule is one row of a table below.
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigTrace.h"
#include "platform/Pelko/Publisher.h"

// The global maps copied slot by slot, X(handler, attribute, index type),
// in the order of the start-up pass; the DEI map follows them.
#define QOS_CONFIG_SM_SLOT_MAPS(X)                            \
   X(handleCosToTcMap, cosToTcMap, Qos::Cos)                  \
   X(handleGlobalCosToDpMap, globalCosToDpMap, Qos::Cos)      \
   X(handleDscpToTcMap, dscpToTcMap, Qos::Dscp)               \
   X(handleDscpToDpMap, dscpToDpMap, Qos::Dscp)               \
   X(handleExpToTcMap, expToTcMap, Qos::Exp)                  \
   X(handleTcToCosMap, tcToCosMap, Qos::TrafficClass)         \
   X(handleTcToDscpMap, tcToDscpMap, Qos::TrafficClass)       \
   X(handleTcToExpMap, tcToExpMap, Qos::TrafficClass)         \
   X(handleTcToTxQueueMap, tcToTxQueueMap, Qos::TrafficClass) \
   X(handleTcToMcTxQueueMap, tcToMcTxQueueMap, Qos::TrafficClass)

// Global settings copied unchanged into the status attribute of the same
// name, X(handler, attribute, trace level, trace detail). The PFC and
// watchdog rows are in the order of the start-up replay.
// clang-format off
#define QOS_CONFIG_SM_REWRITE_SWITCHES(X)                                                   \
   X(handleDscpRewriteEnabled, dscpRewriteEnabled, 8, " {}")                                \
   X(handleExpRewriteEnabled, expRewriteEnabled, 8, " ExpRewriteEnabled : {}")              \
   X(handleDscpRewritePerBridgedInterfaceEnabled, dscpRewritePerBridgedInterfaceEnabled, 8, \
     " DscpRewritePerBridgedInterfaceEnabled : {}")
#define QOS_CONFIG_SM_PFC_GLOBALS(X)                                                   \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust, 6, "")                                \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored, 6, "")                      \
   X(handlePfcWatchdogTimeout, watchdogTimeout, 6, " ( {} ) ")                         \
   X(handlePfcWatchdogAction, watchdogAction, 6, " ( {} ) ")                           \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction, 6, " ( {} ) ") \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg, 6, " ( {} ) ")                 \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval, 6, " ( {} ) ")         \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities, 6, "") \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour, 6,   \
     " forcedNonDisruptiveBehaviourIs {}")
// clang-format on
// Counter-clear requests, X(handler, attribute): the status gets the time
// each request is handled, never the configured time.
#define QOS_CONFIG_SM_PFC_CLEARS(X)                              \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters)         \
   X(handleClearHistoryCounters, clearHistoryCounters)

namespace Qos::Agent {

class GlobalMirrors {
public:
   explicit GlobalMirrors(ConfigInputs const& in) : in_(in) {}

   // Routes a change of the resolved configuration to its copy rule; false
   // when attr is none of the mirrored ones.
   bool onConfig(Pelko::FieldId attr, void const* key);

   // Global QoS maps: one slot each, or every slot at start-up.
#define QOS_CONFIG_SM_DECLARE_SLOT(handler, attribute, Index) void handler(Index index);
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
