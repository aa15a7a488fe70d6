// Re-resolution on inputs other than the configuration.
#include <string>
#include <vector>

#include "Qos/Config/Reresolution.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Config/TxQueuePopulation.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Without a status there is nothing to allocate into.
bool Reresolution::allocatesEverySubIntf() const {
   if (!in_.status) {
      TRACE_AT(configTracer(), 8, "ConfigSm::allocatesEverySubIntf no status");
      return false;
   }
   // True implies that both the status and the configuration exist; the callers rely on this when
   // they dereference the status.
   return in_.config && in_.config->subIntfTxQueueAllocationAlways();
}

void Reresolution::handleSubIntStatusDir() {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleSubIntStatusDir");
   // The walk this starts tests both conditions again, so it can also be entered directly.
   if (in_.subIntfStatusDir && allocatesEverySubIntf()) handleSubIntfAllocationForDefaultShape();
}

void Reresolution::handleSubIntfAllocationForDefaultShape() {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleSubIntfAllocationForDefaultShape");
   if (!allocatesEverySubIntf() || !in_.subIntfStatusDir) return;
   in_.subIntfStatusDir->intfStatusForEach([&](Plexa::IntfId const& subIntf, auto const&) {
      // Sub-interfaces that have a status are skipped, so repeating the walk resolves only those
      // still lacking one.
      if (!in_.status->intfStatus(subIntf)) owner_.updateIntfStatus(subIntf);
   });
}

// A sub-interface that has a status already keeps it; one that left the
// directory is not handled here either.
void Reresolution::handleSubIntfAllocationForDefaultShape(Plexa::IntfId const& subIntf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleSubIntfAllocationForDefaultShape subIntf : {}",
            subIntf);
   // The order of the tests matters: the first one proves the status non-null for the second.
   if (!allocatesEverySubIntf() || in_.status->intfStatus(subIntf)) return;
   owner_.updateIntfStatus(subIntf);
}

// The numbers are taken first: re-resolving a sub-interface may change
// the set being walked.
void Reresolution::handleShapedLagSubIntfLoadbalance() {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleShapedLagSubIntfLoadbalance");
   std::vector<Plexa::IntfId> subIntfs;
   numbering_.lagToSharedShapingLagSubIntfMapForEach(
       [&](Plexa::IntfId const& lag, auto const& shared) {
          // A LAG whose entry is null adds no sub-interfaces.
          if (!shared) return;
          shared->lagSubIntfNumForEach([&](Pelko::U32 n) {
             // Rebuilds the sub-interface's name from the LAG and the number: a LAG named
             // Port-Channel5 and number 12 give Port-Channel5.12.
             std::string const name = lag.stringValue() + "." + std::to_string(n);
             TRACE_AT(configTracer(), 8, "Portchannel SubIntf = {}", name);
             subIntfs.emplace_back(name);
          });
       });
   for (auto const& subIntf : subIntfs) owner_.updateIntfStatus(subIntf);
}

// Only the tx-queues are recomputed; the rest of the status stays.
void Reresolution::handleQosTmMappingSchedulerMode(Plexa::IntfId const& intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleQosTmMappingSchedulerMode ( intfId = {} )", intf);
   if (auto const intfConfig = in_.config ? in_.config->intfConfig(intf) : nullptr)
      txQueues_.populateTxQueues(intfConfig, intf);
}

// Interfaces without configuration keep their status.
void Reresolution::handlePfcGlobalEnabled() {
   TRACE_AT(configTracer(), 8, "ConfigSm::handlePfcGlobalEnabled");
   configTracer().record(8, "void Qos::Agent::ConfigSm::handlePfcGlobalEnabled()");
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { owner_.updateIntfStatus(intf); });
}

