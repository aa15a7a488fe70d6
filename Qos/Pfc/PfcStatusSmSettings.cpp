// The global PFC and watchdog settings of the PFC status mirror: copied
// into the DCB configuration when they differ, the operational polling
// interval recomputed for the watchdog timers, the clear requests passed on
// as the time they are handled.
#include "Qos/Pfc/PfcStatusSm.h"
#include "Qos/Pfc/PfcWatchdogInterval.h"
#include "platform/Kiv/System.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Stands in for a detail function where a setting has no extra trace, because the generated
// handlers call one unconditionally.
void noDetail(Qos::Status const&, Pfc::Config const&) {}

// Runs before mirror(), so a changed setting shows its new value from the status beside the old
// one still in the DCB configuration.
void rxPrioritiesDetail(Qos::Status const& s, Pfc::Config const& c) {
   auto& t = PfcStatusSm::tracer();
   t.text(6,
          "PfcStatusSm::handleRxPfcPrioritiesHonored CLI and PFC global Rx PFC priorities "
          "honored are - {} and {}",
          s.rxPfcPrioritiesHonored(), c.rxPfcPrioritiesHonored());
   t.record(6,
            " CLI global Rx PFC priorities honored: {} PFC config global Rx PFC priorities "
            "honored: {}",
            s.rxPfcPrioritiesHonored(), c.rxPfcPrioritiesHonored());
}

void nonDisruptiveDetail(Qos::Status const& s, Pfc::Config const& c) {
   auto& t = PfcStatusSm::tracer();
   t.text(6,
          "PfcStatusSm::handlePfcWatchdogNonDisruptivePriorities CLI and Pfc non-disruptive "
          "priorities are - {} and {}",
          s.watchdogNonDisruptivePriorities(), c.watchdogNonDisruptivePriorities());
   t.record(6,
            " CLI non-disruptive priorities: {} PFC config non-disruptive priorities: {}PFC "
            "config forced non-disruptive: {}",
            s.watchdogNonDisruptivePriorities(), c.watchdogNonDisruptivePriorities(),
            c.forcedNonDisruptiveBehaviour());
}

void forcedDetail(Qos::Status const& s, Pfc::Config const& c) {
   auto& t = PfcStatusSm::tracer();
   t.text(6,
          "PfcStatusSm::handlePfcWatchdogForcedNonDisruptiveBehaviour CLI :{} PFC config forced "
          "non-disruptive {}",
          s.forcedNonDisruptiveBehaviour(), c.forcedNonDisruptiveBehaviour());
   t.record(6, " CLI : {} PFC config forced non-disruptive: {}", s.forcedNonDisruptiveBehaviour(),
            c.forcedNonDisruptiveBehaviour());
}

// Brings the status and the DCB configuration into one shape, so that pfcWatchdogOutcome() can
// compare them field by field.
PfcWatchdogTimers timersOf(Pelko::Duration timeout, Pfc::WatchdogRecoveryConfig const& recovery,
                           Pelko::Duration pollingInterval) {
   return {timeout, recovery.recoveryTime, recovery.forced, pollingInterval};
}

}  // namespace

template <class V>
void PfcStatusSm::mirror(V const& (Qos::Status::*read)() const,
                         V const& (Pfc::Config::*current)() const,
                         void (Pfc::Config::*write)(V const&), Effect effect) {
   // Held as a copy, so the value compared is also the value written, whatever the steps in
   // between set off.
   V const value = ((*status_.get()).*read)();
   // An equal value ends here, so a repeated notification neither recomputes the polling interval
   // nor raises the watchdog version.
   if (value == ((*pfcDcbConfig_).*current)()) return;
   // Run while the DCB configuration still holds the previous value.
   if (effect == Effect::watchdog) handlePfcWatchdogConfig();
   ((*pfcDcbConfig_).*write)(value);
   // The version rises after the write, so whoever reacts to it finds the new value in place.
   // Effect::watchdog therefore recomputes, writes and counts, while Effect::none only writes.
   if (effect != Effect::none) pfcDcbConfig_->watchdogVersionInc(1);
}

