// The PFC status mirror's life: construction with its start-up replay, the
// switches, the dispatch of the QoS status and the per-port machines.
#include "Qos/Pfc/PfcStatusSm.h"

#include <vector>

#include "platform/Pelko/Assert.h"
#include "platform/Pelko/Exception.h"
#include "platform/Pfc/Types.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::PfcStatusSm";

// One per-port machine per interface status; a machine left for an earlier
// status of the interface is retired and a new one made.
struct PortRules {
   static constexpr ChildAttr attr{"intfPfcStatusSm", owner};
   // Compares entity pointers, not settings: a machine is kept only if it was made for this very
   // status object and for the mirror's present DCB configuration.
   static bool madeWith(IntfPfcStatusSm const& sm, Pelko::Ptr<Qos::IntfStatus const> const& entry,
                        PfcStatusSm const& mirror) {
      return sm.intfStatus() == entry && sm.pfcDcbConfig() == mirror.pfcDcbConfig();
   }
   static Pelko::Ptr<IntfPfcStatusSm> make(Pelko::Ptr<Qos::IntfStatus const> const& entry,
                                           PfcStatusSm& mirror) {
      return IntfPfcStatusSm::IntfPfcStatusSmIs(entry, mirror.pfcDcbConfig());
   }
   static void prepare(IntfPfcStatusSm& sm) { sm.doPrepareToDie(); }
   static void cleanup(IntfPfcStatusSm&) {}
};

}  // namespace

Trace::Facility& PfcStatusSm::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

// One count for the whole process, shared by all mirrors; the reactors on the DCB configuration
// and its port entries add to it too.
Pelko::WorkCount& PfcStatusSm::dispatchCount() {
   static Pelko::WorkCount count("Qos::Agent::PfcStatusSm dispatches");
   return count;
}

Pelko::WorkCount const& PfcStatusSm::dispatches() {
   return dispatchCount();
}

Pelko::Ptr<PfcStatusSm> PfcStatusSm::PfcStatusSmIs(Pelko::Ptr<Qos::Status const> const& status,
                                                   Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return switchedOn(status, pfcConfig);
}

Pelko::Ptr<PfcStatusSm> pfcStatusSmFactory(Pelko::Ptr<Qos::Status const> const& status,
                                           Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return PfcStatusSm::PfcStatusSmIs(status, pfcConfig);
}

PfcStatusSm::PfcStatusSm(Pelko::Ptr<Qos::Status const> const& status,
                         Pelko::Ptr<Pfc::Config> const& pfcConfig)
    : status_(status), pfcDcbConfig_(pfcConfig) {
   // The bookkeeping must exist first, since the priority rebuild returns early without it. The
   // reactors come last: the replay's own writes reach none of them, and by then initialized_ is
   // set, so handlePfcPrioritiesChange no longer ignores the entries handed to it on attaching.
   // Those entries hold the values just recorded, so the counts stay as they are.
   startUp([&] {
      pfcStatusIs();
      handleInitialized();
      attachPortEntryReactors();
   });
}

// The DCB configuration keeps its settings and port entries.
PfcStatusSm::~PfcStatusSm() {
   // The reactors reach back to this machine, so they are detached here, before its members are
   // destroyed, and ahead of the bookkeeping their priority handler updates.
   tearDown([&] {
      intfPfcStatusSmDelAll();
      detachPortEntryReactors();
      pfcStatus_.reset();
   });
}

// The clear requests are not replayed: a request standing in the status
// was passed on when it was made.
void PfcStatusSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "PfcStatusSm::handleInitialized");
   PELKO_ASSERT(!initialized());
#define QOS_PFC_STATUS_REPLAY(handler, ...) handler();
   QOS_PFC_STATUS_SETTINGS(QOS_PFC_STATUS_REPLAY)
   if (status_)
      status_->hwMonitoredPriForEach([&](Pelko::U8 pri, bool) { handleHwMonitoredPri(pri); });
   dropStaleMonitoredPriorities();
   QOS_PFC_STATUS_OVERRIDE(QOS_PFC_STATUS_REPLAY)
