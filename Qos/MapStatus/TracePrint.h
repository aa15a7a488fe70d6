#pragma once
// Printed forms of the map status program's values in its trace lines, and
// the unit its lines name.
#include <string>
#include <string_view>

#include "platform/Kiv/Optional.h"
#include "platform/Pelko/String.h"
#include "platform/QosLib/Types.h"

namespace Qos::Agent::MapStatus {

inline constexpr char traceUnit[] = "QosMapStatusSm";

// "Optional( name )" for a present value, "None" for an absent one.
std::string printed(Kiv::Optional<Pelko::String> const& value);
// The map's text form.
std::string printed(QosLib::QosMap const& map);
std::string_view printed(QosLib::QosMapType type);

}  // namespace Qos::Agent::MapStatus
