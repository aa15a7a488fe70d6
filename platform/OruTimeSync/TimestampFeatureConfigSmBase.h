#pragma once
// Base of an agent's machine that asks the time-synchronisation side for
// the time-stamping feature: the subclass decides whether it wants it, the
// base records the answer in the agent's feature configuration.
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"

namespace OruTimeSync {

class TimestampFeatureConfigSmBase : public Pelko::Node {
public:
   explicit TimestampFeatureConfigSmBase(
       Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> featureConfig)
       : featureConfig_(std::move(featureConfig)) {}

   Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> const& featureConfig() const {
      return featureConfig_;
   }

   bool initialized() const { return initialized_; }
   // A change runs handleInitialized, which evaluates again: the request
   // follows the machine from its start and is withdrawn when it stops.
   void initializedIs(bool initialized);

   // Asks isFeatureEnabled and records the answer when it differs from the
   // one recorded.
   void evaluateFeatureConfig();

   virtual bool isFeatureEnabled() const = 0;
   virtual void handleInitialized() { evaluateFeatureConfig(); }
   virtual void hasNotificationActiveIs(bool active) { notificationActiveFlagIs(active); }

private:
   Pelko::Ptr<PtpTimeSync::TimestampFeatureConfig> featureConfig_;
   bool initialized_ = false;
};

}  // namespace OruTimeSync
