// The selections of the maps and profiles an interface classifies and marks
// its traffic with, and of its DSCP preservation over IP-in-MPLS.
#include <type_traits>

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/IntfSelection.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/NamedMapEntities.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;

}  // namespace

// Passes selectValue a filter on the name; a rejected name does not raise the priority to beat.
// With a priority 10 input holding the default name and a priority 5 input holding another valid
// name, the latter is chosen. If no name passes, defaultName is written as the unset value, which
// resets an existing output entry but creates none.
template <class Name>
void IntfSelection::selectName(IntfView& v, Name const& (Qos::IntfConfig::*get)() const,
                               void (Qos::IntfConfig::*set)(Name const&), Name const& defaultName) {
   selectValue(
       v, get, set,
       [&](Name const& name) {
          // Tested ahead of the map lookup, so falling back to the default name never depends on a
          // map of that name being present.
          if (name == defaultName) return false;
          // Both the ordinary and the CPU attribute have this name type, so both get the check;
          // any other name is accepted without asking whether its map or profile exists.
          if constexpr (std::is_same_v<Name, Qos::TcToCosMapName>) {
             // An input naming a missing map yields to a lower priority whose map exists. The
             // result therefore depends on the set of resolved maps as well as on the inputs, and
             // must be chosen again when a map comes or goes.
             if (!hasTcToCosMap(name)) return false;
          }
          return true;
       },
       defaultName);
}

// The test looks at the resolved configuration: a map that only an input
// defines does not exist for it.
bool IntfSelection::hasTcToCosMap(Qos::TcToCosMapName const& name) const {
   // While there is no resolved configuration, no map exists and every such name is rejected.
   return config_ && Pelko::Ptr<Qos::Config const>(config_)->tcToCosNamedMap(name);
}

void IntfSelection::doFindBestDscpRewriteMap(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestDscpRewriteMap", v.intf);
   selectName(v, &Qos::IntfConfig::dscpRewriteMapName, &Qos::IntfConfig::dscpRewriteMapNameIs,
              Qos::DscpRewriteMapName(BuiltInNames::defaultMap));
}

void IntfSelection::doFindBestTcDpToExpNamedMap(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestTcDpToExpNamedMap", v.intf);
   selectName(v, &Qos::IntfConfig::tcDpToExpMapName, &Qos::IntfConfig::tcDpToExpMapNameIs,
              Qos::TcDpToExpMapName(BuiltInNames::defaultMap));
}

// Profiles take globalProfile as their unset name where the maps take defaultMap, so an input
// naming globalProfile leaves the choice to the others.
void IntfSelection::doFindBestCosToTcProfile(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestCosToTcProfile", v.intf);
   selectName(v, &Qos::IntfConfig::cosToTcProfileName, &Qos::IntfConfig::cosToTcProfileNameIs,
              Qos::CosToTcProfileName(BuiltInNames::globalProfile));
}

void IntfSelection::doFindBestExpToTcProfile(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestExpToTcProfile", v.intf);
   selectName(v, &Qos::IntfConfig::expToTcProfileName, &Qos::IntfConfig::expToTcProfileNameIs,
              Qos::ExpToTcProfileName(BuiltInNames::globalProfile));
}

void IntfSelection::doFindBestDscpToTcNamedMap(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestDscpToTcNamedMap", v.intf);
   selectName(v, &Qos::IntfConfig::dscpToTcMapName, &Qos::IntfConfig::dscpToTcMapNameIs,
              Qos::DscpToTcMapName(BuiltInNames::defaultMap));
}

void IntfSelection::doFindBestDscpToDscpNamedMap(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestDscpToDscpNamedMap", v.intf);
   selectName(v, &Qos::IntfConfig::dscpToDscpRewriteMapName,
              &Qos::IntfConfig::dscpToDscpRewriteMapNameIs,
              Qos::DscpToDscpMapName(BuiltInNames::defaultMap));
}

void IntfSelection::doFindBestTcToCosNamedMap(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestTcToCosNamedMap", v.intf);
   selectName(v, &Qos::IntfConfig::tcToCosMapName, &Qos::IntfConfig::tcToCosMapNameIs,
              Qos::TcToCosMapName::defaultMapName());
}

// Chosen apart from tcToCosMapName, so the two names of one interface can come from different
// inputs.
void IntfSelection::doFindBestCpuTcToCosNamedMap(IntfView& v) {
   InputTrace::paren(8, selectorForm, "doFindBestCpuTcToCosNamedMap", v.intf);
   selectName(v, &Qos::IntfConfig::cpuTcToCosMapName, &Qos::IntfConfig::cpuTcToCosMapNameIs,
              Qos::TcToCosMapName::defaultMapName());
}

// Only true counts, and only for interfaces that are not fabric ports.
void IntfSelection::doFindBestDscpPreserveMode(IntfView& v) {
   InputTrace::paren(6, selectorForm, "doFindBestDscpPreserveMode", v.intf);
   // Leaves before any write: an output entry that exists keeps the value it has and is not reset
   // to false.
   if (Plexa::FabricIntfId::isFabricIntfId(v.intf)) return;
   // False is the unset value, so no input can veto another: false at priority 10 and true at
   // priority 5 give true.
   selectValue(
       v, &Qos::IntfConfig::dscpPreserveIpMplsEncapMode,
       &Qos::IntfConfig::dscpPreserveIpMplsEncapModeIs, [](bool v) { return v; }, false);
}

// Every interface configuration of every input is scanned: an interface
// that several inputs point at the map is chosen again once for each.
void IntfSelection::doFindBestTcToCosNamedMapOnConfigChange(Qos::TcToCosMapName const& mapName) {
   IntfConfigPruning::Run const run(&pruning_);
   inputs_.forEach([&](Qos::Input::Config const& in) {
      in.intfConfigForEach(
          [&](Plexa::IntfId const& intf, Pelko::Ptr<Qos::IntfConfig const> const& entry) {
             // The input's own entry is compared, not the resolved one: when the map arrives, a
             // name passed over until now may win, and when it leaves, the winner may have to give
             // way.
             if (entry->tcToCosMapName() == mapName) doFindBestTcToCosNamedMap(intf);
             // Not an alternative to the test above, since one entry may point both names at the
             // same map.
             if (entry->cpuTcToCosMapName() == mapName) doFindBestCpuTcToCosNamedMap(intf);
          });
   });
}

}  // namespace Qos::Agent
