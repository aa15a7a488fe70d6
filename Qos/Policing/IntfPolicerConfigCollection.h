#pragma once
// The policing configuration's collection of interface policers of one
// direction, as the followers of its entries see it.
#include "Qos/Policing/IntfPolicerKeys.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::Agent {

template <InterfacePolicing::PolicerDir D>
struct IntfPolicerConfigCollection {
   using Entry = Qos::IntfPolicerInfoConfig;
   using Key = Qos::IntfPairKey;
   static constexpr Pelko::FieldId collection =
       D == InterfacePolicing::PolicerDir::policerDirInput_ ? Qos::PolicingConfig::Attr::intfPolicer
       : D == InterfacePolicing::PolicerDir::policerDirOutput_
           ? Qos::PolicingConfig::Attr::intfPolicerOutput
           : Qos::PolicingConfig::Attr::intfPolicerCpu;
   static Key keyOf(Entry const& e) { return e.key(); }
   static auto find(Qos::PolicingConfig const& c, Key const& k) {
      return IntfPolicerKeys::entryOf(c, D, k);
   }
   template <class Fn>
   static void forEach(Qos::PolicingConfig const& c, Fn&& fn) {
      IntfPolicerKeys::forEachOf(c, D, fn);
   }
};

}  // namespace Qos::Agent
