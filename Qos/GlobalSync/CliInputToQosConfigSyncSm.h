#pragma once
// Copies the global part of the command-line QoS input into the resolved
// configuration: the global settings and clear requests, the per-index
// global maps, the global tx-queue scheduler profiles and the E2ECC flag,
// and derives the counter load interval from the global interface
// configuration, and mirrors the named maps and profiles. Absent inputs are
// tolerated: what needs one is skipped.
#include "Qos/GlobalSync/CliNamedMapMirror.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

// Settings copied as they are, X(handler, attribute, Attribute); their
// trace line names the handler alone.
#define QOS_CLI_SYNC_PLAIN_SETTINGS(X)                                                            \
   X(handlePfcGlobalEnabled, pfcGlobalEnabled, PfcGlobalEnabled)                                  \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust, PfcTaggedUseTrust)                               \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored, RxPfcPrioritiesHonored)                \
   X(handleHwConfigVerificationEnabled, hwConfigVerificationEnabled, HwConfigVerificationEnabled) \
   X(handleEcnDelayThreshold, ecnDelayThreshold, EcnDelayThreshold)                               \
   X(handleEcnAllowNonEct, ecnAllowNonEct, EcnAllowNonEct)                                        \
   X(handleWredAllowEct, wredAllowEct, WredAllowEct)                                              \
   X(handleEcnAllowNonEctWithDropPrecedence, ecnAllowNonEctWithDropPrecedence,                    \
     EcnAllowNonEctWithDropPrecedence)

#define QOS_CLI_SYNC_WATCHDOG_SETTINGS(X)                                                \
   X(handlePfcWatchdogTimeout, watchdogTimeout, WatchdogTimeout)                         \
   X(handlePfcWatchdogAction, watchdogAction, WatchdogAction)                            \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction,                  \
     WatchdogNonDisruptiveAction)                                                        \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg, WatchdogRecoveryCfg)             \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval, WatchdogPollingInterval) \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities,          \
     WatchdogNonDisruptivePriorities)

// Settings whose trace line shows the value, X(handler, attribute,
// Attribute, text after the handler's name).
#define QOS_CLI_SYNC_SHOWN_SETTINGS(X)                                                            \
   X(handleCosRewriteEnabled, cosRewriteEnabled, CosRewriteEnabled, " : {}")                      \
   X(handleDscpRewriteEnabled, dscpRewriteEnabled, DscpRewriteEnabled, " : {}")                   \
   X(handleExpRewriteEnabled, expRewriteEnabled, ExpRewriteEnabled, " ExpRewriteEnabled : {}")    \
   X(handleDscpRewritePerBridgedInterfaceEnabled, dscpRewritePerBridgedInterfaceEnabled,          \
     DscpRewritePerBridgedInterfaceEnabled, " DscpRewritePerBridgedInterfaceEnabled : {}")        \
   X(handleTxQueueShapeRateAdaptive, txQueueShapeRateAdaptive, TxQueueShapeRateAdaptive, " : {}") \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour,                 \
     ForcedNonDisruptiveBehaviour, " {}")

// Clear requests, X(handler, attribute, Attribute): issued when the input's
// request changes, never at start-up.
#define QOS_CLI_SYNC_CLEAR_REQUESTS(X)                                                      \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters, ClearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters, ClearWatchdogCounters)             \
   X(handleClearHistoryCounters, clearHistoryCounters, ClearHistoryCounters)

// Settings with a handler of their own, X(handler, attribute, Attribute).
#define QOS_CLI_SYNC_OTHER_SETTINGS(X)                                 \
   X(handleGlobalEcnConfig, globalEcnConfig, GlobalEcnConfig)          \
   X(handleReservedControlPg, reservedControlPg, ReservedControlPg)    \
   X(handlePfcWatchdogOverrideAction, overrideAction, OverrideAction)  \
   X(handleTosPreserveIpOverGueEnabled, tosPreserveIpv4OverGueEnabled, \
     TosPreserveIpv4OverGueEnabled)                                    \
   X(handleTosPreserveIpOverGueEnabled, tosPreserveIpv6OverGueEnabled, \
     TosPreserveIpv6OverGueEnabled)

