#pragma once
// The PFC status mirror: copies the resolved PFC and watchdog settings of
// the QoS status into the DCB configuration the DCB agents read, computes
// the operational watchdog polling interval, passes the watchdog clear
// requests on, keeps one per-port machine per interface status and counts
// the lossless priorities from the port entries of the DCB configuration.
#include <optional>

#include "Qos/Pfc/IntfPfcStatusSm.h"
#include "Qos/Pfc/PfcStatus.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/String.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

// The settings mirrored when they differ, X(handler, attribute, effect,
// detail trace), in the order of the start-up replay; the override flag
// comes after the monitored priorities there. The effect of a write: none,
// a raise of the watchdog version, or the operational polling interval
// recomputed first and then the version raised.
#define QOS_PFC_STATUS_SETTINGS(X)                                                         \
   X(handlePfcTaggedUseTrust, pfcTaggedUseTrust, none, noDetail)                           \
   X(handleRxPfcPrioritiesHonored, rxPfcPrioritiesHonored, version, rxPrioritiesDetail)    \
   X(handlePfcWatchdogTimeout, watchdogTimeout, watchdog, noDetail)                        \
   X(handlePfcWatchdogAction, watchdogAction, none, noDetail)                              \
   X(handlePfcWatchdogNonDisruptiveAction, watchdogNonDisruptiveAction, none, noDetail)    \
   X(handlePfcWatchdogRecoveryCfg, watchdogRecoveryCfg, watchdog, noDetail)                \
   X(handlePfcWatchdogPollingInterval, watchdogPollingInterval, watchdog, noDetail)        \
   X(handlePfcWatchdogNonDisruptivePriorities, watchdogNonDisruptivePriorities, version,   \
     nonDisruptiveDetail)                                                                  \
   X(handlePfcWatchdogForcedNonDisruptiveBehaviour, forcedNonDisruptiveBehaviour, version, \
     forcedDetail)
#define QOS_PFC_STATUS_OVERRIDE(X) \
   X(handlePfcWatchdogOverrideAction, overrideAction, none, noDetail)

// The clear requests, re-stamped with the time they are handled,
// X(handler, attribute).
#define QOS_PFC_STATUS_CLEARS(X)                                 \
   X(handleClearWatchdogDropCounters, clearWatchdogDropCounters) \
   X(handleClearWatchdogCounters, clearWatchdogCounters)         \
   X(handleClearHistoryCounters, clearHistoryCounters)

class PfcStatusSm : public Pelko::Node {
public:
   enum class Effect { none, version, watchdog };

   // Constructs the machine (which runs its start-up replay) and switches
   // it on. Either entity may be null: the machine then writes nothing.
   static Pelko::Ptr<PfcStatusSm> PfcStatusSmIs(Pelko::Ptr<Qos::Status const> const& status,
                                                Pelko::Ptr<Pfc::Config> const& pfcConfig);

   PfcStatusSm(Pelko::Ptr<Qos::Status const> const& status,
               Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~PfcStatusSm() override;

   Pelko::Ptr<Qos::Status const> const& status() const { return status_; }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return statusSub_.subscribed(); }

   // Switches the status subscription and the per-port machines; the
   // reactor on the port entries keeps running.
   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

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

   static Trace::Facility& tracer();

private:
   // Follows one port entry of the DCB configuration for its priorities.
   class PortEntryReactor : public NestedSm<PfcStatusSm, Pfc::PortConfig> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };

   static void statusDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                              Pelko::FieldId attr, void const* key, void const* value);
   static void pfcDcbConfigDispatch(Pelko::Publisher const* publisher,
                                    Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                    void const* key, void const* value);

   template <class V>
   void mirror(V const& (Qos::Status::*read)() const, V const& (Pfc::Config::*current)() const,
               void (Pfc::Config::*write)(V const&), Effect effect);
   // Stale entries at start-up: no interface status, a name that is no
   // interface, or a fabric interface, which has no per-port machine.
   void deleteStalePortEntries();
   bool followsPort(Plexa::IntfId const& intfId) const;
   // The entry reactors follow `name`'s entry, or leave it when it went.
   void handlePortEntry(Pelko::String const& name);
   void attachPortEntryReactors();
   void detachPortEntryReactors();

   Pelko::Ptr<Qos::Status const> status_;
   Pelko::Subscriber statusSub_{this, nullptr};
   KeyedChildren<Plexa::IntfId, IntfPfcStatusSm> intfPfcStatusSm_;
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;
   Pelko::Subscriber pfcDcbConfigSub_{this, nullptr};
   NestedColl<Pelko::String, PortEntryReactor> portEntryReactors_;
   Pelko::Ptr<PfcStatus> pfcStatus_;
   bool initialized_ = false;
};

QOS_EXPORT Pelko::Ptr<PfcStatusSm> pfcStatusSmFactory(Pelko::Ptr<Qos::Status const> const& status,
                                                      Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
