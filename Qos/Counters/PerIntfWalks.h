#pragma once
// The per-interface fold's walks, kept from one poll to the next: for one
// class in one slice, its hardware, status, running and baseline entries,
// interface by interface in the hardware's order, side by side in one
// array. A poll then reads the array and the entries it points at instead
// of walking four hashed collections node by node, which at thousands of
// interfaces misses the cache on every node. A walk is made after a fold
// that found the entries the slow way, and serves while the set of
// entries stays as it was: every entry still in its collection (a removed
// entry is detached from its parent; the walk holds it, so it is never
// freed under it) and the hardware and baseline holding as many as the
// walk.
#include <unordered_map>
#include <vector>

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
   void walkDel(Qos::ClassMapHwStatus const& hw) { walks_.erase(&hw); }
   // Drops the walks no fold used since the last sweep, and what they hold.
   void sweep();

   std::size_t size() const { return walks_.size(); }

private:
   struct Walk {
      Pelko::Ptr<Qos::ClassMapHwStatus const> hw;
      Pelko::Ptr<Qos::Counter const> status;
      Pelko::Ptr<Qos::CmapRunningCounter const> running;
      Pelko::Ptr<Qos::Counter const> base;
      std::vector<Record> records;
      bool used = true;
   };
   // By the hardware class, which the walk holds, so that its address
   // names no other while the walk stands.
   std::unordered_map<Qos::ClassMapHwStatus const*, Walk> walks_;
};

}  // namespace Qos::Agent
