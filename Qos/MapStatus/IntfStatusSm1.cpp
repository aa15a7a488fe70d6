/*
 * Reports one interface's names, stream by stream, to the parent QosStatusSm0, which does the
 * further work. Changes arrive through the hooks and scans through doInputScan(); both end in
 * handle(), which sends the current value under the interface's key. Scan progress is kept per
 * stream in states_, while the in-reactor and initial-scan state is the parent's.
 */
#include "Qos/MapStatus/IntfStatusSm1.h"

#include "Qos/MapStatus/QosMapStatusSm.h"
#include "Qos/MapStatus/TracePrint.h"
#include "platform/Pelko/Assert.h"
#include "platform/Zun/InReactor.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

namespace {

using MapStatus::traceUnit;

}  // namespace

Pelko::Ptr<IntfStatusSm1> IntfStatusSm1::IntfStatusSm1Is(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, QosStatusSm0* parent,
    Plexa::IntfId const& intfId) {
   return switchedOn(intfStatus, parent, intfId);
}

IntfStatusSm1::IntfStatusSm1(Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
                             QosStatusSm0* parent, Plexa::IntfId const& intfId)
    : intfStatus_(intfStatus), parent_(parent), smKey_(intfId) {
   startUp([&] { handleInitialized(); });
}

IntfStatusSm1::~IntfStatusSm1() {
   tearDown();
}

Pelko::Platform::DebugHandler const* IntfStatusSm1::traceHandle() const {
   return parent_ ? parent_->traceHandle() : nullptr;
}

bool IntfStatusSm1::initialScanDone() const {
   // Without a parent this is false, so a first-pass scan then still counts as complete.
   return parent_ && parent_->initialScanDone();
}

bool IntfStatusSm1::synchronous() const {
   return parent_ && parent_->synchronous();
}

void IntfStatusSm1::inReactorIs(bool inReactor) {
   if (parent_) parent_->inReactorIs(inReactor);
}

bool IntfStatusSm1::inReactor() const {
   return parent_ && parent_->inReactor();
}

bool IntfStatusSm1::inputScanComplete(Stream s) const {
   Pelko::U8 const state = inputScanState(s);
   // A first-pass mark holds only until the parent's initial scan is done. A stream scanned before
   // that is skipped if asked again, then scanned once more afterwards and marked scanComplete for
   // good.
   return state == scanComplete || (state == scanCompleteFirstPass && !initialScanDone());
}

void IntfStatusSm1::handle(Stream s) {
   if (!initialized() || !parent_ || !intfStatus_) return;
   MapStatus::withKind(s, [&](auto kind) {
      using Kind = decltype(kind);
      // The name is read now rather than carried by the event, so a late or repeated call sends
      // the latest value.
      parent_->onChildEvent(s, smKey_, Kind::nameOf(*intfStatus()).value());
   });
}

void IntfStatusSm1::doInputScan(Stream s) {
   if (!initialized()) return;
   MapStatus::withKind(s, [&](auto kind) {
      using Kind = decltype(kind);
      ZUN_TRACE(traceHandle(), 9, traceUnit, Kind::childScanFunction, "{}", smKey_.stringValue());
      if (inputScanComplete(s)) return;
      handle(s);
      char const* name = "IntfStatusSm1";
      if (initialScanDone()) {
         states_[MapStatus::indexOf(s)] = scanComplete;
      } else {
         states_[MapStatus::indexOf(s)] = scanCompleteFirstPass;
         name = "IntfStatusSm1 initial";
      }
      ZUN_TRACE(traceHandle(), 9, traceUnit, Kind::childScanFunction, "{} scan complete. ", name);
   });
}

void IntfStatusSm1::doInputScan() {
   if (!initialized()) return;
   ZUN_TRACE(traceHandle(), 9, traceUnit, "IntfStatusSm1::doInputScan", "{}", smKey_.stringValue());
   // Inside a stream's task just that stream is scanned, the first match in the order of streams;
   // outside all of them, every stream is.
   for (Stream const s : MapStatus::streams)
      if (parent_ && parent_->inTask(s)) return doInputScan(s);
   for (Stream const s : MapStatus::streams) doInputScan(s);
}

void IntfStatusSm1::doDeleteAll() {
   ZUN_TRACE(traceHandle(), 9, traceUnit, "IntfStatusSm1::doDeleteAll", "{}", smKey_.stringValue());
   if (!parent_) return;
   // An empty value tells the parent that the interface has none for that stream. Unlike handle(),
   // this needs neither initialized() nor a status.
   MapStatus::forEachOutputKind(
       [&](auto kind) { parent_->onChildEvent(decltype(kind)::stream, smKey_, std::nullopt); });
}

void IntfStatusSm1::IntfStatusHooks::changed(Stream s) {
   // Declared before the call so that it lasts until handle() and the parent's work are over.
   Zun::Gen::InReactor const inReactor(&sm);
   sm.handle(s);
}

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
