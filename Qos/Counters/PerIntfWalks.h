#pragma once
// The per-interface fold's walks, kept from one poll to the next (see
// KeptWalks.h): for one class in one slice, its hardware, status, running
// and baseline entries, interface by interface in the hardware's order. A
// walk is made after a fold that found the entries by key, and serves
// while the hardware and baseline hold as many entries as the walk and
// each entry is still in its collection (a removed entry is detached from
// its parent).
#include <vector>

#include "Qos/Counters/KeptWalks.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class PerIntfWalks {
public:
   // One interface of a walk.
   struct Record {
      Pelko::Ptr<Qos::CounterIntf const> hw;
      Pelko::Ptr<Qos::CounterIntf> status, running, base;
      // Whether each entry still stands in its collection of these.
      bool attached(Qos::ClassMapHwStatus const& hwClass, Qos::Counter const& statusClass,
                    Qos::CmapRunningCounter const& runningClass,
                    Qos::Counter const& baseClass) const {
         return hw->parent() == &hwClass && status->parent() == &statusClass &&
                running->parent() == &runningClass && base->parent() == &baseClass;
      }
   };

   // The walk of the hardware class with these status, running and
   // baseline classes, unless its hardware or baseline entries have grown
   // or shrunk since it was made (the caller checks each record as it
   // goes); null when there is none.
   std::vector<Record> const* walk(Qos::ClassMapHwStatus const& hw, Qos::Counter const& status,
                                   Qos::CmapRunningCounter const& running,
                                   Qos::Counter const& base);
   // The walk as the entries stand now, when every hardware entry has its
   // status, running and baseline entry; else none.
   void walkIs(Qos::ClassMapHwStatus const& hw, Qos::Counter& status,
               Qos::CmapRunningCounter& running, Qos::Counter& base);
   void walkDel(Qos::ClassMapHwStatus const& hw) { walks_.del(&hw); }
   void sweep() { walks_.sweep(); }

private:
   struct Walk {
      Pelko::Ptr<Qos::ClassMapHwStatus const> hw;
      Pelko::Ptr<Qos::Counter const> status;
      Pelko::Ptr<Qos::CmapRunningCounter const> running;
      Pelko::Ptr<Qos::Counter const> base;
      std::vector<Record> records;
   };
   KeptWalks<Walk> walks_;
};

}  // namespace Qos::Agent
