#pragma once
// Copies the global part of the command-line QoS input into the resolved
// configuration: the global settings and clear requests, the per-index
// global maps, the global tx-queue scheduler profiles and the E2ECC flag,
// and derives the counter load interval from the global interface
// configuration, and mirrors the named maps and profiles. Absent inputs are
// tolerated: what needs one is skipped.
#include "Qos/GlobalSync/CliNamedMapMirror.h"
#include "Qos/Sm/QosExport.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

// Settings copied as they are, X(handler, attribute); their trace line
// names the handler alone.
#define QOS_CLI_SYNC_PLAIN_SETTINGS(X)                               \
   X(handlePfcGlobalEnabled, pfcGlobalEnabled)                       \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust)                     \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored)           \
   X(handleHwConfigVerificationEnabled, hwConfigVerificationEnabled) \
   X(handleEcnDelayThreshold, ecnDelayThreshold)                     \
   X(handleEcnAllowNonEct, ecnAllowNonEct)                           \
   X(handleWredAllowEct, wredAllowEct)                               \
   X(handleEcnAllowNonEctWithDropPrecedence, ecnAllowNonEctWithDropPrecedence)

#define QOS_CLI_SYNC_WATCHDOG_SETTINGS(X)                               \
   X(handlePfcWatchdogTimeout, watchdogTimeout)                         \
   X(handlePfcWatchdogAction, watchdogAction)                           \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction) \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg)                 \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval)         \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities)

// Settings whose trace line shows the value, X(handler, attribute, text
// after the handler's name).
#define QOS_CLI_SYNC_SHOWN_SETTINGS(X)                                                   \
   X(handleCosRewriteEnabled, cosRewriteEnabled, " : {}")                                \
   X(handleDscpRewriteEnabled, dscpRewriteEnabled, " : {}")                              \
   X(handleExpRewriteEnabled, expRewriteEnabled, " ExpRewriteEnabled : {}")              \
   X(handleDscpRewritePerBridgedInterfaceEnabled, dscpRewritePerBridgedInterfaceEnabled, \
     " DscpRewritePerBridgedInterfaceEnabled : {}")                                      \
   X(handleTxQueueShapeRateAdaptive, txQueueShapeRateAdaptive, " : {}")                  \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour, " {}")

// Clear requests, X(handler, attribute): issued when the input's request
// changes, never at start-up.
#define QOS_CLI_SYNC_CLEAR_REQUESTS(X)                           \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters)         \
   X(handleClearHistoryCounters, clearHistoryCounters)

// The per-index global maps, X(handler, attribute, index type, separator
// in the trace line), in the order of the start-up replay.
#define QOS_CLI_SYNC_INDEX_MAPS(X)                                                \
   X(handleGlobalCosToDpMap, globalCosToDpMap, Qos::Cos, " : ")                   \
   X(handleDscpToTcMap, dscpToTcMap, Qos::Dscp, " : ")                            \
   X(handleDscpToDpMap, dscpToDpMap, Qos::Dscp, " : ")                            \
   X(handleExpToTcMap, expToTcMap, Qos::Exp, " : ")                               \
   X(handleTcToCosMap, tcToCosMap, Qos::TrafficClass, " : ")                      \
   X(handleTcToDscpMap, tcToDscpMap, Qos::TrafficClass, " :  ")                   \
   X(handleTcToExpMap, tcToExpMap, Qos::TrafficClass, " :  ")                     \
   X(handleTcToTxQueueMap, tcToTxQueueMap, Qos::TrafficClass, " :  ")             \
   X(handleTcToMcTxQueueMap, tcToMcTxQueueMap, Qos::TrafficClass, " : ")          \
   X(handleTcToPriorityGroupMap, tcToPriorityGroupMap, Qos::TrafficClass, " :  ") \
   X(handleDeiToDpMap, deiToDpMap, Qos::Dei, " :  ")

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

class CliInputToQosConfigSyncSm : public Pelko::Node {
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

   Pelko::Ptr<Qos::Input::Config const> const& cliConfig() const { return cliConfig_; }
   Pelko::Ptr<Qos::Config> const& config() const { return config_; }
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus() const { return hwStatus_; }
   Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig() const {
      return globalIntfConfig_;
   }
   Pelko::Ptr<Qos::QosE2eccConfig const> const& e2eccConfig() const { return e2eccConfig_; }
   bool initialized() const { return initialized_; }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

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
#define QOS_CLI_SYNC_DECLARE_INDEX(handler, attribute, Index, sep) void handler(Index index);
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

   using Dispatch = void(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                         Pelko::FieldId attr, void const* key, void const* value);
   static Dispatch cliConfigDispatch;
   static Dispatch hwStatusDispatch;
   static Dispatch globalIntfConfigDispatch;
   static Dispatch e2eccConfigDispatch;

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer();

private:
   void onCliConfig(Pelko::FieldId attr, void const* key);
   void onHwStatus(Pelko::FieldId attr);
   // Routes a settings or per-index map row; false for any other id.
   bool onSetting(Pelko::FieldId attr, void const* key);
   // Routes a named-map row; false for any other id.
   bool onNamedMap(Pelko::FieldId attr, void const* key);
   void namedMapsFollow();
   void namedMapsReplay();
   void namedMapsTrafficClassesChanged();
   void namedMapsNotificationActiveIs(bool active);
   void namedMapsZombieIs(bool zombie);
   void namedMapsDelAll();
   // The hardware's traffic classes, none while it reports none.
   unsigned trafficClasses() const;
   void subscriptionsIs(bool on);
   // Both the input and the output are there to copy between.
   bool copying() const {
      return cliConfig_ && config_;
   }

   Pelko::Ptr<Qos::Input::Config const> cliConfig_;
   Pelko::Subscriber cliConfigSub_{this, nullptr};
   Pelko::Ptr<Qos::Config> config_;
   Pelko::Ptr<Qos::HwStatus const> hwStatus_;
   Pelko::Subscriber hwStatusSub_{this, nullptr};
   Pelko::Ptr<Interface::GlobalIntfConfig const> globalIntfConfig_;
   Pelko::Subscriber globalIntfConfigSub_{this, nullptr};
   Pelko::Ptr<Qos::QosE2eccConfig const> e2eccConfig_;
   Pelko::Subscriber e2eccConfigSub_{this, nullptr};
#define QOS_CLI_SYNC_NAMED_MAP_MEMBER(Kind, coll, ...)                                     \
   using Mirror_##Kind = CliNamedMapMirror<CliInputToQosConfigSyncSm, CliNamedMaps::Kind>; \
   Mirror_##Kind coll##_;
   QOS_CLI_SYNC_NAMED_MAPS(QOS_CLI_SYNC_NAMED_MAP_MEMBER)
#undef QOS_CLI_SYNC_NAMED_MAP_MEMBER
   bool initialized_ = false;
};

QOS_EXPORT Pelko::Ptr<CliInputToQosConfigSyncSm> cliInputToQosConfigSyncSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
    Pelko::Ptr<Interface::GlobalIntfConfig const> const& globalIntfConfig);

}  // namespace Qos::Agent
