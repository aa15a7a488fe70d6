/*
 * Keeps one child machine per interface of the QoS status collection and walks that collection
 * separately for each stream, while events from the children are passed up to the parent's stream
 * functions. Notifications and scans meet in followEntry, which makes, keeps, replaces or retires
 * the child to match the current entry. A stream is scanned in two passes: the first ends while
 * the parent still drops events, the second starts once the parent has marked its initial scan
 * done and accepts them. A scan that must stop early leaves a bookmark, and the stream's task, if
 * there is one, is scheduled to go on from there.
 */
#include "Qos/MapStatus/QosStatusSm0.h"

#include "Qos/MapStatus/IntfStatusSm1.h"
#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/MapStatus/TracePrint.h"
#include "platform/Kiv/Errors.h"
#include "platform/Pelko/Assert.h"
#include "platform/Zun/InReactor.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

namespace {

using MapStatus::traceUnit;

}  // namespace

Pelko::Ptr<QosStatusSm0> QosStatusSm0::QosStatusSm0Is(
    Pelko::Ptr<Qos::Status const> const& qosStatus, Root* root) {
   return switchedOn(qosStatus, root);
}

QosStatusSm0::QosStatusSm0(Pelko::Ptr<Qos::Status const> const& qosStatus, Root* parent)
    : qosStatus_(qosStatus), parent_(parent) {
   // Runs after both members are set, so the step passed in can already use the status and the
   // parent.
   startUp([&] { handleInitialized(); });
}

QosStatusSm0::~QosStatusSm0() {
   // Only drops the children from the map. Unlike retireChild, it neither calls their doDeleteAll
   // nor clears their parent.
   tearDown([&] { childSmIntfStatusQosIntfStatusPtrConstDelAll(); });
}

SmInput<Runa::Task> const& QosStatusSm0::taskSlot(Stream s) const {
   switch (s) {
      case Stream::cos:
         return cosTask_;
      case Stream::dscp:
         return dscpTask_;
      default:
         return expTask_;
   }
}

// The pointer is copied before the slot is cleared, so the caller still holds the task that was
// taken out, or null if there was none.
Pelko::Ptr<Runa::Task> QosStatusSm0::taskDel(Stream s) {
   Pelko::Ptr<Runa::Task> task = taskSlot(s).get();
   inputIs(taskSlot(s), Pelko::Ptr<Runa::Task>());
   return task;
}

Pelko::Platform::DebugHandler const* QosStatusSm0::traceHandle() const {
   return parent_ ? parent_->traceHandler() : nullptr;
}

// False without a parent, so a stream in scanCompleteFirstPass then keeps counting as complete and
// gets no second pass.
bool QosStatusSm0::initialScanDone() const {
   return parent_ && parent_->initialScanDone();
}

bool QosStatusSm0::synchronous() const {
   return parent_ && parent_->synchronous();
}

// A stream without a task has nothing to resume it later, and a reactor call runs to its end, so
// neither yields here whatever the task would say.
bool QosStatusSm0::shouldYield(Stream s) const {
   Runa::Task const* const t = task(s).ptr();
   return t && !inReactor() && t->taskShouldYield();
}

bool QosStatusSm0::inTask(Stream s) const {
   Runa::Task const* const t = task(s).ptr();
   return t && t->taskCurrentlyRunning();
}

// The same state gives two answers: scanCompleteFirstPass is complete while the parent's initial
// scan is open, and incomplete as soon as that is done. This is what lets the next doInputScan
// walk the collection again without any reset of the state.
bool QosStatusSm0::inputScanComplete(Stream s) const {
   Pelko::U8 const state = scan(s).state;
   return state == scanComplete || (state == scanCompleteFirstPass && !initialScanDone());
}

