#pragma once
// The three directions of interface policers (input, output, cpu), each
// with its own collection in the policing configuration and status, in a
// slice's hardware status and in a shadow slice's baselines: the one place
// that maps a direction to them.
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
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicer(key);
      case Dir::policerDirOutput_:
         return s.intfPolicerOutput(key);
      case Dir::policerDirCpu_:
         return s.intfPolicerCpu(key);
   }
   return nullptr;
}

// fn(key, entry) for every status entry of the direction.
template <class Fn>
void statusForEach(Qos::PolicingStatus& s, Dir d, Fn&& fn) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerForEach(fn);
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputForEach(fn);
      case Dir::policerDirCpu_:
         return s.intfPolicerCpuForEach(fn);
   }
}

using StatusColl = Kiv::HashedColl<Qos::IntfPairKey, Pelko::Ptr<Qos::IntfPolicerInfoStatus>>;

inline StatusColl const& statusColl(Qos::PolicingStatus const& s, Dir d) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicer();
      case Dir::policerDirOutput_:
         return s.intfPolicerOutput();
      case Dir::policerDirCpu_:
         break;
   }
   return s.intfPolicerCpu();
}

inline Pelko::Ptr<Qos::PolicerIntfHwStatus const> hw(Qos::InterfacePolicingHwStatus const& s, Dir d,
                                                     Qos::IntfPairKey const& key) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerHwStatus(key);
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputHwStatus(key);
      case Dir::policerDirCpu_:
         return s.intfPolicerCpuHwStatus(key);
   }
   return nullptr;
}

using HwColl = Kiv::HashedColl<Qos::IntfPairKey, Pelko::Ptr<Qos::PolicerIntfHwStatus>>;

inline HwColl const& hwColl(Qos::InterfacePolicingHwStatus const& s, Dir d) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerHwStatus();
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputHwStatus();
      case Dir::policerDirCpu_:
         break;
   }
   return s.intfPolicerCpuHwStatus();
}

inline Pelko::Ptr<Qos::PolicerCounter> baseline(Qos::SliceStatusBase& s, Dir d,
                                                Pelko::String const& name) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerCounter(name);
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputCounter(name);
      case Dir::policerDirCpu_:
         return s.intfPolicerCpuCounter(name);
   }
   return nullptr;
}

using BaselineColl = Kiv::HashedColl<Pelko::String, Pelko::Ptr<Qos::PolicerCounter>>;

inline BaselineColl const& baselineColl(Qos::SliceStatusBase const& s, Dir d) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerCounter();
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputCounter();
      case Dir::policerDirCpu_:
         break;
   }
   return s.intfPolicerCpuCounter();
}

// Made with every count 0 when missing.
inline Pelko::Ptr<Qos::PolicerCounter> baselineIs(Qos::SliceStatusBase& s, Dir d,
                                                  Pelko::String const& name) {
   switch (d) {
      case Dir::policerDirInput_:
         return s.intfPolicerCounterIs(name);
      case Dir::policerDirOutput_:
         return s.intfPolicerOutputCounterIs(name);
      case Dir::policerDirCpu_:
         return s.intfPolicerCpuCounterIs(name);
   }
   return nullptr;
}

}  // namespace Qos::Agent::IntfPolicerDirections
