/*
 * Copies the subclass's wish into the feature configuration when the initialized flag changes or
 * an evaluation is asked for.
 */
#include "platform/OruTimeSync/TimestampFeatureConfigSmBase.h"

namespace OruTimeSync {

void TimestampFeatureConfigSmBase::initializedIs(bool initialized) {
   if (initialized_ == initialized) return;
   // Set before the hook runs, so the hook sees the new state.
   initialized_ = initialized;
   handleInitialized();
}

void TimestampFeatureConfigSmBase::evaluateFeatureConfig() {
   bool enabled = isFeatureEnabled();
   if (featureConfig_ && featureConfig_->featureEnabled() != enabled)
      featureConfig_->featureEnabledIs(enabled);
}

}  // namespace OruTimeSync