// Wraps the plain name in the name type of its stream. An absent name stays absent and is still
// sent, since the parent turns it into the kind's default map name; without a parent the event is
// dropped.
void QosStatusSm0::onChildEvent(Stream s, Plexa::IntfId const& intfId,
                                Kiv::Optional<Pelko::String> const& name) {
   if (!parent_) return;
   switch (s) {
      case Stream::cos:
         parent_->eventToCosStream(
             intfId, name ? Kiv::Optional<Qos::CosToTcProfileName>(*name) : std::nullopt);
         break;
      case Stream::dscp:
         parent_->eventToDscpStream(
             intfId, name ? Kiv::Optional<Qos::DscpToTcMapName>(*name) : std::nullopt);
         break;
      default:
         parent_->eventToExpStream(
             intfId, name ? Kiv::Optional<Qos::ExpToTcProfileName>(*name) : std::nullopt);
         break;
   }
}

void QosStatusSm0::onChildEvent0(Plexa::IntfId const& intfId,
                                 Kiv::Optional<Qos::CosToTcProfileName> const& name) {
   if (parent_) parent_->eventToCosStream(intfId, name);
}

void QosStatusSm0::onChildEvent1(Plexa::IntfId const& intfId,
                                 Kiv::Optional<Qos::DscpToTcMapName> const& name) {
   if (parent_) parent_->eventToDscpStream(intfId, name);
}

void QosStatusSm0::onChildEvent2(Plexa::IntfId const& intfId,
                                 Kiv::Optional<Qos::ExpToTcProfileName> const& name) {
   if (parent_) parent_->eventToExpStream(intfId, name);
}

Pelko::Ptr<IntfStatusSm1> QosStatusSm0::childSmIntfStatusQosIntfStatusPtrConst(
    Plexa::IntfId const& intfId) const {
   auto const it = children_.find(intfId);
   return it == children_.end() ? nullptr : it->second;
}

// Asking again with the same status object returns the existing child with its parent set anew. A
// different status object for a known interface throws, so a caller that wants to swap it must
// remove the old child first, as replaceChild does.
Pelko::Ptr<IntfStatusSm1> QosStatusSm0::childSmIntfStatusQosIntfStatusPtrConstIs(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, QosStatusSm0* parent,
    Plexa::IntfId const& intfId) {
   if (auto const it = children_.find(intfId); it != children_.end()) {
      Pelko::Ptr<IntfStatusSm1> const& child = it->second;
      if (child->intfStatus() != intfStatus)
         Kiv::Impl::throwMutatorReinstantiating(
             "childSmIntfStatusQosIntfStatusPtrConst",
             "Qos::Agent::ZundelCode::QosMapStatusSm::QosStatusSm0");
      child->parentIs(parent);
      return child;
   }
   Pelko::Ptr<IntfStatusSm1> made = IntfStatusSm1::IntfStatusSm1Is(intfStatus, parent, intfId);
   children_.insert_or_assign(intfId, made);
   return made;
}

Pelko::Ptr<IntfStatusSm1> QosStatusSm0::childSmIntfStatusQosIntfStatusPtrConstDel(
    Plexa::IntfId const& intfId) {
   auto const it = children_.find(intfId);
   if (it == children_.end()) return nullptr;
   // Moved out before the erase, so the child outlives its map entry until the caller lets go of
   // the returned pointer.
   Pelko::Ptr<IntfStatusSm1> removed = std::move(it->second);
   children_.erase(it);
   return removed;
}

void QosStatusSm0::childSmIntfStatusQosIntfStatusPtrConstDelAll() {
   // Walks a copy of the keys because each deletion erases from children_, which would invalidate
   // an iterator over it.
   for (auto const& intfId : childKeys()) childSmIntfStatusQosIntfStatusPtrConstDel(intfId);
}

void QosStatusSm0::handleIntfStatusReactor(Plexa::IntfId const& intfId) {
   // The guard spans the whole call, so a scan started from inside it does not yield.
   Zun::Gen::InReactor const inReactor(this);
   handleIntfStatus(intfId);
}

