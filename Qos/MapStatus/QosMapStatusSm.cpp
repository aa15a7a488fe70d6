#include "Qos/MapStatus/QosMapStatusSm.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "Qos/MapStatus/TracePrint.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Zun/Trace.h"

namespace Qos::Agent {

namespace {

using MapStatus::traceUnit;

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
   auto sm = Pelko::make<QosMapStatusSm>(qosStatus, cosToTcMapConfig, dscpToTcMapConfig,
                                         expToTcMapConfig, control);
   sm->hasNotificationActiveIs(true);
   return sm;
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

// Should the start-up throw, the members release what was made and the
// subscribers leave what they follow.
QosMapStatusSm::QosMapStatusSm(Pelko::Ptr<Qos::Status const> const& qosStatus,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& cosToTcMapConfig,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& dscpToTcMapConfig,
                               Pelko::Ptr<QosLib::QosMapAssociationConfig> const& expToTcMapConfig,
                               Zun::SmControl const& control)
    : qosStatus_(qosStatus),
      inputSmScanStateSub_(this, &QosMapStatusSm::inputSmScanStateDispatch),
      exp_(this, expToTcMapConfig, &reconciliationTaskDispatch<MapStatus::ExpKind>),
      dscp_(this, dscpToTcMapConfig, &reconciliationTaskDispatch<MapStatus::DscpKind>),
      cos_(this, cosToTcMapConfig, &reconciliationTaskDispatch<MapStatus::CosKind>),
      zundelControl_(control) {
   handleInitialized();
}

QosMapStatusSm::~QosMapStatusSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      inputSmScanStateSub_.unsubscribe();
      outputState_.reset();
      if (auto child = qosStatusSm0Del()) child.reset();
      MapStatus::forEachOutputKind([&](auto kind) { output<decltype(kind)>().task.taskDel(); });
      traceHandler_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void QosMapStatusSm::handleInitialized() {
   if (initialized_) return;
   Zun::SmControl control = zundelControl_;
   traceHandler_ = control.debugHandlerName().empty()
                       ? Pelko::Ptr<Pelko::Platform::DebugHandler>(defaultTraceHandler())
                       : Pelko::Platform::getDebugHandler(control.debugHandlerName(), false);
   ZUN_TRACE(traceHandler(), 8, traceUnit, "handleInitialized", "");
   if (control.mode() == Zun::SmControl::synchronousMode) synchronous_ = true;
   if (control.mode() == Zun::SmControl::taskMode) synchronous_ = false;
   inputSmScanStateIs(InputSmScanState::InputSmScanStateIs());
   outputStateIs();
   if (!synchronous_) {
      if (!control.scheduler()) {
         control.schedulerIs(Runa::TaskSchedulerRoot::findOrCreateScheduler());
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
      bool const held = out.entity && out.entity->qosMapToIdSize() != 0;
      ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", Kind::reconcilingTrace, held);
      out.reconciling = held;
   });
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "create local SMs");
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "create non-public arg SMs");
   qosStatusSm0Is(qosStatus_, this);
   ZUN_TRACE(traceHandler(), 9, traceUnit, "handleInitialized", "initialized");
   initialized_ = true;
   handleInputReadyAll();
}

void QosMapStatusSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   if (inputSmScanState_) {
      if (active && !inputSmScanStateSub_.subscribed()) {
         inputSmScanState_->publisher().subscriberAdd(&inputSmScanStateSub_, false);
      } else if (!active) {
         inputSmScanStateSub_.unsubscribe();
      }
   }
   if (qosStatusSm0_) qosStatusSm0_->hasNotificationActiveIs(active);
   MapStatus::forEachOutputKind(
       [&](auto kind) { output<decltype(kind)>().task.followingIs(active); });
   zombieFlagIs(wasZombie);
}

void QosMapStatusSm::kivDoZombieReactors(bool zombie) {
   if (zombie != this->zombie()) zombieFlagIs(zombie);
}

bool QosMapStatusSm::ready() const {
   return outputState_ && outputState_->ready();
}

bool QosMapStatusSm::idle() const {
   if (!ready()) return false;
   return synchronous_ || (inputSmScanState_ && inputSmScanState_->idle());
}

void QosMapStatusSm::doDeleteAll() {
   Pelko::Ptr<QosStatusSm0> const child = qosStatusSm0_;
   if (child) child->doDeleteAll();
}

void QosMapStatusSm::inputSmScanStateIs(Pelko::Ptr<InputSmScanState> const& state) {
   if (state == inputSmScanState_) return;
   inputSmScanStateSub_.unsubscribe();
   inputSmScanState_ = state;
   if (inputSmScanState_)
      inputSmScanState_->publisher().subscriberAdd(&inputSmScanStateSub_, false);
   if (!zombie()) handleInputReadyAll();
}

