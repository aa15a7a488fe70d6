/*
 * Decides by plain value comparison whether a tx-queue configuration says anything beyond
 * defaults, and whether two WRED thresholds are interchangeable. The tx-queue merge uses the first
 * to keep a queue out of the output and the second to keep an equal entry in place.
 */
#include "Qos/Input/TxQueueDefaults.h"

#include "model/Qos/BuiltInNames.h"

namespace Qos::Agent {

bool isDefaultTxQueueConfig(Qos::TxQueueConfig const& c) {
   return isDefaultTxQueueConfig(c, aqmOf(c));
}

bool isDefaultTxQueueConfig(Qos::TxQueueConfig const& c, AqmSet const& aqm) {
   // Takes the caller's set, not the configuration's own: a queue holding just an ECN
   // configuration that was not admitted passes here and can still count as default.
   if (aqm.any()) return false;
   if (c.priority() != Qos::TxQueuePriority::priorityUnset_) return false;
   if (c.bandwidth() != Qos::Percent()) return false;
   if (c.bandwidthWeight() != Qos::bwWeightUnset) return false;
   if (c.shapeRate().rate.isValid()) return false;
   if (c.guaranteedBw().bw.isValid()) return false;
   if (c.delayEcnEnabled()) return false;
   if (c.schedulerProfile() !=
       Qos::TxQueueSchedulerProfileName(BuiltInNames::defaultSchedulerProfile))
      return false;
   if (c.dropThresholdsSize() != 0) return false;
   if (!(c.dropThreshold() == Qos::DropThreshold::unset())) return false;
   if (c.weightConfig() != 0) return false;
   return !c.latencyThreshold().valid();
}

bool dpWredConfigMatches(Pelko::Ptr<Qos::WredDpThreshold const> const& a,
                         Pelko::Ptr<Qos::WredDpThreshold const> const& b) {
   // Both pointers are dereferenced unchecked, so callers test for null first.
   return a->minThreshold() == b->minThreshold() && a->maxThreshold() == b->maxThreshold() &&
          a->maxDropRate() == b->maxDropRate() && a->unit() == b->unit() &&
          a->weight() == b->weight() && a->dropPrecedence() == b->dropPrecedence() &&
          a->parentAttrName() == b->parentAttrName();
}

}  // namespace Qos::Agent