void QosStatusSm0::handleIntfStatus(Plexa::IntfId const& intfId) {
   if (!initialized()) return;
   // Reads the entry as it is now, not as it was when the event was raised. A missing collection
   // is treated like a removed entry and retires the child.
   followEntry(intfId, qosStatus_ ? qosStatus_->intfStatus(intfId) : nullptr);
}

// Four cases: no entry retires any child and returns null; no child makes one; a child of another
// status object is replaced; a child of this one is kept. Calling it again for an unchanged entry
// is harmless, which the scans rely on when they go over interfaces twice.
Pelko::Ptr<IntfStatusSm1> QosStatusSm0::followEntry(
    Plexa::IntfId const& intfId, Pelko::Ptr<Qos::IntfStatus const> const& entry) {
   ZUN_TRACE(traceHandle(), 8, traceUnit, "QosStatusSm0::handleIntfStatus", "k: {}",
             intfId.stringValue());
   auto const held = children_.find(intfId);
   if (!entry) {
      if (held != children_.end()) retireChild(intfId);
      return nullptr;
   }
   if (held == children_.end()) {
      Pelko::Ptr<IntfStatusSm1> made = IntfStatusSm1::IntfStatusSm1Is(entry, this, intfId);
      children_.insert_or_assign(intfId, made);
      return made;
   }
   Pelko::Ptr<IntfStatusSm1> const child = held->second;
   if (child->intfStatus() != entry) return replaceChild(child, entry, intfId);
   child->parentIs(this);
   return child;
}

// Tests the entry's own parent rather than its key, so an entry made anew under the same interface
// does not pass for the old one. Null gives false, which sends a walk back to the first key.
bool QosStatusSm0::stillHeld(Pelko::Ptr<Qos::IntfStatus const> const& entry) const {
   return entry && qosStatus_ && entry->parent() == qosStatus_.get().ptr();
}

std::vector<Plexa::IntfId> QosStatusSm0::childKeys() const {
   std::vector<Plexa::IntfId> keys;
   keys.reserve(children_.size());
   for (auto const& entry : children_) keys.push_back(entry.first);
   return keys;
}

// The interface must have a child, as the pointer is used unchecked; both callers test for it
// first.
void QosStatusSm0::retireChild(Plexa::IntfId const& intfId) {
   Pelko::Ptr<IntfStatusSm1> const child = childSmIntfStatusQosIntfStatusPtrConst(intfId);
   // Done while the child still has its parent, since clearing the parent first would cut off what
   // it has to retract.
   child->doDeleteAll();
   child->parentIs(nullptr);
   childSmIntfStatusQosIntfStatusPtrConstDel(intfId);
}

// A status object replaced under the same interface (removed and made anew
// while this machine had not yet heard of the removal): the old machine
// goes without retracting anything and the new one hands on every value at
// once, which the streams' caches turn into a move from the old maps.
Pelko::Ptr<IntfStatusSm1> QosStatusSm0::replaceChild(Pelko::Ptr<IntfStatusSm1> const& old,
                                                     Pelko::Ptr<Qos::IntfStatus const> const& entry,
                                                     Plexa::IntfId const& intfId) {
   // Holds the old machine through its removal from the map, even if the caller's reference is to
   // the map's own pointer.
   Pelko::Ptr<IntfStatusSm1> const gone = old;
   gone->parentIs(nullptr);
   // Must come before the new child is made, because the Is function throws when it finds a child
   // with another status object.
   childSmIntfStatusQosIntfStatusPtrConstDel(intfId);
   Pelko::Ptr<IntfStatusSm1> const made =
       childSmIntfStatusQosIntfStatusPtrConstIs(entry, this, intfId);
   for (Stream const s : MapStatus::streams) made->doInputScan(s);
   return made;
}