namespace {

// What each reactor's entity's changes ask of the re-resolution.
struct TmMappingHooks {
   Reresolution& r;
   void onSchedulerMode1P(Plexa::IntfId const& intf) { r.handleQosTmMappingSchedulerMode(intf); }
};
// A directory change arrives as an entry name only, so the handler looks the entry up again to
// learn whether it was added, replaced or removed.
struct SliceHwStatusDirHooks {
   Reresolution& r;
   void onEntry(std::string const& name) { r.sliceHwStatusReactorIs(name); }
};
// The hook carries no slice name: a change in one slice re-resolves the shared-shaping
// sub-interfaces of every LAG in the map.
struct SliceHwStatusHooks {
   Reresolution& r;
   void onShapedLagSubIntfLoadbalance() { r.handleShapedLagSubIntfLoadbalance(); }
};

// The common path of the three reactors: the guarded call supplies the owner, the hooks wrap it,
// and the entity's dispatch turns the attribute into a hook call. A new reactor needs only its
// entity type and a hooks struct whose method names match that dispatch.
template <class Entity, class Hooks>
void deliver(Reresolution* owner, Pelko::FieldId attr, void const* key) {
   runGuarded(owner, [&](Reresolution& r) {
      // The hooks live on the stack for this one dispatch, so a plain reference to the owner is
      // enough.
      Hooks hooks{r};
      Entity::kivDispatch(hooks, attr, key);
   });
}

}  // namespace

void Reresolution::TmMappingReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   deliver<Qos::TmMapping, TmMappingHooks>(owner(), attr, key);
}

void Reresolution::SliceHwStatusDirReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   deliver<Kiv::Dir, SliceHwStatusDirHooks>(owner(), attr, key);
}

void Reresolution::SliceHwStatusReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   deliver<Qos::SliceHwStatus, SliceHwStatusHooks>(owner(), attr, key);
}

// The slice reactor of a directory entry follows the entry now there; an
// entry that is or was a slice's status re-resolves the shared shaping.
void Reresolution::sliceHwStatusReactorIs(std::string const& name) {
   auto const slice = in_.sliceHwStatusDir->entryOf<Qos::SliceHwStatus>(name);
   // Read before the collection changes: after the del below, the lookup would find nothing and a
   // removed slice would not trigger the re-resolution.
   bool const wasSlice = sliceHwStatusReactor_.find(name) != nullptr;
   if (slice)
      sliceHwStatusReactor_.is(name, slice, false,
                               [&] { return Pelko::make<SliceHwStatusReactor>(slice, this); });
   else
      sliceHwStatusReactor_.del(name);
   // For an entry of another kind both are false, and nothing is re-resolved.
   if (slice || wasSlice) handleShapedLagSubIntfLoadbalance();
}

// For each input that is present, makes its reactor, switches notifications on, and then handles
// the entries the input already holds through the same handlers that later changes use. An absent
// input is skipped, and its reactor stays unset.
void Reresolution::inputReactorsBind() {
   if (in_.qosTmMapping) {
      tmMappingReactor_ = Pelko::make<TmMappingReactor>(in_.qosTmMapping, this);
      tmMappingReactor_->hasNotificationActiveIs(true);
      // Copied before handling, so the walk over the mapping is finished before any tx-queues are
      // recomputed.
      std::vector<Plexa::IntfId> intfs;
      in_.qosTmMapping->schedulerMode1PForEach([&](Plexa::IntfId const& i) { intfs.push_back(i); });
      for (auto const& intf : intfs) handleQosTmMappingSchedulerMode(intf);
   }
   if (in_.sliceHwStatusDir) {
      sliceHwStatusDirReactor_ = Pelko::make<SliceHwStatusDirReactor>(in_.sliceHwStatusDir, this);
      sliceHwStatusDirReactor_->hasNotificationActiveIs(true);
      // The names are gathered first here too, since handling one can re-resolve interfaces. With
      // three slices present, the shared shaping is re-resolved three times, once per slice.
      std::vector<std::string> names;
      in_.sliceHwStatusDir->entityPtrIteratorConst(
          [&](std::string const& name, auto const&) { names.push_back(name); });
      for (auto const& name : names) sliceHwStatusReactorIs(name);
   }
}

namespace {

// Leaves the pointer null, so unbinding twice, or without an earlier bind, does nothing.
template <class Reactor>
void unbind(Pelko::Ptr<Reactor>& reactor) {
   if (!reactor) return;
   // The reset below drops only this reference. Clearing the owner and the notifications first
   // means that a reactor still held elsewhere no longer reaches this object.
   reactor->ownerIs(nullptr);
   reactor->hasNotificationActiveIs(false);
   reactor.reset();
}

}  // namespace

// The directory reactor goes before the slice reactors, so that no directory change can add a
// slice reactor once they are cleared.
void Reresolution::inputReactorsUnbind() {
   unbind(tmMappingReactor_);
   unbind(sliceHwStatusDirReactor_);
   sliceHwStatusReactor_.delAll();
}

}  // namespace Qos::Agent