// The per-index global maps, X(handler, attribute, Attribute, index type,
// separator in the trace line), in the order of the start-up replay; then
// the other keyed settings, whose handler takes the key.
#define QOS_CLI_SYNC_INDEX_MAPS(X)                                                              \
   X(handleGlobalCosToDpMap, globalCosToDpMap, GlobalCosToDpMap, Qos::Cos, " : ")               \
   X(handleDscpToTcMap, dscpToTcMap, DscpToTcMap, Qos::Dscp, " : ")                             \
   X(handleDscpToDpMap, dscpToDpMap, DscpToDpMap, Qos::Dscp, " : ")                             \
   X(handleExpToTcMap, expToTcMap, ExpToTcMap, Qos::Exp, " : ")                                 \
   X(handleTcToCosMap, tcToCosMap, TcToCosMap, Qos::TrafficClass, " : ")                        \
   X(handleTcToDscpMap, tcToDscpMap, TcToDscpMap, Qos::TrafficClass, " :  ")                    \
   X(handleTcToExpMap, tcToExpMap, TcToExpMap, Qos::TrafficClass, " :  ")                       \
   X(handleTcToTxQueueMap, tcToTxQueueMap, TcToTxQueueMap, Qos::TrafficClass, " :  ")           \
   X(handleTcToMcTxQueueMap, tcToMcTxQueueMap, TcToMcTxQueueMap, Qos::TrafficClass, " : ")      \
   X(handleTcToPriorityGroupMap, tcToPriorityGroupMap, TcToPriorityGroupMap, Qos::TrafficClass, \
     " :  ")                                                                                    \
   X(handleDeiToDpMap, deiToDpMap, DeiToDpMap, Qos::Dei, " :  ")
#define QOS_CLI_SYNC_KEYED_SETTINGS(X)                                       \
   X(handleHwMonitoredPri, hwMonitoredPri, HwMonitoredPri, Pelko::U8)        \
   X(handleGlobalTxQueueToSchedulerProfile, globalTxQueueToSchedulerProfile, \
     GlobalTxQueueToSchedulerProfile, Qos::TxQueueId)

// The named maps and profiles, X(family, collection, entry handler, trace
// level, trace text of the whole family, of one map), in the order of
// their ids.
#define QOS_CLI_SYNC_NAMED_MAPS(X)                                                            \
   X(DscpRewriteMap, dscpRewriteMap, handleDscpRewriteMapChange, 6, "", " : {}")              \
   X(TcDpToExpNamedMap, tcDpToExpNamedMap, handleTcDpToExpNamedMapChange, 6, "", " : {}")     \
   X(CosToTcProfile, cosToTcProfile, handleCosToTcProfileMappingChange, 8, " ( )", " ( {} )") \
   X(ExpToTcProfile, expToTcProfile, handleExpToTcProfileMappingChange, 8, " ( )", " ( {} )") \
   X(TcToCosNamedMap, tcToCosNamedMap, handleTcToCosMapChange, 8, " ( )", " ( {} )")          \
   X(DscpToTcNamedMap, dscpToTcNamedMap, handleDscpToTcMapChange, 8, " ( ) ", " ( {} )")      \
   X(DscpToDscpNamedMap, dscpToDscpNamedMap, handleDscpToDscpMapChange, 8, " ( ) ", " ( {} )")

class CliInputToQosConfigSyncSm : public SmLifecycle<CliInputToQosConfigSyncSm> {
public:
   // Constructs the machine (which runs the start-up replay) and switches
   // it on; always a new machine.
   static Pelko::Ptr<CliInputToQosConfigSyncSm> CliInputToQosConfigSyncSmIs(
       Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
       Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
       Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig);

   CliInputToQosConfigSyncSm(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                             Pelko::Ptr<Qos::Config> const& config,
                             Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
                             Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig);
   ~CliInputToQosConfigSyncSm() override;

   Pelko::Ptr<Qos::Input::Config const> const& cliConfig() const { return cliConfig_.get(); }
   Pelko::Ptr<Qos::Config> const& config() const { return config_; }
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus() const { return hwStatus_.get(); }
   Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig() const {
      return globalIntfConfig_.get();
   }
   Pelko::Ptr<Qos::QosE2eccConfig const> const& e2eccConfig() const { return e2eccConfig_.get(); }
   bool initialized() const { return initialized_; }

   // The start-up replay; a second run is a fatal assertion.
   void handleInitialized();

