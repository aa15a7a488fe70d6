/*
 * Builds, starts and dismantles the root machine and keeps its cache of map names. Construction
 * leads to handleInitialized, which settles the mode, creates the shared states and tasks, marks
 * outputs that already hold entries, and then makes the input machine. That order matters, because
 * interface machines emit their values while they are constructed and those values come back into
 * this object. Once started, a replaced scan state or task brings the output handlers round again.
 * The cache keeps one row per interface with a slot per stream, and drops a row when its last slot
 * empties.
 */
#include "Qos/MapStatus/QosMapStatusSm.h"

#include <algorithm>
#include <vector>

#include "Qos/MapStatus/TracePrint.h"
#include "platform/Pelko/Assert.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent {

namespace {

using MapStatus::traceUnit;

// The lookup runs once, on the first call; machines without a handler name of their own share the
// result.
Pelko::Platform::DebugHandler* defaultTraceHandler() {
   static Pelko::Platform::DebugHandler* handler =
       Pelko::Platform::_getRawDebugHandler("QosMapStatusSm", false);
   return handler;
}

}  // namespace

Pelko::Ptr<QosMapStatusSm> QosMapStatusSm::QosMapStatusSmIs(
    Pelko::Ptr<Qos::Status const> const& qosStatus,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
    Zun::SmControl const& control) {
   return switchedOn(qosStatus, cosToTcMapConfig, dscpToTcMapConfig, expToTcMapConfig, control);
}

Pelko::Ptr<QosMapStatusSm> qosMapStatusSmFactory(
    Pelko::Ptr<Qos::Status const> const& qosStatus,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
    Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
    Zun::SmControl const& control) {
   return QosMapStatusSm::QosMapStatusSmIs(qosStatus, cosToTcMapConfig, dscpToTcMapConfig,
                                           expToTcMapConfig, control);
}

QosMapStatusSm::QosMapStatusSm(Pelko::Ptr<Qos::Status const> const& qosStatus,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
                               Zun::SmControl const& control)
    : qosStatus_(qosStatus),
      exp_(expToTcMapConfig, expTask_),
      dscp_(dscpToTcMapConfig, dscpTask_),
      cos_(cosToTcMapConfig, cosTask_),
      zundelControl_(control) {
   // Called from the body, when the members exist: the Output objects refer to the task slots,
   // which are declared ahead of them for that reason.
   startUp([&] { handleInitialized(); });
}

QosMapStatusSm::~QosMapStatusSm() {
   tearDown([&] {
      // Goes first, so ready() and idle() answer false before the input machine is taken away.
      outputState_.reset();
      if (auto child = qosStatusSm0Del()) child.reset();
   });
}

void QosMapStatusSm::handleInitialized() {
   // A second call must not create the states, tasks and input machine again.
   if (initialized_) return;
   // A working copy: a scheduler filled in below goes into this copy and has to be stored back.
   Zun::SmControl control = zundelControl_;
   traceHandler_ = control.debugHandlerName().empty()
                       ? Pelko::Ptr<Pelko::Platform::DebugHandler>(defaultTraceHandler())
                       : Pelko::Platform::getDebugHandler(control.debugHandlerName(), false);
   ZUN_TRACE(traceHandler(), 8, traceUnit, "handleInitialized", "");
   // With any other mode synchronous_ keeps its initial false, so the machine behaves as in task
   // mode.
   if (control.mode() == Zun::SmControl::synchronousMode) synchronous_ = true;
   if (control.mode() == Zun::SmControl::taskMode) synchronous_ = false;
   // Filling this slot can already call the three output handlers, at a point where there is no
   // output state and initialized_ is false, so the handlers must cope with both.
   inputSmScanStateIs(InputSmScanState::InputSmScanStateIs());
   outputStateIs();
   if (!synchronous_) {
      // A control block without a scheduler gets the process's own. Storing the copy back lets
      // zundelControl() show the scheduler actually used.
      if (!control.scheduler()) {
         control.schedulerIs(MapStatus::processScheduler());
         zundelControl_ = control;
      }
      MapStatus::forEachOutputKind([&](auto kind) {
         using Kind = decltype(kind);
         reconciliationTaskIs(output<Kind>(), control.scheduler(), control.taskPriority(),
                              Kind::outputTaskName);
      });
   }
   // Only outputs left from an earlier run need reconciling. An absent
   // output has nothing to reconcile.
   MapStatus::forEachOutputKind([&](auto kind) {
      using Kind = decltype(kind);
      auto& out = output<Kind>();
      // Decided before the input machine exists, since entries added by its values would otherwise
      // look like leftovers. An output with two map entries gives true; an empty or absent one
      // gives false.
      bool const held = out.entity && out.entity->qosMapToIdSize() != 0;
      ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", Kind::reconcilingTrace, held);
      out.reconciling = held;
   });
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "create local SMs");
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "create non-public arg SMs");
   // Made after the states, tasks and reconciling marks, because values can start to arrive during
   // this call.
   qosStatusSm0Is(qosStatus_, this);
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "initialized");
   // Set before the last handler round, so that round sees a started machine.
   initialized_ = true;
   handleInputReadyAll();
}

