/*
 * Builds the trace texts with string streams. codefRequestBaseStr() takes its id from
 * uniqueIdStr(), so an id looks the same alone or inside a record.
 */
#include "Qos/Policing/CodefRequestText.h"

#include <sstream>

namespace Qos::Agent {

std::string codefRequestBaseStr(InterfacePolicing::CodefRequestBase const& record) {
   std::ostringstream os;
   os << " Type: " << toString(record.configType()) << " Event: " << toString(record.eventType())
      << " uniqueId: " << uniqueIdStr(record.uniqueId());
   return os.str();
}

std::string intfPairKeyStr(Qos::IntfPairKey const& key) {
   std::ostringstream os;
   os << "Member intf: " << key.memberIntf << ", Lag intf: " << key.lagIntf;
   return os.str();
}

std::string uniqueIdStr(Qos::UniqueId uniqueId) {
   std::ostringstream os;
   // Large ids are shortened: 1500000001 prints as 1.5e+09.
   os << std::dec << std::defaultfloat << uniqueId.value();
   return os.str();
}

}  // namespace Qos::Agent
