/*
 * Turns map status values into text for trace lines.
 */
#include "Qos/MapStatus/TracePrint.h"

namespace Qos::Agent::MapStatus {

std::string printed(Kiv::Optional<Pelko::String> const& value) {
   // Must come before the dereference below, which needs a present value.
   if (!value) return "None";
   return "Optional( " + *value + " )";
}

std::string printed(QosLib::QosMap const& map) {
   return QosLib::kivKeyToText(map);
}

std::string_view printed(QosLib::QosMapType type) {
   return TypeLib::enumName(type);
}

}  // namespace Qos::Agent::MapStatus
