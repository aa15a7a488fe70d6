/*
 * Decides whether the time-stamping feature is wanted by comparing the status's ECN delay
 * threshold with its unset value. Start-up marks the machine initialized, threshold changes
 * evaluate again through the status's hook, and teardown runs handleDeleted. Outside the
 * initialized span isFeatureEnabled answers no, whatever the threshold.
 */
#include "Qos/Agent/QosTimestampConfigSm.h"

#include "model/Qos/StatusEntities.h"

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
   return switchedOn(featureConfig, qosStatus);
}

Pelko::Ptr<QosTimestampConfigSm> qosTimestampConfigSmFactory(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus) {
   return QosTimestampConfigSm::QosTimestampConfigSmIs(featureConfig, qosStatus);
}

QosTimestampConfigSm::QosTimestampConfigSm(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus)
    : SmLifecycle(featureConfig), qosStatus_(qosStatus) {
   // Stays in the body because marking the machine initialized evaluates the request, which reads
   // qosStatus_; by now that member is built.
   startUp([&] { initializedIs(true); });
}

QosTimestampConfigSm::~QosTimestampConfigSm() {
   // Runs while qosStatus_ still exists and virtual calls still reach this class's
   // isFeatureEnabled; in a base destructor neither would hold.
   tearDown([&] { handleDeleted(); });
}

bool QosTimestampConfigSm::isFeatureEnabled() const {
   TRACE_AT(trace(), 8, "QosTimestampConfigSm::isFeatureEnabled");
   if (!initialized()) return false;
   // No status means no threshold is configured: an absent "qos/status"
   // withdraws the request instead of stopping the agent.
   if (!qosStatus()) return false;
   auto const& threshold = qosStatus()->ecnDelayThreshold();
   TRACE_AT(trace(), 5, "EcnDelayThreshold = {}", threshold);
   return !(threshold == Qos::EcnDelayThreshold::unset());
}

// Can run twice on one machine: Root::doCleanup calls it but leaves the machine in its slot, and
// the destructor later hands it to tearDown.
void QosTimestampConfigSm::handleDeleted() {
   TRACE_AT(trace(), 8, "QosTimestampConfigSm::handleDeleted");
   evaluateFeatureConfig();
   initializedIs(false);
}

}  // namespace Qos::Agent
