#pragma once
// The PFC status mirror: copies the resolved PFC and watchdog settings of
// the QoS status into the DCB configuration the DCB agents read, computes
// the operational watchdog polling interval, passes the watchdog clear
// requests on, keeps one per-port machine per interface status and counts
// the lossless priorities from the port entries of the DCB configuration.
#include <optional>

#include "Qos/Pfc/CountedInputRow.h"
#include "Qos/Pfc/IntfPfcStatusSm.h"
#include "Qos/Pfc/PfcStatus.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosChildSlot.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/WorkCount.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

// The settings mirrored when they differ, X(handler, attribute, hook,
// effect, detail trace), in the order of the start-up replay; the override
// flag comes after the monitored priorities there. The hook is the
// status's typed hook of the attribute. The effect of a write: none, a
// raise of the watchdog version, or the operational polling interval
// recomputed first and then the version raised.
#define QOS_PFC_STATUS_SETTINGS(X)                                                                 \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust, onPfcTaggedUseTrust, none, noDetail)              \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored, onRxPfcPrioritiesHonored, version,      \
     rxPrioritiesDetail)                                                                           \
   X(handlePfcWatchdogTimeout, watchdogTimeout, onWatchdogTimeout, watchdog, noDetail)             \
   X(handlePfcWatchdogAction, watchdogAction, onWatchdogAction, none, noDetail)                    \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction,                            \
     onWatchdogNonDisruptiveAction, none, noDetail)                                                \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg, onWatchdogRecoveryCfg, watchdog, noDetail) \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval, onWatchdogPollingInterval,         \
     watchdog, noDetail)                                                                           \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities,                    \
     onWatchdogNonDisruptivePriorities, version, nonDisruptiveDetail)                              \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour,                  \
     onForcedNonDisruptiveBehaviour, version, forcedDetail)
#define QOS_PFC_STATUS_OVERRIDE(X) \
   X(handlePfcWatchdogOverrideAction, overrideAction, onOverrideAction, none, noDetail)

// The clear requests, re-stamped with the time they are handled,
// X(handler, attribute, hook).
#define QOS_PFC_STATUS_CLEARS(X)                                                              \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters, onClearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters, onClearWatchdogCounters)             \
   X(handleClearHistoryCounters, clearHistoryCounters, onClearHistoryCounters)

class PfcStatusSm : public SmLifecycle<PfcStatusSm> {
public:
   enum class Effect { none, version, watchdog };

   // Constructs the machine (which runs its start-up replay) and switches
   // it on. Either entity may be null: the machine then writes nothing.
   static Pelko::Ptr<PfcStatusSm> PfcStatusSmIs(Pelko::Ptr<Qos::Status const> const& status,
                                                Pelko::Ptr<Pfc::Config> const& pfcConfig);

   PfcStatusSm(Pelko::Ptr<Qos::Status const> const& status,
               Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~PfcStatusSm() override;

   Pelko::Ptr<Qos::Status const> const& status() const { return status_.get(); }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return status_.subscribed(); }

   // Switching takes the per-port machines along; the reactors on the DCB
   // configuration and its port entries keep running.
   void onNotificationActive(bool active) { intfPfcStatusSm_.notificationActiveIs(active); }

#define QOS_PFC_STATUS_DECLARE(handler, ...) void handler();
   QOS_PFC_STATUS_SETTINGS(QOS_PFC_STATUS_DECLARE)
   QOS_PFC_STATUS_OVERRIDE(QOS_PFC_STATUS_DECLARE)
   QOS_PFC_STATUS_CLEARS(QOS_PFC_STATUS_DECLARE)
#undef QOS_PFC_STATUS_DECLARE
   void handleHwMonitoredPri(Pelko::U8 priority);
   void handleIntfStatus(Plexa::IntfId const& intfId);
   // Writes the operational polling interval for the status's timeout,
   // recovery and polling interval, logging a change into or out of a
   // conflict with the values the DCB configuration still holds.
   void handlePfcWatchdogConfig();
   void handleInitialized();

   // The per-port machines, by interface.
   Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSmIs(
       Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
       Pelko::Ptr<Pfc::Config> const& pfcConfig);
   Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSm(Plexa::IntfId const& intfId) const {
      return intfPfcStatusSm_.find(intfId);
   }
   std::size_t intfPfcStatusSmSize() const {
      return intfPfcStatusSm_.size();
   }
   Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSmDel(Plexa::IntfId const& intfId);
   void intfPfcStatusSmDelAll() {
      intfPfcStatusSm_.delAll();
   }

