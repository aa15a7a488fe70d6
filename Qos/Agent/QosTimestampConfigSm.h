#pragma once
// Asks the time-synchronisation side for the time-stamping feature while the
// QoS status carries a configured ECN delay threshold.
#include "Qos/Sm/QosExport.h"
#include "platform/OruTimeSync/TimestampFeatureConfigSmBase.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"

namespace Qos {
class Status;
}

namespace Qos::Agent {

class QosTimestampConfigSm : public OruTimeSync::TimestampFeatureConfigSmBase {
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

   Pelko::Ptr<Qos::Status const> const& qosStatus() const { return qosStatus_; }
   bool subscribed() const { return qosStatusSub_.subscribed(); }

   // True while initialized and the status's ECN delay threshold is set.
   bool isFeatureEnabled() const override;

   // The final evaluation; afterwards the feature is no longer wanted.
   void handleDeleted();

   void hasNotificationActiveIs(bool active) override;
   void kivDoZombieReactors(bool zombie) override;

private:
   static void qosStatusDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                                 Pelko::FieldId attr, void const* key, void const* value);
   void subscribe();
   void unsubscribe();

   Pelko::Ptr<Qos::Status const> qosStatus_;
   Pelko::Subscriber qosStatusSub_;
};

QOS_EXPORT Pelko::Ptr<QosTimestampConfigSm> qosTimestampConfigSmFactory(
    Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig,
    Pelko::Ptr<Qos::Status const> const& qosStatus);

}  // namespace Qos::Agent