void QosStatusSm0::doDeleteAll() {
   ZUN_TRACE(traceHandle(), 9, traceUnit, "QosStatusSm0::doDeleteAll", "");
   // Works from a copied key list and looks up each key again, as retiring one child may change
   // the map and retireChild needs a child to be there.
   for (auto const& intfId : childKeys())
      if (children_.count(intfId)) retireChild(intfId);
}

void QosStatusSm0::doInitializeTask() {
   // Without tasks shouldYield is false, so a synchronous machine walks the whole collection in
   // one call unless a child is left incomplete.
   if (synchronous() || !parent_) return;
   Zun::SmControl const& control = parent_->zundelControl();
   for (Stream const s : MapStatus::streams) {
      MapStatus::withKind(s, [&](auto kind) {
         taskIs(s, control.scheduler(), control.taskPriority(), decltype(kind)::scanTaskName);
      });
   }
}

void QosStatusSm0::taskIs(Stream s, Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                          Runa::TaskPriority priority, Pelko::String const& name) {
   // The scan starts only if inputIs returns true for the slot.
   if (inputIs(taskSlot(s), MapStatus::taskFor(task(s), scheduler, priority, name))) doInputScan(s);
}

void QosStatusSm0::doInputScan() {
   if (!initialized()) return;
   ZUN_TRACE(traceHandle(), 9, traceUnit, "QosStatusSm0::doInputScan", "");
   for (Stream const s : MapStatus::streams) {
      Pelko::Ptr<Runa::Task> const t = task(s);
      // A task that already has work counted, for example by yieldAt, is scheduled and the scan
      // left to it; otherwise the scan runs right here.
      if (!synchronous() && t && t->taskWorkCount() != 0)
         t->scheduleTask();
      else
         doInputScan(s);
   }
}

// Where a yielded scan goes on: at its bookmark while that still names the
// status it named, else from the first entry again (the collection keeps
// insertion order, so the place of a removed or re-made entry is lost).
// Going over interfaces again does no harm: a machine emits once per pass.
Plexa::IntfId const* QosStatusSm0::resumePoint(StreamScan const& sc) const {
   if (stillHeld(sc.bookmarkEntry)) return &sc.bookmark;
   return qosStatus_->intfStatusFirstKey();
}

// The same for the interface after one just handled.
Plexa::IntfId const* QosStatusSm0::nextAfter(Plexa::IntfId const& intfId,
                                             Pelko::Ptr<Qos::IntfStatus const> const& entry) const {
   if (stillHeld(entry)) return qosStatus_->intfStatusNextKey(intfId);
   return qosStatus_->intfStatusFirstKey();
}

// Handles one entry at a time and counts it before asking whether to yield, so a run stopped by
// its task has moved on by at least one entry. With 6 interfaces and a yield after the second,
// count is 2 and the bookmark is the third; a yield after the sixth finds no next key and finishes
// instead.
void QosStatusSm0::doInputScan(Stream s) {
   if (!initialized()) return;
   MapStatus::withKind(s, [&](auto kind) {
      using Kind = decltype(kind);
      StreamScan& sc = scan(s);
      bool const resumed = sc.state == scanYielded;
      ZUN_TRACE(traceHandle(), 9, traceUnit, Kind::scanFunction, "");
      ZUN_TRACE(
          traceHandle(), 9, traceUnit, Kind::scanFunction,
          " scan complete: {} resumed: {} scan: {}", inputScanComplete(s), resumed,
          parent_ && parent_->inputSmScanState() && parent_->inputSmScanState()->streamScan(s));
      if (inputScanComplete(s)) return;
      // Keeps this machine alive while children and parent are called. The pointer is taken only
      // if references to the machine already exist.
      Pelko::Ptr<QosStatusSm0> const self(references() ? this : nullptr);
      Pelko::U64 count = 0;
      Plexa::IntfId const* k = nullptr;
      if (qosStatus_) k = resumed ? resumePoint(sc) : qosStatus_->intfStatusFirstKey();
      while (k) {
         // Copied because k may point at sc.bookmark or into the collection, and both can change
         // before the key is last used.
         Plexa::IntfId const intfId = *k;
         Pelko::Ptr<Qos::IntfStatus const> const entry = qosStatus_->intfStatus(intfId);
         if (auto const child = followEntry(intfId, entry)) {
            child->doInputScan(s);
            // Bookmarks this same interface, not the next, and leaves it out of count, so the next
            // run visits the child again until its scan is complete.
            if (!child->inputScanComplete(s)) return yieldAt(s, intfId, "child", count);
         }
         ++count;
         Plexa::IntfId const* const next = nextAfter(intfId, entry);
         if (shouldYield(s)) {
            if (next) return yieldAt(s, *next, "", count);
            break;
         }
         k = next;
      }
      scanFinished(s);
   });
}

