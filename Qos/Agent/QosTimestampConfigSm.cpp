#include "Qos/Agent/QosTimestampConfigSm.h"

#include <exception>

#include "model/Qos/StatusEntities.h"

#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& trace() {
   static Trace::Facility& f = Trace::facility("QosTimestampConfigSm");
   return f;
}

}  // namespace

Pelko::Ptr<QosTimestampConfigSm> QosTimestampConfigSm::QosTimestampConfigSmIs(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus) {
   auto sm = Pelko::make<QosTimestampConfigSm>(featureConfig, qosStatus);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<QosTimestampConfigSm> qosTimestampConfigSmFactory(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus) {
   return QosTimestampConfigSm::QosTimestampConfigSmIs(featureConfig, qosStatus);
}

QosTimestampConfigSm::QosTimestampConfigSm(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus)
    : TimestampFeatureConfigSmBase(featureConfig),
      qosStatus_(qosStatus),
      qosStatusSub_(this, nullptr) {
   // Should initializedIs throw, the subscriber's destruction unsubscribes.
   if (qosStatus_) subscribe();
   initializedIs(true);
}

QosTimestampConfigSm::~QosTimestampConfigSm() {
   try {
      hasNotificationActiveIs(false);
      handleDeleted();
      kivDoZombieReactors(true);
      unsubscribe();
      qosStatus_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

bool QosTimestampConfigSm::isFeatureEnabled() const {
   TRACE_AT(trace(), 8, "QosTimestampConfigSm::isFeatureEnabled");
   if (!initialized()) return false;
   // No status means no threshold is configured: an absent "qos/status"
   // withdraws the request instead of stopping the agent.
   if (!qosStatus_) return false;
   auto const& threshold = qosStatus_->ecnDelayThreshold();
   TRACE_AT(trace(), 5, "EcnDelayThreshold = {}", threshold);
   return !(threshold == Qos::EcnDelayThreshold::unset());
}

void QosTimestampConfigSm::handleDeleted() {
   TRACE_AT(trace(), 8, "QosTimestampConfigSm::handleDeleted");
   evaluateFeatureConfig();
   initializedIs(false);
}

void QosTimestampConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   TimestampFeatureConfigSmBase::hasNotificationActiveIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   if (active && !subscribed() && qosStatus_) {
      subscribe();
   } else if (!active && subscribed()) {
      unsubscribe();
   }
   zombieFlagIs(wasZombie);
}

void QosTimestampConfigSm::kivDoZombieReactors(bool zombie) {
   if (zombie == this->zombie()) return;
   TimestampFeatureConfigSmBase::kivDoZombieReactors(zombie);
}

void QosTimestampConfigSm::subscribe() {
   qosStatusSub_.dispatchIs(&QosTimestampConfigSm::qosStatusDispatch);
   qosStatus_->publisher().subscriberAdd(&qosStatusSub_, false);
}

void QosTimestampConfigSm::unsubscribe() {
   qosStatusSub_.unsubscribe();
   qosStatusSub_.dispatchIs(nullptr);
}

void QosTimestampConfigSm::qosStatusDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                             Pelko::FieldId attr, void const*, void const*) {
   auto* sm = static_cast<QosTimestampConfigSm*>(subscriber->owner());
   if (attr != Qos::Status::Attr::ecnDelayThreshold || sm->zombie()) return;
   runGuarded(sm, [&](QosTimestampConfigSm& s) { s.evaluateFeatureConfig(); });
}

}  // namespace Qos::Agent
