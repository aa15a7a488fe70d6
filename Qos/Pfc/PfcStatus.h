#pragma once
// The lossless-priority bookkeeping of the PFC status mirror: the last
// priorities seen for each port entry of the DCB configuration and, per
// class of service, how many port entries include it.
#include <cstddef>
#include <utility>

#include "Qos/Sm/QosExport.h"
#include "model/Qos/Numbers.h"
#include "platform/Kiv/Collections.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"

namespace Qos::Agent {

class PfcStatus : public Pelko::Node {
public:
   static Pelko::Ptr<PfcStatus> PfcStatusIs();

   Pelko::U8 const* portPriorities(Pelko::String const& name) const {
      return portPriorities_.find(name);
   }
   std::size_t portPrioritiesSize() const { return portPriorities_.size(); }
   void portPrioritiesIs(Pelko::String const& name, Pelko::U8 priorities) {
      portPriorities_.set(name, priorities);
   }
   // As portPrioritiesIs; gives the value replaced, 0 when there was none.
   Pelko::U8 portPrioritiesExchange(Pelko::String const& name, Pelko::U8 priorities) {
      if (Pelko::U8* const seen = portPriorities_.find(name, portPrioritiesAt_)) {
         return std::exchange(*seen, priorities);
      }
      portPriorities_.set(name, priorities);
      return 0;
   }
   // The removed value, 0 when there was none.
   Pelko::U8 portPrioritiesDel(Pelko::String const& name) {
      portPrioritiesAt_ = {};
      return portPriorities_.erase(name).value_or(0);
   }
   void portPrioritiesDelAll() {
      portPrioritiesAt_ = {};
      portPriorities_.clear();
   }
   // Room for n port entries.
   void portPrioritiesReserve(std::size_t n) { portPriorities_.reserve(n); }

   Pelko::U32 prioritiesCount(Qos::Cos cos) const { return prioritiesCount_.at(cos.value()); }
   void prioritiesCountIs(Qos::Cos cos, Pelko::U32 count) {
      prioritiesCount_.at(cos.value()) = count;
   }
   void prioritiesCountDel(Qos::Cos cos) { prioritiesCountIs(cos, 0); }
   void prioritiesCountDelAll();

private:
   Kiv::HashedColl<Pelko::String, Pelko::U8> portPriorities_;
   // The start-up reads the entries in the order it just recorded them.
   Kiv::HashedColl<Pelko::String, Pelko::U8>::Cursor portPrioritiesAt_;
   Kiv::Table<Pelko::U32, Qos::Cos::slots> prioritiesCount_;
};

QOS_EXPORT Pelko::Ptr<PfcStatus> pfcStatusFactory();

}  // namespace Qos::Agent