void QosMapStatusSm::onNotificationActive(bool active) {
   // There is no child before start-up reaches it or after its removal; qosStatusSm0Is switches a
   // new child on itself.
   if (qosStatusSm0_) qosStatusSm0_->hasNotificationActiveIs(active);
}

bool QosMapStatusSm::ready() const {
   return outputState_ && outputState_->ready();
}

bool QosMapStatusSm::idle() const {
   if (!ready()) return false;
   // Synchronous mode leaves the scan state out of the answer. In task mode a missing scan state
   // counts as not idle.
   return synchronous_ || (inputSmScanState_ && inputSmScanState_->idle());
}

void QosMapStatusSm::doDeleteAll() {
   // The local pointer keeps the child alive for the whole call, even if the member is cleared
   // meanwhile.
   Pelko::Ptr<QosStatusSm0> const child = qosStatusSm0_;
   if (child) child->doDeleteAll();
}

void QosMapStatusSm::inputSmScanStateIs(Pelko::Ptr<InputSmScanState> const& state) {
   // The handlers run when inputIs returns true, and not for a machine that is already a zombie.
   if (!inputIs(inputSmScanState_, state)) return;
   if (!zombie()) handleInputReadyAll();
}

Pelko::Ptr<QosMapStatusSm::InputSmScanState> QosMapStatusSm::inputSmScanStateDel() {
   // Copied before the slot is emptied, so the caller still receives the state.
   Pelko::Ptr<InputSmScanState> state = inputSmScanState_.get();
   inputIs(inputSmScanState_, Pelko::Ptr<InputSmScanState>());
   return state;
}

Pelko::Ptr<Runa::Task> QosMapStatusSm::taskDel(SmInput<Runa::Task>& slot) {
   Pelko::Ptr<Runa::Task> task = slot.get();
   inputIs(slot, Pelko::Ptr<Runa::Task>());
   return task;
}

Pelko::Ptr<QosMapStatusSm::OutputState> QosMapStatusSm::outputStateIs() {
   // Repeated calls return the state already held; after outputStateDel a call makes one again.
   if (!outputState_) outputState_ = OutputState::OutputStateIs();
   return outputState_;
}

Pelko::Ptr<QosMapStatusSm::QosStatusSm0> QosMapStatusSm::qosStatusSm0Is(
    Pelko::Ptr<Qos::Status const> const& status, QosMapStatusSm* parent) {
   // A different status falls through to a new child, which takes the old one's place in the
   // member.
   if (qosStatusSm0_) {
      qosStatusSm0_->parentIs(parent);
      if (qosStatusSm0_->qosStatus() == status) return qosStatusSm0_;
   }
   Pelko::Ptr<QosStatusSm0> made = QosStatusSm0::QosStatusSm0Is(status, parent);
   // Stored before it is switched on, so that code run by its notifications can reach it through
   // qosStatusSm0_.
   qosStatusSm0_ = made;
   made->hasNotificationActiveIs(true);
   return made;
}

