/*
 * Mirrors one configured policer into the status entry of its name and signals changes through two
 * counters. The paths that raise a counter get the entry through statusEntry(), copy the values
 * with updateNamedPolicerStatus() and only then raise version or paramChangeVersion. The commit
 * handlers raise theirs without comparing, while the restart path compares first and leaves an
 * unchanged entry alone. The value copy does not include uniqueId, which the commit handlers and
 * the replacement path write themselves.
 */
#include "Qos/Policing/NamedPolicerSm.h"

#include <fmt/format.h>
#include <fmt/ostream.h>

#include <ostream>
#include <utility>

#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, NamedPolicerSm const& sm) {
   return os << "NamedPolicerSm( " << sm.name() << " )::";
}

NamedPolicerSm::NamedPolicerSm(Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig,
                               Pelko::Ptr<Qos::Status> status, NamedPolicerConfigSm* owner)
    : ChildSm(namedPolicerConfig, owner), status_(std::move(status)) {
   startUp([&] { handleInitialized(); });
}

NamedPolicerSm::~NamedPolicerSm() {
   tearDown();
}

std::string NamedPolicerSm::name() const {
   return namedPolicerConfig() ? namedPolicerConfig()->policerName() : std::string();
}

void NamedPolicerSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "{}handleInitialized", fmt::streamed(*this));
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   if (status_ && namedPolicerConfig()) status_->namedPolicerIs(name());
}

void NamedPolicerSm::doPrepareToDie() {
   TRACE_AT(tracer(), 8, "{}doPrepareToDie", fmt::streamed(*this));
   if (status_) status_->namedPolicerDel(name());
}

Pelko::Ptr<Qos::NamedPolicerStatus> NamedPolicerSm::statusEntry() {
   if (!status_ || !namedPolicerConfig()) return nullptr;
   if (auto const entry = status_->namedPolicer(name())) return entry;
   TRACE_AT(tracer(), 8, "{}Status for policer {} does not exist: made again", fmt::streamed(*this),
            name());
   return status_->namedPolicerIs(name());
}

void NamedPolicerSm::updateNamedPolicerStatus() {
   TRACE_AT(tracer(), 8, "{}updateNamedPolicerStatus", fmt::streamed(*this));
   auto const entry = statusEntry();
   if (!entry) return;
   // statusEntry() returns null without a configuration entry, so this dereference holds once a
   // status entry was obtained.
   auto const& c = *namedPolicerConfig();
   entry->sharedIs(c.shared());
   entry->cirIs(c.cir());
   entry->bcIs(c.bc());
   entry->pirIs(c.pir());
   entry->beIs(c.be());
   entry->cirUnitIs(c.cirUnit());
   entry->bcUnitIs(c.bcUnit());
   entry->pirUnitIs(c.pirUnit());
   entry->beUnitIs(c.beUnit());
}

void NamedPolicerSm::handleNamedPolicerConfigVersion() {
   TRACE_AT(tracer(), 8, "{}handleNamedPolicerConfigVersion", fmt::streamed(*this));
   auto const entry = statusEntry();
   if (!entry) return;
   updateNamedPolicerStatus();
   entry->uniqueIdIs(namedPolicerConfig()->uniqueId());
   // Raised last, so that whoever reacts to the counter finds the values and uniqueId already in
   // place. The raise is unconditional: a commit that changed no value still counts.
   entry->versionInc(1);
}

void NamedPolicerSm::handleNamedPolicerParamChangeVersion() {
   TRACE_AT(tracer(), 8, "{}handleNamedPolicerParamChangeVersion", fmt::streamed(*this));
   auto const entry = statusEntry();
   if (!entry) return;
   updateNamedPolicerStatus();
   entry->uniqueIdIs(namedPolicerConfig()->uniqueId());
   entry->paramChangeVersionInc(1);
}

void NamedPolicerSm::updateNamedPolicerStatusOnRestart() {
   TRACE_AT(tracer(), 8, "{}updateNamedPolicerStatusOnRestart", fmt::streamed(*this));
   auto const entry = statusEntry();
   if (!entry) return;
   auto const& c = *namedPolicerConfig();
   // Tested before the rates, and the branch returns: if shared and cir both differ, the copy
   // writes both and only version rises, by one.
   if (entry->shared() != c.shared()) {
      TRACE_AT(tracer(), 8, "Policer {} shared attribute changed.", name());
      updateNamedPolicerStatus();
      entry->versionInc(1);
      return;
   }
   // Units count as much as numbers: cir 100 on both sides with another cirUnit is a change.
   // However many of these values differ, paramChangeVersion rises by one.
   bool const changed = entry->cir() != c.cir() || entry->bc() != c.bc() ||
                        entry->pir() != c.pir() || entry->be() != c.be() ||
                        entry->cirUnit() != c.cirUnit() || entry->bcUnit() != c.bcUnit() ||
                        entry->pirUnit() != c.pirUnit() || entry->beUnit() != c.beUnit();
   if (!changed) return;
   TRACE_AT(tracer(), 8, "Policer {} rates/burst sizes changed.", name());
   updateNamedPolicerStatus();
   entry->paramChangeVersionInc(1);
}

// The status follows the entry the service policies now compare with.
void NamedPolicerSm::handleNamedPolicerConfigReplaced() {
   TRACE_AT(tracer(), 8, "{}handleNamedPolicerConfigReplaced", fmt::streamed(*this));
   updateNamedPolicerStatusOnRestart();
   // Written even if no value differed: a replacement with equal values raises neither counter,
   // yet the status takes the new uniqueId.
   if (auto const entry = statusEntry()) entry->uniqueIdIs(namedPolicerConfig()->uniqueId());
}

}  // namespace Qos::Agent
