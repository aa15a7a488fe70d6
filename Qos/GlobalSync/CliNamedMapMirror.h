#pragma once
// Mirrors one family of named maps from a source holder into a target
// holder: a map the source has exists in the target with its entries
// copied by the family's rule, a map it lacks is deleted, and one nested
// machine per source map (NamedMapFollowers) copies each entry that changes. The family F is
// one of CliNamedMaps; the owner supplies the handlers the family names.
#include <utility>

#include "Qos/GlobalSync/CliNamedMapFamilies.h"
#include "Qos/Sm/NamedMapFollowers.h"

namespace Qos::Agent {

template <class Owner, class F>
class CliNamedMapMirror : public NamedMapFollowers<Owner, F> {
public:
   using Map = typename F::Map;
   using Name = typename F::Name;
   using Key = typename F::Key;

   // A nested machine for every map of the source.
   template <class Source>
   void follow(Owner* owner, Source const& source, bool ownerZombie, ChildAttr const& attr) {
      F::forEachMap(source, [&](Name const&, auto const& map) {
         this->is(owner, Pelko::Ptr<Map const>(map), ownerZombie, attr);
      });
   }

   // The target's map of name made and filled, or deleted, as the source
   // says: entry(key) for every key of the family's walk, so that a map
   // kept under its name has every walked entry copied again.
   template <class Source, class Target, class Entry>
   static void copyMap(Source const& source, Target& target, Name const& name,
                       unsigned trafficClasses, Entry&& entry) {
      auto const from = F::map(source, name);
      if (!from) {
         F::mapDel(target, name);
         return;
      }
      auto const to = F::mapIs(target, name);
      F::Walk::template walk<F>(*from, *to, trafficClasses, entry);
   }

   // Every map: those the source lacks deleted first, then oneMap(name)
   // for each of the source's.
   template <class Source, class Target, class OneMap>
   static void copyAll(Source const& source, Target& target, OneMap&& oneMap) {
      F::forEachMap(target, [&](Name const& name, auto const&) {
         if (!F::map(source, name)) F::mapDel(target, name);
      });
      F::forEachMap(source, [&](Name const& name, auto const&) { oneMap(name); });
   }

   // One entry. A map missing on either side skips it.
   template <class Source, class Target>
   static void copyEntry(Source const& source, Target& target, Name const& name, Key key) {
      auto const from = F::map(source, name);
      auto const to = F::map(target, name);
      if (from && to) F::Rule::template copy<F>(*from, *to, key);
   }
};

}  // namespace Qos::Agent
