#pragma once
// The policing configuration's collection changes as typed hooks: each
// reaches its owner as owner.collectionChanged<attribute>(key), for the
// followers that route a change by the family of entries it concerns.
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::Agent {

template <class Owner>
struct PolicingConfigHooks {
   using Attr = Qos::PolicingConfig::Attr;
   using Name = InterfacePolicing::PolicerName;

   Owner& owner;
   void onProfile(Name const& k) { owner.template collectionChanged<Attr::profile>(k); }
   void onPolicerInstance(Name const& k) {
      owner.template collectionChanged<Attr::policerInstance>(k);
   }
   void onPriorityGroupInstance(Name const& k) {
      owner.template collectionChanged<Attr::priorityGroupInstance>(k);
   }
   void onIntfPolicer(Qos::IntfPairKey const& k) {
      owner.template collectionChanged<Attr::intfPolicer>(k);
   }
   void onIntfPolicerOutput(Qos::IntfPairKey const& k) {
      owner.template collectionChanged<Attr::intfPolicerOutput>(k);
   }
   void onIntfPolicerCpu(Qos::IntfPairKey const& k) {
      owner.template collectionChanged<Attr::intfPolicerCpu>(k);
   }
   void onPolicerPktSizeAdjProfile(InterfacePolicing::PolicerPktSizeAdjProfileName const& k) {
      owner.template collectionChanged<Attr::policerPktSizeAdjProfile>(k);
   }
};

}  // namespace Qos::Agent