// Generates one handler per list row. The attribute name has to exist in both the status and the
// DCB configuration, with a writer of the same name plus "Is", or the row does not compile. The
// detail function comes before mirror() because it prints the value about to be replaced. The hook
// column is not used here.
#define QOS_PFC_STATUS_MIRROR(handler, attribute, hook, effect, detail)                     \
   void PfcStatusSm::handler() {                                                            \
      TRACE_AT(tracer(), 6, "PfcStatusSm::" #handler);                                      \
      if (!status_ || !pfcDcbConfig_) return;                                               \
      detail(*status_.get(), *pfcDcbConfig_);                                               \
      mirror(&Qos::Status::attribute, &Pfc::Config::attribute, &Pfc::Config::attribute##Is, \
             Effect::effect);                                                               \
   }
// The lists supply the rows, so a setting added there gets its handler here without further code.
QOS_PFC_STATUS_SETTINGS(QOS_PFC_STATUS_MIRROR)
QOS_PFC_STATUS_OVERRIDE(QOS_PFC_STATUS_MIRROR)
#undef QOS_PFC_STATUS_MIRROR

#define QOS_PFC_STATUS_STAMP(handler, attribute, hook)          \
   void PfcStatusSm::handler() {                                \
      TRACE_AT(tracer(), 6, "PfcStatusSm::" #handler);          \
      if (!pfcDcbConfig_) return;                               \
      pfcDcbConfig_->attribute##Is(Kiv::System::currentTime()); \
   }
QOS_PFC_STATUS_CLEARS(QOS_PFC_STATUS_STAMP)
#undef QOS_PFC_STATUS_STAMP

void PfcStatusSm::handleHwMonitoredPri(Pelko::U8 priority) {
   TRACE_AT(tracer(), 6, "PfcStatusSm::handleHwMonitoredPri ( {} )", priority);
   if (!status_ || !pfcDcbConfig_) return;
   // The lookup gives a pointer, null when the status has no entry for the priority. Both a
   // missing entry and a stored false are written as false, so removing an entry also switches the
   // priority off in the DCB configuration.
   bool const* monitored = status_->hwMonitoredPri(priority);
   pfcDcbConfig_->hwMonitoredPriIs(priority, monitored && *monitored);
}

// A conflict that persists with the same values is reported once, and its
// end once.
void PfcStatusSm::handlePfcWatchdogConfig() {
   TRACE_AT(tracer(), 6, "PfcStatusSm::handlePfcWatchdogConfig");
   if (!status_ || !pfcDcbConfig_) return;
   // The wanted timers come from the status and the previous ones from the DCB configuration, so
   // no separate record of the last state is needed.
   PfcWatchdogTimers const now =
       timersOf(status_->watchdogTimeout(), status_->watchdogRecoveryCfg(),
                status_->watchdogPollingInterval());
   // This relies on mirror() calling before it writes. Take a polling interval of 0.08 with no
   // recovery time, and a timeout going from 1 to 0.1: before has no conflict (0.16 against 1),
   // now has one (0.16 against 0.1), so a warning is logged and the interval becomes 0.05. Had the
   // write come first, both sides would be equal and the warning would be suppressed as already
   // reported.
   PfcWatchdogTimers const before =
       timersOf(pfcDcbConfig_->watchdogTimeout(), pfcDcbConfig_->watchdogRecoveryCfg(),
                pfcDcbConfig_->watchdogPollingInterval());
   PfcWatchdogOutcome const outcome =
       pfcWatchdogOutcome(now, before, PfcConflictReporting::onChange);
   pfcWatchdogOutcomeLog(outcome, now, "");
   // Written whether or not a message was due: a polling interval of 0 with a timeout of 1
   // silently gives 0.1.
   pfcDcbConfig_->watchdogOperPollingIntervalIs(outcome.interval);
}

}  // namespace Qos::Agent
