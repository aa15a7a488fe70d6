#pragma once
// The three directions of interface policers (input, output, cpu), each
// with its own collection in the policing configuration and status, in a
// slice's hardware status and in a shadow slice's baselines; the entities
// map a direction to its collection.
#include <array>

#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent::IntfPolicerDirections {

using Dir = InterfacePolicing::PolicerDir;

// In the order a poll and a start-up go through them.
inline constexpr std::array<Dir, 3> all{Dir::policerDirInput_, Dir::policerDirOutput_,
                                        Dir::policerDirCpu_};

inline Pelko::Ptr<Qos::IntfPolicerInfoStatus> status(Qos::PolicingStatus& s, Dir d,
                                                     Qos::IntfPairKey const& key) {
   return s.intfPolicer(d, key);
}

// fn(key, entry) for every status entry of the direction.
template <class Fn>
void statusForEach(Qos::PolicingStatus& s, Dir d, Fn&& fn) {
   s.intfPolicerForEach(d, fn);
}

using StatusColl = Kiv::HashedColl<Qos::IntfPairKey, Pelko::Ptr<Qos::IntfPolicerInfoStatus>>;

inline StatusColl const& statusColl(Qos::PolicingStatus const& s, Dir d) {
   return s.intfPolicer(d);
}

inline Pelko::Ptr<Qos::PolicerIntfHwStatus const> hw(Qos::InterfacePolicingHwStatus const& s, Dir d,
                                                     Qos::IntfPairKey const& key) {
   return s.intfPolicerHwStatus(d, key);
}

using HwColl = Kiv::HashedColl<Qos::IntfPairKey, Pelko::Ptr<Qos::PolicerIntfHwStatus>>;

inline HwColl const& hwColl(Qos::InterfacePolicingHwStatus const& s, Dir d) {
   return s.intfPolicerHwStatus(d);
}

inline Pelko::Ptr<Qos::PolicerCounter> baseline(Qos::SliceStatusBase& s, Dir d,
                                                Pelko::String const& name) {
   return s.intfPolicerCounter(d, name);
}

using BaselineColl = Kiv::HashedColl<Pelko::String, Pelko::Ptr<Qos::PolicerCounter>>;

inline BaselineColl const& baselineColl(Qos::SliceStatusBase const& s, Dir d) {
   return s.intfPolicerCounter(d);
}

// Made with every count 0 when missing.
inline Pelko::Ptr<Qos::PolicerCounter> baselineIs(Qos::SliceStatusBase& s, Dir d,
                                                  Pelko::String const& name) {
   return s.intfPolicerCounterIs(d, name);
}

}  // namespace Qos::Agent::IntfPolicerDirections
