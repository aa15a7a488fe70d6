#pragma once
// The interface-policer fold's walks, kept from one poll to the next (see
// KeptWalks.h): for one direction of one slice, each policer the hardware
// lists, in its order, with its hardware counter, its status entry and
// counter and its baseline. A walk is made after a fold that found them
// by key, when every policer the hardware lists has all of them, and
// serves while the hardware lists as many policers and each of its
// entries is still where the walk found it.
#include <vector>

#include "Qos/Counters/KeptWalks.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class IntfPolicerWalks {
public:
   using Dir = InterfacePolicing::PolicerDir;

   struct Record {
      Pelko::Ptr<Qos::PolicerIntfHwStatus const> entry;
      Pelko::Ptr<Qos::PolicerCounter const> hw;
      Pelko::Ptr<Qos::IntfPolicerInfoStatus const> status;
      Pelko::Ptr<Qos::PolicerCounter> counter, baseline;
      bool attached(Qos::InterfacePolicingHwStatus const& hwSlice,
                    Qos::PolicingStatus const& policing,
                    Qos::SliceStatusBase const& shadowSlice) const {
         return entry->parent() == &hwSlice && hw->parent() == entry.ptr() &&
                status->parent() == &policing && counter->parent() == status.ptr() &&
                baseline->parent() == &shadowSlice;
      }
   };

   // The walk of the slice's direction with this status and shadow slice,
   // unless the hardware lists more or fewer policers than it did; null
   // when there is none.
   std::vector<Record> const* walk(Qos::InterfacePolicingHwStatus const& hwSlice, Dir dir,
                                   Qos::PolicingStatus const& policing,
                                   Qos::SliceStatusBase const& shadowSlice);
   void walkIs(Qos::InterfacePolicingHwStatus const& hwSlice, Dir dir,
               Qos::PolicingStatus& policing, Qos::SliceStatusBase& shadowSlice);
   void walkDel(Qos::InterfacePolicingHwStatus const& hwSlice, Dir dir) {
      walks_.del(&hwSlice, static_cast<int>(dir));
   }
   void sweep() { walks_.sweep(); }

private:
   struct Walk {
      Pelko::Ptr<Qos::InterfacePolicingHwStatus const> hwSlice;
      Pelko::Ptr<Qos::PolicingStatus const> policing;
      Pelko::Ptr<Qos::SliceStatusBase const> shadowSlice;
      std::vector<Record> records;
   };
   KeptWalks<Walk> walks_;
};

}  // namespace Qos::Agent