   Pelko::Ptr<PfcStatus> const& pfcStatus() const {
      return pfcStatus_;
   }
   Pelko::Ptr<PfcStatus> pfcStatusIs();
   Pelko::Ptr<PfcStatus> pfcStatusDel();

   // Lossless priorities: a port entry's priorities changed (none: the
   // entry went); the counts move from `previous` to `current`; the
   // start-up rebuild from the entries present.
   void handlePfcPrioritiesChange(Pelko::String const& name, std::optional<Pelko::U8> priorities);
   void updatePfcPriorities(Pelko::U8 previous, Pelko::U8 current);
   void updatePfcPriorities();

   // Changes delivered to the mirror: from the status and from the DCB
   // configuration and its port entries.
   static Pelko::WorkCount const& dispatches();
   static Trace::Facility& tracer();

   struct StatusHooks {
      PfcStatusSm& sm;
#define QOS_PFC_STATUS_HOOK(handler, attribute, hook, ...) \
   void hook() {                                           \
      sm.handler();                                        \
   }
      QOS_PFC_STATUS_SETTINGS(QOS_PFC_STATUS_HOOK)
      QOS_PFC_STATUS_OVERRIDE(QOS_PFC_STATUS_HOOK)
      QOS_PFC_STATUS_CLEARS(QOS_PFC_STATUS_HOOK)
#undef QOS_PFC_STATUS_HOOK
      void onHwMonitoredPri(Pelko::U8 priority) {
         sm.handleHwMonitoredPri(priority);
      }
      void onIntfStatus(Plexa::IntfId const& intfId) {
         sm.handleIntfStatus(intfId);
      }
   };

private:
   // Follows the DCB configuration for its port entries and its global
   // operational polling interval.
   class DcbConfigReactor : public NestedSm<PfcStatusSm, Pfc::Config> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };
   // Follows one port entry of the DCB configuration for its priorities.
   class PortEntryReactor : public NestedSm<PfcStatusSm, Pfc::PortConfig> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };

   struct DcbConfigHooks {
      PfcStatusSm& sm;
      void onPortConfig(Pelko::String const& name) { sm.handlePortEntry(name); }
      void onWatchdogOperPollingInterval() { sm.handleOperPollingInterval(); }
   };
   struct PortEntryHooks {
      PfcStatusSm& sm;
      Pfc::PortConfig const& entry;
      void onPriorities() { sm.handlePfcPrioritiesChange(entry.name(), entry.priorities()); }
   };

   static Pelko::WorkCount& dispatchCount();

   template <class V>
   void mirror(V const& (Qos::Status::*read)() const, V const& (Pfc::Config::*current)() const,
               void (Pfc::Config::*write)(V const&), Effect effect);
   // Stale entries at start-up: no interface status, a name that is no
   // interface, or a fabric interface, which has no per-port machine.
   void deleteStalePortEntries();
   bool followsPort(Plexa::IntfId const& intfId) const;
   // The entry reactors follow `name`'s entry, or leave it when it went.
   void handlePortEntry(Pelko::String const& name);
   void handlePortEntry(Pelko::String const& name, Pelko::Ptr<Pfc::PortConfig const> const& entry);
   // The per-port machines re-evaluate their watchdog on a new interval.
   void handleOperPollingInterval();
   void attachPortEntryReactors();
   void detachPortEntryReactors();

   SmInput<Qos::Status const> status_;
   KeyedChildren<Plexa::IntfId, IntfPfcStatusSm> intfPfcStatusSm_;
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;
   ChildSlot<DcbConfigReactor> dcbConfigReactor_;
   NestedColl<Pelko::String, PortEntryReactor> portEntryReactors_;
   // The global interval the per-port machines last heard of.
   Pelko::Duration portsOperPollingInterval_ = 0;
   Pelko::Ptr<PfcStatus> pfcStatus_;
   bool initialized_ = false;

public:
   using Rows = InputRows<CountedInputRow<&PfcStatusSm::status_, StatusHooks,
                                          Delivery::unlessZombie, &PfcStatusSm::dispatchCount>>;
};

QOS_EXPORT Pelko::Ptr<PfcStatusSm> pfcStatusSmFactory(Pelko::Ptr<Qos::Status const> const& status,
                                                      Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