void QosStatusSm0::yieldAt(Stream s, Plexa::IntfId const& intfId, char const* label,
                           Pelko::U64 count) {
   MapStatus::withKind(s, [&](auto kind) {
      using Kind = decltype(kind);
      std::size_t const total = qosStatus_ ? qosStatus_->intfStatusSize() : 0;
      ZUN_TRACE(traceHandle(), 8, traceUnit, Kind::scanFunction,
                "{} {} yielding after {} iterations ({} total items)", "", label, count, total);
      StreamScan& sc = scan(s);
      sc.state = scanYielded;
      sc.bookmark = intfId;
      // The status object is stored beside the key so that resumePoint can tell whether the key
      // still names the same entry.
      sc.bookmarkEntry = qosStatus_ ? qosStatus_->intfStatus(intfId) : nullptr;
      // Without a task only the bookmark is kept, and the scan goes on when doInputScan is next
      // called.
      if (Pelko::Ptr<Runa::Task> const t = task(s)) {
         t->taskWorkCountInc(count);
         // The pending figure is the size of the whole collection, not what is left after the
         // bookmark.
         t->taskWorkPendingIs(total);
         t->scheduleTask();
      }
   });
}

void QosStatusSm0::scanFinished(Stream s) {
   MapStatus::withKind(s, [&](auto kind) {
      using Kind = decltype(kind);
      StreamScan& sc = scan(s);
      sc.bookmark = Plexa::IntfId();
      sc.bookmarkEntry.reset();
      char const* name = "QosStatusSm0 initial";
      // The first pass keeps the task because the second may need it to yield; only the second
      // pass gives it up.
      if (!initialScanDone()) {
         sc.state = scanCompleteFirstPass;
      } else {
         sc.state = scanComplete;
         name = "QosStatusSm0";
         taskDel(s);
      }
      if (parent_) {
         Pelko::Ptr<InputSmScanState> const flags = parent_->inputSmScanState();
         // Raised after state and bookmark are settled, so whatever reacts to it finds this
         // stream's pass finished. The parent lowers the flags between the passes, so each pass
         // can raise its own again.
         if (flags && !flags->streamScan(s)) flags->streamScanIs(s, true);
      }
      ZUN_TRACE(traceHandle(), 9, traceUnit, Kind::scanFunction,
                "{} scan, and parent scan, complete.", name);
   });
}

void QosStatusSm0::onNotificationActive(bool active) {
   // Each key is looked up again because switching one child may remove another.
   for (auto const& intfId : childKeys())
      if (auto const child = childSmIntfStatusQosIntfStatusPtrConst(intfId))
         child->hasNotificationActiveIs(active);
}

// The zombie test is repeated before each handler, so a machine that became one during an earlier
// handler gets no further call.
void QosStatusSm0::QosStatusHooks::onIntfStatus(Plexa::IntfId const& intfId) {
   if (!sm.zombie()) sm.handleIntfStatus2Reactor(intfId);
   if (!sm.zombie()) sm.handleIntfStatus1Reactor(intfId);
   if (!sm.zombie()) sm.handleIntfStatus0Reactor(intfId);
}

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
