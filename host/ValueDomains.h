#pragma once
// What input means beyond what reading it checks: values that read as their
// type yet mean nothing to the data model are refused before the agent sees
// them, as the agent would take them for something else without a word.
//   - a key naming the unset value of a bounded type (a CoS slot 8, a
//     traffic-class slot 16, tx-queue 16), alone or in a pair key;
//   - a percent shape rate whose rate does not carry the percent too
//     ({"percent": 25} alone reads as a rate of "not shaped").
// The check walks the JSON of an entity by its type's reflection, into
// nested entities and directory entries.
#include <string>

#include "host/JsonReader.h"
#include "host/PlatformInputs.h"

namespace Host {

// The first value of `value`, the JSON of an entity of the registered type
// `type`, that means nothing; `why` is empty when every value means
// something (or the type is unknown: reading it says why).
InputRefusal domainRefusal(std::string const& type, Json const& value);

}  // namespace Host
