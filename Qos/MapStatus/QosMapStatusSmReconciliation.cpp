// Start-up of the map status program's outputs: the end of the first scan
// pass, and the deletion scan that removes from an output what was left from
// an earlier run and no interface uses any more.
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/MapStatus/TracePrint.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent {

namespace {

using MapStatus::traceUnit;

// Where a walk over an ordered collection resumes at `key`: the key itself
// while it is there, else the one after it, also when the key was removed
// while the walk waited.
template <class K, class Find, class Next>
K const* resumeAt(K const& key, Find&& find, Next&& next) {
   if (K const* here = find(key)) return here;
   return next(key);
}

}  // namespace

void QosMapStatusSm::handleInitialScanDone() {
   if (initialScanDone_) return;
   bool stop = false;
   MapStatus::forEachOutputKind([&](auto kind) {
      using Kind = decltype(kind);
      if (stop || (inputSmScanState_ && inputSmScanState_->streamScan(Kind::stream))) return;
      ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialScanDone", Kind::scanFalseTrace);
      stop = true;
   });
   if (stop) return;
   if (!qosStatusSm0_) {
      ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialScanDone",
                "Initial scan yielding for child SM QosMapStatusSm.");
      return;
   }
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialScanDone",
             "Initial scan done for child SMs. Now scanning with events triggered.");
   initialScanDone_ = true;
   Pelko::Ptr<InputSmScanState> const state = inputSmScanState_.get();
   state->expStreamScanIs(false);
   state->dscpStreamScanIs(false);
   state->cosStreamScanIs(false);
   Pelko::Ptr<QosStatusSm0> const child = qosStatusSm0_;
   if (child->initialized()) child->doInputScan();
   if (!state->idle()) state->idleIs(true);
   handleInputReadyAll();
}

template <class Kind>
void QosMapStatusSm::handleInputReady(Output<Kind>& out) {
   if (!initialized_) return;
   ZUN_TRACE(traceHandler(), 9, traceUnit, Kind::readyFunction, "");
   Pelko::Ptr<OutputState> const state = outputState_;
   if (state && state->outputReady(Kind::stream)) {
      ZUN_TRACE(traceHandler(), 9, traceUnit, Kind::readyFunction,
                " already ready, not reconciling.");
      return;
   }
   if (!inputSmScanState_ || !inputSmScanState_->allStreamScans()) return;
   if (!initialScanDone_) {
      handleInitialScanDone();
      return;
   }
   ZUN_TRACE(traceHandler(), 9, traceUnit, Kind::readyFunction, Kind::scansCompleteTrace);
   if (out.reconciling && !deletionScan(out)) return;
   out.reconciling = false;
   out.seen.clear();
   if (state && !state->outputReady(Kind::stream)) state->outputReadyIs(Kind::stream, true);
}

template <class Kind>
bool QosMapStatusSm::deletionScanYields(Output<Kind> const& out, Pelko::U64 count) const {
   if (synchronous_ || count == 0) return false;
   Runa::Task const* const task = out.task.get().ptr();
   return task && (!task->taskCurrentlyRunning() || task->taskShouldYield());
}

// Walks the output map entry by map entry and name by name, removing each
// name that the merge has not touched since start-up and each entry left
// without names. A run that must yield bookmarks the item it has not handled
// yet and hands the rest to the output's task.
template <class Kind>
bool QosMapStatusSm::deletionScan(Output<Kind>& out) {
   using Key = MapStatus::OutputKey<Kind>;
   Pelko::Ptr<QosLib::QosMapAssociationConfig> const entity = out.entity;
   Pelko::U64 count = 0;
   Pelko::U64 deletions = 0;
   bool resuming = out.useBookmark;
   Key key = resuming ? out.bookmark : Key();
   auto const yield = [&] {
      out.bookmark = key;
      out.useBookmark = true;
      ZUN_TRACE(traceHandler(), 9, traceUnit, Kind::readyFunction,
                "Yielding in reconciliation processing after processing {} items, including {} "
                "deletions .",
                count, deletions);
      Pelko::Ptr<Runa::Task> const task = out.task.get();
      task->taskWorkCountInc(count);
      task->scheduleTask();
      return false;
   };
   QosLib::QosMap const* map = nullptr;
   if (entity) {
      map = resuming && key.k0Valid
                ? resumeAt(
                      key.k0,
                      [&](auto const& k) { return entity->qosMapToId().find(k) ? &k : nullptr; },
                      [&](auto const& k) { return entity->qosMapToIdNextKey(k); })
                : entity->qosMapToIdFirstKey();
   }
   while (map) {
      QosLib::QosMap const current = *map;
      if (resuming && !current.isEq(key.k0)) key.k1Valid = false;
      key.k0 = current;
      key.k0Valid = true;
      if (deletionScanYields(out, count)) return yield();
      Pelko::Ptr<QosLib::QosMapToId> const entry = entity->qosMapToId(current);
      Pelko::String const* id =
          resuming && key.k1Valid
              ? resumeAt(
                    key.k1, [&](auto const& k) { return entry->id(k) ? &k : nullptr; },
                    [&](auto const& k) { return entry->idNextKey(k); })
              : entry->idFirstKey();
      while (id) {
         Pelko::String const name = *id;
         key.k1 = name;
         key.k1Valid = true;
         if (deletionScanYields(out, count)) return yield();
         if (!out.seen.contains(key)) {
            ++deletions;
            entry->idDel(name);
         }
         ++count;
         id = entry->idNextKey(name);
      }
      if (entry->idSize() == 0) {
         ++deletions;
         entity->qosMapToIdDel(current);
      }
      ++count;
      key.k1Valid = false;
      resuming = false;
      map = entity->qosMapToIdNextKey(current);
   }
   ZUN_TRACE(traceHandler(), 9, traceUnit, Kind::readyFunction,
             "Deletion scan for reconciliation is done, last task run processed {} items, "
             "deleting {} items.",
             count, deletions);
   if (Pelko::Ptr<Runa::Task> const task = taskDel(out.task)) task->taskWorkCountInc(count);
   out.bookmark = Key();
   out.useBookmark = false;
   return true;
}

template void QosMapStatusSm::handleInputReady(Output<MapStatus::CosKind>&);
template void QosMapStatusSm::handleInputReady(Output<MapStatus::DscpKind>&);
template void QosMapStatusSm::handleInputReady(Output<MapStatus::ExpKind>&);

}  // namespace Qos::Agent
