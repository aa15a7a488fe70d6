// Any sequence of edits of the command line's named maps and profiles
// leaves the resolved configuration and the status as a start on the final
// input leaves them: a fresh start on empty outputs, and a restart on the
// outputs as the edits left them.
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "model/Qos/PairsJson.h"
#include "tests/Qos/GlobalSync/NamedMapSyncSupport.h"

namespace CliSyncTest {
namespace {

using nlohmann::json;
using Rng = std::mt19937;

int pick(Rng& rng, int n) {
   return std::uniform_int_distribution<int>(0, n - 1)(rng);
}

// Keys within the walk of eight traffic classes; values over the whole
// range, the unset ones included.
template <class T>
T randomKey(Rng& rng);
template <>
Qos::TcDpPair randomKey(Rng& rng) {
   return {Qos::TrafficClass(pick(rng, 8)), Qos::DropPrecedence(pick(rng, 3))};
}
template <>
Qos::CosDeiPair randomKey(Rng& rng) {
   return {Qos::Cos(pick(rng, 8)), Qos::Dei(pick(rng, 2))};
}
template <>
Qos::Exp randomKey(Rng& rng) {
   return Qos::Exp(pick(rng, 9));
}
template <>
Qos::Dscp randomKey(Rng& rng) {
   return Qos::Dscp(pick(rng, 65));
}

template <class T>
T randomValue(Rng& rng);
template <>
Qos::TcDpPair randomValue(Rng& rng) {
   if (pick(rng, 4) == 0) return {};
   return {Qos::TrafficClass(pick(rng, 16)), Qos::DropPrecedence(pick(rng, 3))};
}
template <>
Qos::CosDeiPair randomValue(Rng& rng) {
   if (pick(rng, 4) == 0) return {};
   return {Qos::Cos(pick(rng, 8)), Qos::Dei(pick(rng, 2))};
}
template <>
Qos::Exp randomValue(Rng& rng) {
   return Qos::Exp(pick(rng, 9));
}
template <>
Qos::Dscp randomValue(Rng& rng) {
   return pick(rng, 4) == 0 ? Qos::Dscp() : Qos::Dscp(pick(rng, 64));
}

using AllFamilies =
    std::tuple<NamedMaps::DscpRewriteMap, NamedMaps::TcDpToExpNamedMap, NamedMaps::CosToTcProfile,
               NamedMaps::ExpToTcProfile, NamedMaps::TcToCosNamedMap, NamedMaps::DscpToTcNamedMap,
               NamedMaps::DscpToDscpNamedMap>;

class NamedMapSyncSubject : public Subject {
public:
   explicit NamedMapSyncSubject(unsigned seed) : rng_(seed) { hwStatus->numTrafficClassesIs(8); }

   std::string edit() override {
      int const family = pick(rng_, std::tuple_size_v<AllFamilies>);
      int i = 0;
      char const* const collections[] = {
          "dscpRewriteMap",  "tcDpToExpNamedMap", "cosToTcProfile",    "expToTcProfile",
          "tcToCosNamedMap", "dscpToTcNamedMap",  "dscpToDscpNamedMap"};
      std::string done = collections[family];
      std::apply(
          [&](auto... f) { ((i++ == family ? void(done += edit<decltype(f)>()) : void()), ...); },
          AllFamilies{});
      return done;
   }

   // An entry of a profile or map that is never removed says, holding the
   // unset value, what an absent one says.
   Outputs normalized(Outputs o) const override {
      return {normalized(o.config), normalized(o.status)};
   }

private:
   // One edit of one family's maps in the input: a map added or removed,
   // an entry set or removed.
   template <class F>
   std::string edit() {
      char const* const names[] = {"a", "b", "default-map"};
      typename F::Name const name(names[pick(rng_, 3)]);
      std::string const map = " " + std::string(name.value());
      switch (pick(rng_, 6)) {
         case 0:
            F::mapIs(*cliConfig, name);
            return map + " made";
         case 1:
            F::mapDel(*cliConfig, name);
            return map + " deleted";
         case 2: {
            auto const key = randomKey<typename F::Key>(rng_);
            if (auto const m = F::map(*cliConfig, name)) entryDel<F>(*m, key);
            return map + " entry " + json(key).dump() + " deleted";
         }
         default: {
            auto const key = randomKey<typename F::Key>(rng_);
            auto const value = randomValue<typename F::Value>(rng_);
            F::elementIs(*F::mapIs(*cliConfig, name), key, value);
            return map + " entry " + json(key).dump() + " = " + json(value).dump();
         }
      }
   }

   static json normalized(json j) {
      for (auto const& [coll, unset] : {std::pair{"cosToTcProfile", json(Qos::TcDpPair{})},
                                        std::pair{"tcToCosNamedMap", json(Qos::CosDeiPair{})}}) {
         for (auto& [mapName, map] : j[coll].items())
            for (auto& [attr, entries] : map.items()) {
               if (!entries.is_object()) continue;
               json kept = json::object();
               for (auto const& [k, v] : entries.items())
                  if (v != unset) kept[k] = v;
               entries = kept;
            }
      }
      return j;
   }

   Rng rng_;
};

TEST(NamedMapSyncPropertyTest, AnySequenceOfMapEditsEndsAsAStartOnTheFinalInput) {
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 1, .seeds = 40, .edits = 60, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<NamedMapSyncSubject>(seed); })
                   .run());
}

}  // namespace
}  // namespace CliSyncTest
