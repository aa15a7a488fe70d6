/*
 * Keeps a shadow slice, the baseline for counters, for slices named by three hardware directories.
 * initSlices brings the shadow in line at start-up, and handleSlice then reacts to a single name
 * coming or going. Both hand over to handleSliceStatus to copy the structure of the status, its
 * map types, policy-maps and class keys, but no counts. The shadow slice has to exist before that
 * fill, which asserts it.
 */
#include "Qos/Counters/ShadowSlices.h"

#include <string>
#include <vector>

#include "Qos/Counters/CounterTrace.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// A directory that is null counts as one without the entry, so callers can ask all three without
// checking first.
Pelko::Ptr<Kiv::Entity> entryIn(Pelko::Ptr<Kiv::Dir const> const& dir, Pelko::String const& name) {
   return dir ? dir->entry(name) : nullptr;
}

// The built-in classes a shadow policy-map holds besides the status's.
void builtInClassesIs(Qos::PolicyMapStatus& pmap, Qos::MapType type) {
   using Qos::Direction;
   // The control plane gets its default class for input only, QoS and PDP maps get theirs in both
   // directions, and other types get none.
   if (type == Qos::MapType::mapControlPlane_) {
      pmap.cmapCountersIs({Qos::BuiltInNames::coppClassDefault, Direction::directionInput_});
   } else if (type == Qos::MapType::mapQos_ || type == Qos::MapType::mapPdp_) {
      pmap.cmapCountersIs({Qos::BuiltInNames::classDefault, Direction::directionInput_});
      pmap.cmapCountersIs({Qos::BuiltInNames::classDefault, Direction::directionOutput_});
   }
}

// The shadow policy-map holds a baseline class for each of the status's
// classes and for the built-in ones.
void classesIs(Qos::PolicyMapStatus& shadowPmap, Qos::PolicyMapStatus const& pmap,
               Qos::MapType type) {
   // Only keys are passed on, so the status's present counts do not become the baseline.
   pmap.cmapCountersForEach(
       [&](Qos::CounterKey const& key, auto const&) { shadowPmap.cmapCountersIs(key); });
   // The status may already list a default class; its key is then the same and still names a
   // single entry.
   builtInClassesIs(shadowPmap, type);
}

}  // namespace

bool ShadowSlices::held(Pelko::String const& sliceName) const {
   return entryIn(in_.sliceHwStatusDir, sliceName) || entryIn(in_.aclSliceHwStatusDir, sliceName) ||
          entryIn(in_.intfPolicingHwStatusDir, sliceName);
}

void ShadowSlices::handleSlice(Pelko::String const& sliceName) {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::handleSlice");
   auto const slice = entryIn(in_.sliceHwStatusDir, sliceName);
   auto const aclSlice = entryIn(in_.aclSliceHwStatusDir, sliceName);
   auto const policing = entryIn(in_.intfPolicingHwStatusDir, sliceName);
   TRACE_AT(counterTracer(), 5, "sliceHwStatus: {} aclSliceHwStatus: {} intfPolicingHwStatus: {}",
            entityText(slice.ptr()), entityText(aclSlice.ptr()), entityText(policing.ptr()));
   if (!in_.shadow) {
      TRACE_AT(counterTracer(), 2, "CounterPollSm::handleSlice not ready: no qos/shadow");
      return;
   }
   // One directory is enough. If a slice is in two of them and leaves one, it is still present and
   // shadowed, so nothing happens; when it leaves the second, its shadow goes.
   bool const present = slice || aclSlice || policing;
   bool const shadowed = in_.shadow->sliceStatusBase(sliceName) != nullptr;
   if (present && !shadowed) {
      TRACE_AT(counterTracer(), 2, "Inserting slice in shadow : {}", sliceName);
      // Made before the fill, because handleSliceStatus looks the slice up by name and asserts
      // that it is there.
      in_.shadow->sliceStatusBaseIs(sliceName);
      handleSliceStatus(sliceName);
   } else if (!present && shadowed) {
      TRACE_AT(counterTracer(), 2, "Removing slice from shadow : {}", sliceName);
      in_.shadow->sliceStatusBaseDel(sliceName);
   }
}

void ShadowSlices::handleSliceStatus(Pelko::String const& sliceName) {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::handleSliceStatus ( {} ) ", sliceName);
   counterTracer().record(8, "void Qos::Agent::CounterPollSm::handleSliceStatus(const String&) {}",
                          sliceName);
   // Without a status there is nothing to copy, and a newly made shadow slice stays empty for now.
   if (!in_.status || !in_.shadow) return;
   in_.status->pmapTypeForEach(
       [&](Qos::MapType type, Pelko::Ptr<Qos::PolicyMapTypeStatus const> const& typeStatus) {
          auto const shadowSliceStatus = in_.shadow->sliceStatusBase(sliceName);
          // Holds only if the caller made the shadow slice first; the lookup is repeated for each
          // map type.
          PELKO_ASSERT(shadowSliceStatus);
          auto const shadowType = shadowSliceStatus->pmapTypeIs(type);
          typeStatus->pmapForEach(
              [&](Pelko::String const& name, Pelko::Ptr<Qos::PolicyMapStatus const> const& pmap) {
                 classesIs(*shadowType->pmapIs(name), *pmap, type);
              });
       });
}

void ShadowSlices::initSlices() {
   if (!in_.shadow) {
      TRACE_AT(counterTracer(), 2, "CounterPollSm::handleInitialized not ready: no qos/shadow");
      return;
   }
   // These two directories come first and their slices are filled even if the shadow slice already
   // existed, which adds the classes the status has gained since.
   for (auto const* dir : {&in_.sliceHwStatusDir, &in_.aclSliceHwStatusDir}) {
      if (!*dir) continue;
      (*dir)->entityPtrIteratorConst([&](std::string const& name, auto const&) {
         if (!in_.shadow->sliceStatusBase(name)) in_.shadow->sliceStatusBaseIs(name);
         handleSliceStatus(name);
      });
   }
   if (in_.intfPolicingHwStatusDir)
      in_.intfPolicingHwStatusDir->entityPtrIteratorConst(
          [&](std::string const& name, auto const&) {
             // Made but not filled at this point. A slice that one of the first two directories
             // also holds was filled in the loop above.
             if (!in_.shadow->sliceStatusBase(name)) in_.shadow->sliceStatusBaseIs(name);
          });
   // Baselines of slices that went while the agent was away would otherwise
   // stay until a directory next names them.
   in_.shadow->sliceStatusBaseForEach([&](Pelko::String const& name, auto const&) {
      // Asks all three directories, so a slice known only to interface policing keeps its
      // baseline.
      if (held(name)) return;
      TRACE_AT(counterTracer(), 2, "Removing slice from shadow : {}", name);
      in_.shadow->sliceStatusBaseDel(name);
   });
}

}  // namespace Qos::Agent
