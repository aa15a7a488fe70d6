#include "Qos/Input/CosToTcMapSelection.h"

#include <cstddef>
#include <string>

#include "Qos/Input/InputTrace.h"
#include "model/Qos/InputEntities.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using InputTrace::tracer;

constexpr std::size_t cosSlots = Qos::Cos::slots;

}  // namespace

// The slot of the invalid class of service takes part like the others;
// an unset traffic class sets nothing. Without a hardware status every set
// value differs from the default.
bool CosToTcMapSelection::counts(Qos::Input::Config const& in) const {
   for (std::size_t c = 0; c < cosSlots; ++c) {
      auto const tc = in.cosToTcMap(c);
      if (!tc.isValid()) continue;
      if (!hwStatus_ || !(hwStatus_->defaultCosToTcMap(c) == tc)) return true;
   }
   return false;
}

void CosToTcMapSelection::doFindBestInputConfig() {
   InputTrace::named(6, selectorForm, "doFindBestInputConfig");
   Qos::Input::Config const* best = cliConfig_.ptr();
   Pelko::U32 bestPriority = 0;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      if (!counts(in)) return;
      Pelko::U32 const p = in.configPriority();
      if (bestPriority < p) {
         best = &in;
         bestPriority = p;
      } else if (bestPriority == p && best != &in) {
         std::string const bestName = best ? best->name() : std::string("None");
         if (tracer().enabled(0)) {
            tracer().text(0,
                          "{}doFindBestInputConfig: found two configs ( {}, {} ) with conflicting "
                          "configPriority {}",
                          selectorForm, bestName, in.name(), p);
            tracer().record(0, "{}doFindBestInputConfig {} {} {}", selectorForm, bestName,
                            in.name(), p);
         }
      }
   });
   // Without a command line and without a winner there is no table to copy:
   // the resolved one stays as it is.
   if (best && config_) {
      for (std::size_t c = 0; c < cosSlots; ++c)
         config_->cosToTcMapIs(Qos::Cos(c), best->cosToTcMap(c));
   }
   if (tracer().enabled(6))
      tracer().text(6, "doFindBestInputConfig: best cosToTcMap config is {} with priority {}",
                    best ? best->name() : std::string("None"), bestPriority);
}

}  // namespace Qos::Agent