   // Global settings.
#define QOS_CLI_SYNC_DECLARE(handler, ...) void handler();
   QOS_CLI_SYNC_PLAIN_SETTINGS(QOS_CLI_SYNC_DECLARE)
   QOS_CLI_SYNC_WATCHDOG_SETTINGS(QOS_CLI_SYNC_DECLARE)
   QOS_CLI_SYNC_SHOWN_SETTINGS(QOS_CLI_SYNC_DECLARE)
   QOS_CLI_SYNC_CLEAR_REQUESTS(QOS_CLI_SYNC_DECLARE)
#undef QOS_CLI_SYNC_DECLARE
   void handleTosPreserveIpOverGueEnabled();
   void handleGlobalEcnConfig();
   void handleReservedControlPg();
   void handlePfcWatchdogOverrideAction();
   // One watchdog-monitored priority: the input's flag, false when the
   // input has none.
   void handleHwMonitoredPri(Pelko::U8 priority);

   // Per-index global maps: one slot each.
#define QOS_CLI_SYNC_DECLARE_INDEX(handler, attribute, Attribute, Index, sep) \
   void handler(Index index);
   QOS_CLI_SYNC_INDEX_MAPS(QOS_CLI_SYNC_DECLARE_INDEX)
#undef QOS_CLI_SYNC_DECLARE_INDEX
   // Every slot of every per-index map.
   void initQosMaps();

   // The input's E2ECC sub-entity, followed (null stops following).
   void e2eccConfigIs(Pelko::Ptr<Qos::QosE2eccConfig const> const& e2eccConfig);
   Pelko::Ptr<Qos::QosE2eccConfig const> e2eccConfigDel();
   void handleE2eccConfig();

   void handleGlobalConfigLoadInterval();

   void initializeTxQueueToSchedulerProfile();
   void handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId queue);

   // Named maps and profiles: one nested machine per map of the input,
   // following its entries, and the handlers that bring the output's maps
   // in line with the input's.
#define QOS_CLI_SYNC_DECLARE_NAMED_MAP(Kind, coll, change, ...)                                \
   using NestedSm_##Kind =                                                                     \
       CliNamedMapMirror<CliInputToQosConfigSyncSm, CliNamedMaps::Kind>::Nested;               \
   /* Makes the nested machine of map's name, or re-points the existing one. */                \
   Pelko::Ptr<NestedSm_##Kind> coll##Is(Pelko::Ptr<CliNamedMaps::Kind::Map const> const& map); \
   /* Removes the nested machine of name; the map it followed, or null. */                     \
   Pelko::Ptr<CliNamedMaps::Kind::Map const> coll##Del(CliNamedMaps::Kind::Name const& name);  \
   void coll##DelAll();                                                                        \
   bool coll##Has(CliNamedMaps::Kind::Name const& name) const;                                 \
   NestedSm_##Kind* coll(CliNamedMaps::Kind::Name const& name) const;                          \
   /* Every map of the output in line with the input: stale ones deleted. */                   \
   void handle##Kind();                                                                        \
   /* The output's map of name made and filled, or deleted. */                                 \
   void handle##Kind(CliNamedMaps::Kind::Name const& name);                                    \
   /* One entry of the input's map copied into the output's. */                                \
   void change(CliNamedMaps::Kind::Name const& name, CliNamedMaps::Kind::Key key);
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_DECLARE_NAMED_MAP)
#undef QOS_CLI_SYNC_DECLARE_NAMED_MAP

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer();

   // Switching and the zombie mark reach the named maps' nested machines.
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

private:
   // The input's hooks: the E2ECC sub-entity and the named maps are
   // followed whatever the mark (the output's map is brought in line first,
   // unless a zombie); a zombie copies no setting.
   struct CliConfigHooks {
      CliInputToQosConfigSyncSm& sm;
      void onE2eccConfig() { sm.e2eccConfigIs(sm.cliConfig()->e2eccConfig()); }
#define QOS_CLI_SYNC_HOOK(handler, attribute, Attribute, ...) \
   void on##Attribute() {                                     \
      if (!sm.zombie()) sm.handler();                         \
   }
      QOS_CLI_SYNC_PLAIN_SETTINGS(QOS_CLI_SYNC_HOOK)
      QOS_CLI_SYNC_WATCHDOG_SETTINGS(QOS_CLI_SYNC_HOOK)
      QOS_CLI_SYNC_SHOWN_SETTINGS(QOS_CLI_SYNC_HOOK)
      QOS_CLI_SYNC_CLEAR_REQUESTS(QOS_CLI_SYNC_HOOK)
      QOS_CLI_SYNC_OTHER_SETTINGS(QOS_CLI_SYNC_HOOK)