Pelko::Ptr<QosMapStatusSm::InputSmScanState> QosMapStatusSm::inputSmScanStateDel() {
   inputSmScanStateSub_.unsubscribe();
   return std::move(inputSmScanState_);
}

Pelko::Ptr<QosMapStatusSm::OutputState> QosMapStatusSm::outputStateIs() {
   if (!outputState_) outputState_ = OutputState::OutputStateIs();
   return outputState_;
}

Pelko::Ptr<QosMapStatusSm::QosStatusSm0> QosMapStatusSm::qosStatusSm0Is(
    Pelko::Ptr<Qos::Status const> const& status, QosMapStatusSm* parent) {
   if (qosStatusSm0_) {
      qosStatusSm0_->parentIs(parent);
      if (qosStatusSm0_->qosStatus() == status) return qosStatusSm0_;
   }
   Pelko::Ptr<QosStatusSm0> made = QosStatusSm0::QosStatusSm0Is(status, parent);
   qosStatusSm0_ = made;
   made->hasNotificationActiveIs(true);
   return made;
}

Pelko::Ptr<QosMapStatusSm::QosStatusSm0> QosMapStatusSm::qosStatusSm0Del() {
   Pelko::Ptr<QosStatusSm0> child = std::move(qosStatusSm0_);
   if (child) child->hasNotificationActiveIs(false);
   return child;
}

Pelko::String QosMapStatusSm::cacheAttr(MapStatus::Stream s, Plexa::IntfId const& intfId) const {
   return cacheAttrGet(s, intfId).value_or(Pelko::String());
}

Kiv::Optional<Pelko::String> QosMapStatusSm::cacheAttrGet(MapStatus::Stream s,
                                                          Plexa::IntfId const& intfId) const {
   auto const it = caches_.find(intfId);
   if (it == caches_.end()) return std::nullopt;
   return it->second[MapStatus::indexOf(s)];
}

void QosMapStatusSm::cacheAttrIs(MapStatus::Stream s, Plexa::IntfId const& intfId,
                                 Pelko::String const& name) {
   caches_[intfId][MapStatus::indexOf(s)] = name;
}

Pelko::String QosMapStatusSm::cacheAttrDel(MapStatus::Stream s, Plexa::IntfId const& intfId) {
   auto const it = caches_.find(intfId);
   if (it == caches_.end()) return {};
   Pelko::String name = std::move(it->second[MapStatus::indexOf(s)]).value_or(Pelko::String());
   it->second[MapStatus::indexOf(s)].reset();
   if (std::none_of(it->second.begin(), it->second.end(), [](auto const& n) { return n; }))
      caches_.erase(it);
   return name;
}

void QosMapStatusSm::cacheAttrDelAll(MapStatus::Stream s) {
   std::vector<Plexa::IntfId> cached;
   for (auto const& entry : caches_) cached.push_back(entry.first);
   for (auto const& intfId : cached) cacheAttrDel(s, intfId);
}

std::size_t QosMapStatusSm::cacheAttrSize(MapStatus::Stream s) const {
   return static_cast<std::size_t>(
       std::count_if(caches_.begin(), caches_.end(),
                     [&](auto const& e) { return e.second[MapStatus::indexOf(s)].has_value(); }));
}

template <class Kind>
void QosMapStatusSm::reconciliationTaskIs(Output<Kind>& out,
                                          Pelko::Ptr<Runa::TaskScheduler> const& scheduler,
                                          Runa::TaskPriority priority, Pelko::String const& name) {
   if (out.task.taskIs(scheduler, priority, name)) handleInputReady(out);
}

void QosMapStatusSm::handleInputReadyAll() {
   MapStatus::forEachOutputKind([&](auto kind) {
      if (!zombie()) handleInputReady(output<decltype(kind)>());
   });
}

void QosMapStatusSm::inputSmScanStateDispatch(Pelko::Publisher const*,
                                              Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                              void const*, void const*) {
   using A = InputSmScanState::Attr;
   if (attr != A::expStreamScan && attr != A::dscpStreamScan && attr != A::cosStreamScan) return;
   runGuarded(static_cast<QosMapStatusSm*>(subscriber->owner()),
              [](QosMapStatusSm& sm) { sm.handleInputReadyAll(); });
}

template <class Kind>
void QosMapStatusSm::reconciliationTaskDispatch(Pelko::Publisher const*,
                                                Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                                void const*, void const*) {
   auto* sm = static_cast<QosMapStatusSm*>(subscriber->owner());
   if (attr != Runa::Task::Attr::run || sm->zombie()) return;
   runGuarded(sm, [](QosMapStatusSm& s) { s.handleInputReady(s.output<Kind>()); });
}

}  // namespace Qos::Agent

namespace Qos::Agent::ZundelCode::QosMapStatusSm {

Pelko::Ptr<OutputState> outputStateFactory() {
   return OutputState::OutputStateIs();
}

}  // namespace Qos::Agent::ZundelCode::QosMapStatusSm
