#pragma once
// What input means beyond what reading it checks: values that read as their
// type yet mean nothing to the data model are refused before the agent sees
// them, as the agent would take them for something else without a word.
//   - a key of a keyed collection naming the unset value of a bounded type
//     (tx-queue 16, CoS 8 or DEI 2 in a CoS-to-traffic-class profile),
//     alone or in a pair key, but for traffic class 16 in a key of the
//     traffic-class named maps when the hardware reports 17 classes or
//     more; a fixed table's slot of the unset index (CoS 8, DSCP 64,
//     traffic class 16, DEI 2) is an ordinary slot;
//   - a key whose name is empty (a profile, policer, class-map, policy-map
//     or service policy called ""): no entry has the empty name;
//   - a percent shape rate whose rate does not carry the percent too
//     ({"percent": 25} alone reads as a rate of "not shaped").
// The check walks the JSON of an entity by its type's reflection, into
// nested entities and directory entries.
#include <string>

#include "host/JsonReader.h"
#include "host/KnownPaths.h"
#include "host/PlatformInputs.h"

namespace Host {

// The first value of `value`, the JSON of an entity of the registered type
// `type`, that means nothing; `why` is empty when every value means
// something (or the type is unknown: reading it says why). What a key means
// can hang on the traffic classes the hardware reports.
InputRefusal domainRefusal(std::string const& type, Json const& value, unsigned trafficClasses);

// The path of the hardware's status, which reports its traffic classes.
std::string hwStatusPath(KnownPaths const& known);

// The traffic classes the hardware status of a state reports; 0 without
// one, as a default-made status reports.
unsigned trafficClassesOf(Json const& state, KnownPaths const& known);

}  // namespace Host
