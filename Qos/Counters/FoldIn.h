#pragma once
// The fold-in of hardware counters into the counters of the QoS status: for
// one map type, every class counter of every policy-map status takes the
// growth of its hardware counters over their baseline in each slice of the
// slice directories it reads (and in the CoPP tables), the baseline moves
// to the hardware values, the running counters take the same growth, and
// the class and policer rates average the bits over the time the fold
// covers, once for all it found.
#include "model/Qos/Enums.h"
#include "model/Qos/PolicyMapKeys.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"

namespace Kiv {
class Dir;
}
namespace Pelko {
class WorkCount;
}
namespace Qos {
class ClassMapHwStatus;
class CommonSliceHwStatus;
class Counter;
class Shadow;
class Status;
}  // namespace Qos

namespace Qos::Agent {

class CoppCounterFold;
class PerIntfWalks;

struct FoldIn {
   Qos::Status& status;
   Qos::Shadow& shadow;
   Qos::MapType mapType{};
   // Map type 0: the slice directory, folded with the CoPP tables. Its
   // packet counts, and its byte counts only with `sliceBytes`.
   Kiv::Dir const* slices = nullptr;
   bool sliceBytes = false;
   // The CoPP tables, folded into every class as well.
   CoppCounterFold* copp = nullptr;
   // The ACL slices, every count; none at a control-plane start-up without
   // dynamic class-maps.
   Kiv::Dir const* aclSlices = nullptr;
   // Map type 0: a slice that stands in both directories is one slice,
   // counted once: its packets from the slice directory, its bytes from the
   // ACL slices, whichever of them this fold reads. These are the two
   // directories.
   Kiv::Dir const* twinSlices = nullptr;
   Kiv::Dir const* twinAclSlices = nullptr;
   // Fold a slice whose programmed policy-map version is not the status's.
   bool ignoreVersion = false;
   // Policer counts grow by their growth over the baseline; otherwise a
   // status count below the hardware's is raised to it.
   bool policerDelta = true;
   // Policer entries the slice no longer lists stay.
   bool keepAbsentPolicers = false;
   // Class counts are kept per interface.
   bool perIntfCounter = false;
   // The time this fold covers, measured since the previous fold of the map
   // type; the rates, which average everything the fold found, stay as they
   // are when it is not positive (unknown, or a second fold at the same
   // moment).
   Pelko::Duration deltaTime = 0;
   Pelko::Duration loadInterval = 0;
   // Only this policy-map of the map type; every one when none.
   Pelko::String const* onlyPmap = nullptr;
   // The per-interface walks kept between polls; none walks the
   // collections every time.
   PerIntfWalks* walks = nullptr;
};

void updateCountersFromHw(FoldIn const& in);

// The slice entries the fold-in has folded: a class's aggregate counts, one
// interface's, one policer's.
Pelko::WorkCount const& foldEntriesFolded();

// The hardware class of that name in the slice's policy-map of that map
// type and key; null when any level is missing. Once the policy-map is
// found, `version` holds the version it has programmed.
Pelko::Ptr<Qos::ClassMapHwStatus const> getHwCmap(Qos::CommonSliceHwStatus const* slice,
                                                  Qos::MapType mapType,
                                                  Qos::PolicyMapHwStatusKey const& key,
                                                  Pelko::String const& cmapName,
                                                  Pelko::U32& version);

// The baseline class of that key in the shadow slice of that name; null
// when any level is missing. Makes nothing.
Pelko::Ptr<Qos::Counter> getShadowCmap(Qos::Shadow& shadow, Pelko::String const& sliceName,
                                       Qos::MapType mapType, Pelko::String const& pmapName,
                                       Qos::CounterKey const& key);

// The moving average of a bit rate after `packetBits` over `deltaTime`
// seconds, weighed by the load interval. A time that is not positive leaves
// the rate; no load interval gives the rate of the period alone.
double updateMovingAverages(Pelko::Duration deltaTime, Pelko::U64 packetBits, double rate,
                            Pelko::Duration loadInterval);

}  // namespace Qos::Agent
