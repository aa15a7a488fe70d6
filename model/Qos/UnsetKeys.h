#pragma once
// Keys that read but name nothing: the unset value of a bounded type (the
// invalid one, Qos::Cos 8, Qos::TrafficClass 16), alone or as a field of a
// pair or tx-queue key, in a keyed collection. A fixed table's slot of the
// unset index is an ordinary slot; whether a traffic class 16 names a class
// depends on the hardware, which is the caller's to know.
#include <string>
#include <string_view>

namespace Qos {

// Why `text`, a key of the type named `keyType` ("Qos::Cos", as a schema
// writes it), names nothing; empty when it names an entry, when it does not
// read at all (its reader says why) or when the type has no unset value.
std::string unsetKeyFault(std::string_view keyType, std::string const& text);

}  // namespace Qos