#undef QOS_CLI_SYNC_HOOK
#define QOS_CLI_SYNC_KEYED_HOOK(handler, attribute, Attribute, Index, ...) \
   void on##Attribute(Index index) {                                       \
      if (!sm.zombie()) sm.handler(index);                                 \
   }
      QOS_CLI_SYNC_INDEX_MAPS(QOS_CLI_SYNC_KEYED_HOOK)
      QOS_CLI_SYNC_KEYED_SETTINGS(QOS_CLI_SYNC_KEYED_HOOK)
#undef QOS_CLI_SYNC_KEYED_HOOK
#define QOS_CLI_SYNC_NAMED_MAP_HOOK(Kind, coll, ...)     \
   void on##Kind(CliNamedMaps::Kind::Name const& name) { \
      sm.coll##Changed(name);                            \
   }
      QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_NAMED_MAP_HOOK)
#undef QOS_CLI_SYNC_NAMED_MAP_HOOK
   };
   // Either direction of the readiness flag re-runs the scheduler-profile
   // copy; the capability flags alone do not. A new traffic-class count
   // copies again the maps whose copy walks the traffic classes.
   struct HwStatusHooks {
      CliInputToQosConfigSyncSm& sm;
      void onHwInitialized() { sm.initializeTxQueueToSchedulerProfile(); }
      void onNumTrafficClasses() { sm.namedMapsTrafficClassesChanged(); }
   };
   struct GlobalIntfConfigHooks {
      CliInputToQosConfigSyncSm& sm;
      void onLoadInterval() { sm.handleGlobalConfigLoadInterval(); }
   };
   struct E2eccConfigHooks {
      CliInputToQosConfigSyncSm& sm;
      void onGlobalEnabled() { sm.handleE2eccConfig(); }
   };

   // A map of the input's collection added, changed or removed: the
   // output's map, then the nested machine that follows the input's.
#define QOS_CLI_SYNC_DECLARE_CHANGED(Kind, coll, ...) \
   void coll##Changed(CliNamedMaps::Kind::Name const& name);
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_DECLARE_CHANGED)
#undef QOS_CLI_SYNC_DECLARE_CHANGED
   void namedMapsFollow();
   void namedMapsReplay();
   void namedMapsTrafficClassesChanged();
   void namedMapsDelAll();
   // The hardware's traffic classes, none while it reports none.
   unsigned trafficClasses() const;
   // Both the input and the output are there to copy between.
   bool copying() const {
      return cliConfig_ && config_;
   }

   SmInput<Qos::Input::Config const> cliConfig_;
   Pelko::Ptr<Qos::Config> config_;
   SmInput<Qos::HwStatus const> hwStatus_;
   SmInput<Interface::GlobalIntfConfig const> globalIntfConfig_;
   SmInput<Qos::QosE2eccConfig const> e2eccConfig_;
#define QOS_CLI_SYNC_NAMED_MAP_MEMBER(Kind, coll, ...)                                     \
   using Mirror_##Kind = CliNamedMapMirror<CliInputToQosConfigSyncSm, CliNamedMaps::Kind>; \
   Mirror_##Kind coll##_;
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_NAMED_MAP_MEMBER)
#undef QOS_CLI_SYNC_NAMED_MAP_MEMBER
   bool initialized_ = false;

public:
   using Rows =
       InputRows<InputRow<&CliInputToQosConfigSyncSm::cliConfig_, CliConfigHooks, Delivery::always>,
                 InputRow<&CliInputToQosConfigSyncSm::hwStatus_, HwStatusHooks>,
                 InputRow<&CliInputToQosConfigSyncSm::globalIntfConfig_, GlobalIntfConfigHooks>,
                 InputRow<&CliInputToQosConfigSyncSm::e2eccConfig_, E2eccConfigHooks>>;
};

QOS_EXPORT Pelko::Ptr<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig);

}  // namespace Qos::Agent