#undef QOS_PFC_STATUS_REPLAY
   deleteStalePortEntries();
   // Each machine writes its port entry while it is constructed, so this loop has to finish before
   // the priorities are rebuilt from the entries.
   if (status_) {
      intfPfcStatusSm_.reserve(status_->intfStatusSize());
      status_->intfStatusForEach([&](Plexa::IntfId const& intfId, auto const& entry) {
         if (followsPort(intfId)) intfPfcStatusSmIs(entry, pfcDcbConfig_);
      });
   }
   // Counts from scratch: if two entries both carry priorities 0x08, class 3 ends with a count of
   // 2 and is lossless.
   updatePfcPriorities();
   // Set last: until then handlePfcPrioritiesChange returns at once, so no entry is counted both
   // there and by the rebuild.
   initialized_ = true;
}

bool PfcStatusSm::followsPort(Plexa::IntfId const& intfId) const {
   return !Plexa::FabricIntfId::isFabricIntfId(intfId);
}

void PfcStatusSm::dropStaleMonitoredPriorities() {
   if (!pfcDcbConfig_) return;
   std::vector<Pelko::U8> stale;
   pfcDcbConfig_->hwMonitoredPriForEach([&](Pelko::U8 pri, bool) {
      if (pri > Pfc::maxPriority) stale.push_back(pri);
   });
   for (Pelko::U8 const pri : stale) pfcDcbConfig_->hwMonitoredPriDel(pri);
}

void PfcStatusSm::deleteStalePortEntries() {
   // With no status to compare against, no entry can be judged and all are left in place.
   if (!status_ || !pfcDcbConfig_) return;
   pfcDcbConfig_->portConfigForEach([&](Pelko::String const& name, auto const&) {
      // Stale until proven otherwise: when the name makes no interface id, the constructor throws
      // RangeException, the empty catch leaves the flag set and the entry is deleted.
      bool stale = true;
      try {
         Plexa::IntfId const intfId(name);
         stale = !followsPort(intfId) || !status_->intfStatus(intfId);
      } catch (Pelko::RangeException const&) {
      }
      if (stale) pfcDcbConfig_->portConfigDel(name);
   });
}

void PfcStatusSm::handleIntfStatus(Plexa::IntfId const& intfId) {
   TRACE_AT(tracer(), 8, "PfcStatusSm::handleIntfStatus ( {} )", intfId);
   if (!followsPort(intfId) || !status_) return;
   Pelko::Ptr<Qos::IntfStatus const> const entry = status_->intfStatus(intfId);
   // A machine left for an earlier status of the interface (replaced while
   // notifications were off) makes way for a new one.
   intfPfcStatusSm_.follow<PortRules>(intfId, entry, *this);
}

Pelko::Ptr<IntfPfcStatusSm> PfcStatusSm::intfPfcStatusSmIs(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   nonNullArg(intfStatus, {"intfStatus", owner});
   return intfPfcStatusSm_.is(
       intfStatus->intfId(),
       [&](IntfPfcStatusSm const& sm) {
          return sm.intfStatus() == intfStatus && sm.pfcDcbConfig() == pfcConfig;
       },
       [&] { return IntfPfcStatusSm::IntfPfcStatusSmIs(intfStatus, pfcConfig); },
       {"intfPfcStatusSm", owner});
}

Pelko::Ptr<IntfPfcStatusSm> PfcStatusSm::intfPfcStatusSmDel(Plexa::IntfId const& intfId) {
   return intfPfcStatusSm_.del(intfId);
}

// Bookkeeping already present is kept with its counts; a new one is made only when there is none.
Pelko::Ptr<PfcStatus> PfcStatusSm::pfcStatusIs() {
   if (!pfcStatus_) pfcStatus_ = PfcStatus::PfcStatusIs();
   return pfcStatus_;
}

// Gives the bookkeeping to the caller. While the mirror holds none, changes of port priorities are
// not counted.
Pelko::Ptr<PfcStatus> PfcStatusSm::pfcStatusDel() {
   return std::move(pfcStatus_);
}

}  // namespace Qos::Agent
