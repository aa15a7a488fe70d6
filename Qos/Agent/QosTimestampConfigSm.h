#pragma once
// Asks the time-synchronisation side for the time-stamping feature while the
// QoS status carries a configured ECN delay threshold.
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/OruTimeSync/TimestampFeatureConfigSmBase.h"
#include "platform/Pelko/Ptr.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"

namespace Qos {
class Status;
}

namespace Qos::Agent {

class QosTimestampConfigSm
    : public SmLifecycle<QosTimestampConfigSm, OruTimeSync::TimestampFeatureConfigSmBase> {
public:
   struct Attr {
      static constexpr Pelko::FieldId qosStatus = 258;
      static constexpr Pelko::FieldId handleDeleted = 259;
   };

   // Constructs the machine and switches its notifications on.
   static Pelko::Ptr<QosTimestampConfigSm> QosTimestampConfigSmIs(
       Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
       Pelko::Ptr<Qos::Status const> const& qosStatus);

   // Follows qosStatus (when present) and starts initialized, which
   // evaluates the request once.
   QosTimestampConfigSm(Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
                        Pelko::Ptr<Qos::Status const> const& qosStatus);
   ~QosTimestampConfigSm() override;

   Pelko::Ptr<Qos::Status const> const& qosStatus() const { return qosStatus_.get(); }
   bool subscribed() const { return qosStatus_.subscribed(); }

   // True while initialized and the status's ECN delay threshold is set.
   bool isFeatureEnabled() const override;

   // The final evaluation; afterwards the feature is no longer wanted.
   void handleDeleted();

   // The status's hook: a new ECN delay threshold asks again.
   void onEcnDelayThreshold() { evaluateFeatureConfig(); }

private:
   SmInput<Qos::Status const> qosStatus_;

public:
   using Rows = InputRows<InputRow<&QosTimestampConfigSm::qosStatus_>>;
};

QOS_EXPORT Pelko::Ptr<QosTimestampConfigSm> qosTimestampConfigSmFactory(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus);

}  // namespace Qos::Agent