Pelko::Ptr<QosMapStatusSm::QosStatusSm0> QosMapStatusSm::qosStatusSm0Del() {
   Pelko::Ptr<QosStatusSm0> child = std::move(qosStatusSm0_);
   // The caller gets a machine that is already switched off, or null when there was none.
   if (child) child->hasNotificationActiveIs(false);
   return child;
}

Pelko::String QosMapStatusSm::cacheAttr(MapStatus::Stream s, Plexa::IntfId const& intfId) const {
   // An absent name and a cached empty name look alike here; cacheAttrGet keeps them apart.
   return cacheAttrGet(s, intfId).value_or(Pelko::String());
}

Kiv::Optional<Pelko::String> QosMapStatusSm::cacheAttrGet(MapStatus::Stream s,
                                                          Plexa::IntfId const& intfId) const {
   auto const it = caches_.find(intfId);
   if (it == caches_.end()) return std::nullopt;
   // Can still be absent although the row exists, when another stream alone has a name for this
   // interface.
   return it->second[MapStatus::indexOf(s)];
}

void QosMapStatusSm::cacheAttrIs(MapStatus::Stream s, Plexa::IntfId const& intfId,
                                 Pelko::String const& name) {
   // A missing row is created with its three slots absent, and then this stream's slot is filled.
   caches_[intfId][MapStatus::indexOf(s)] = name;
}

Pelko::String QosMapStatusSm::cacheAttrDel(MapStatus::Stream s, Plexa::IntfId const& intfId) {
   auto const it = caches_.find(intfId);
   if (it == caches_.end()) return {};
   Pelko::String name = std::move(it->second[MapStatus::indexOf(s)]).value_or(Pelko::String());
   // Moving the name out need not mark the slot absent, so it is reset before the row is tested.
   // With cos and dscp names cached, deleting cos keeps the row for dscp; deleting dscp as well
   // erases it.
   it->second[MapStatus::indexOf(s)].reset();
   if (std::none_of(it->second.begin(), it->second.end(), [](auto const& n) { return n; }))
      caches_.erase(it);
   return name;
}

void QosMapStatusSm::cacheAttrDelAll(MapStatus::Stream s) {
   // The ids are collected first because cacheAttrDel may erase the row, which would invalidate an
   // iterator standing on it.
   std::vector<Plexa::IntfId> cached;
   for (auto const& entry : caches_) cached.push_back(entry.first);
   for (auto const& intfId : cached) cacheAttrDel(s, intfId);
}

std::size_t QosMapStatusSm::cacheAttrSize(MapStatus::Stream s) const {
   // Counts filled slots rather than rows, as rows are shared: two interfaces of which one has
   // just an exp name make two rows but a cos size of 1.
   return static_cast<std::size_t>(
       std::count_if(caches_.begin(), caches_.end(),
                     [&](auto const& e) { return e.second[MapStatus::indexOf(s)].has_value(); }));
}

template <class Kind>
void QosMapStatusSm::reconciliationTaskIs(Output<Kind>& out,
                                          Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                                          Runa::TaskPriority priority, Pelko::String const& name) {
   // The current task is passed to taskFor along with the new settings; the output's handler runs
   // if inputIs then returns true for the result.
   if (inputIs(out.task, MapStatus::taskFor(out.task.get(), scheduler, priority, name)))
      handleInputReady(out);
}

void QosMapStatusSm::handleInputReadyAll() {
   MapStatus::forEachOutputKind([&](auto kind) {
      // Tested before each handler, because an earlier one may have turned the machine into a
      // zombie.
      if (!zombie()) handleInputReady(output<decltype(kind)>());
   });
}

}  // namespace Qos::Agent

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

// Not tied to a machine; the root obtains its own state through outputStateIs.
Pelko::Ptr<OutputState> outputStateFactory() {
   return OutputState::OutputStateIs();
}

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
