// The per-direction collections of interface policing, reached by the
// direction: each direction reads and writes its own collection and no
// other, for every entity that holds one collection per direction.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicingEntities.h"

namespace {

using Dir = InterfacePolicing::PolicerDir;

// The order must match that of the named list in each Family, since check uses one index for both.
constexpr Dir dirs[] = {Dir::policerDirInput_, Dir::policerDirOutput_, Dir::policerDirCpu_};

// For one entity type: its collections by name in direction order, and what
// a direction reaches through the indexed members.
template <class E, class K>
struct Family {
   // Used just in the failure trace, together with the direction.
   char const* name;
   // The size of the collection named for each direction, read directly.
   std::vector<std::function<std::size_t(E const&)>> named;
   // The members below hide the differences between the entities' methods, so that one check
   // serves them all. Where a method reports success, the adapter itself expects true.
   std::function<void(E&, Dir, K const&)> write;
   std::function<bool(E const&, Dir, K const&)> has;
   // The size as the entity reports it for a direction, to be compared with the direct sizes in
   // named.
   std::function<std::size_t(E const&, Dir)> size;
   // The number of elements a walk over the direction visits. It is kept apart from size because
   // the walk picks its collection by its own call.
   std::function<std::size_t(E const&, Dir)> walked;
   // Must leave the direction empty, or the counts of the next round in check are wrong.
   std::function<void(E&, Dir, K const&)> del;
};

template <class E, class K>
void check(Family<E, K> const& f, Pelko::Ptr<E> const& e, K const& key) {
   // The entity must start out empty. For each direction one key is written, all three collections
   // are looked at, and the key is removed again. With d = 1 the sizes must be 0, 1, 0.
   for (std::size_t d = 0; d < 3; ++d) {
      SCOPED_TRACE(std::string(f.name) + " " + InterfacePolicing::stringValue(dirs[d]));
      f.write(*e, dirs[d], key);
      for (std::size_t o = 0; o < 3; ++o) {
         // This reads the collection by its own name, without a direction. Were input and output
         // swapped in the same way in all the indexed members, the three checks below would still
         // pass and this one would fail.
         EXPECT_EQ(f.named[o](*e), o == d ? 1u : 0u) << "collection " << o;
         EXPECT_EQ(f.has(*e, dirs[o], key), o == d);
         EXPECT_EQ(f.size(*e, dirs[o]), o == d ? 1u : 0u);
         EXPECT_EQ(f.walked(*e, dirs[o]), o == d ? 1u : 0u);
      }
      f.del(*e, dirs[d], key);
      // Looking at all three collections confirms that the removal left nothing behind, so the
      // next direction starts from empty.
      for (std::size_t o = 0; o < 3; ++o) EXPECT_EQ(f.named[o](*e), 0u);
   }
}

// A direction outside the enumeration reaches nothing and writes nothing.
constexpr Dir none = static_cast<Dir>(7);

// One key serves the three directions: they are separate collections, so the same key may stand in
// each.
Qos::IntfPairKey const key{"Ethernet1", "Port-Channel1"};

// Shared by configuration and status, whose intfPolicerForEach both take a direction and hand the
// callback two arguments.
template <class E>
std::size_t walk(E const& e, Dir d) {
   std::size_t n = 0;
   e.intfPolicerForEach(d, [&](auto const&, auto const&) { ++n; });
   return n;
}

TEST(PolicingDirections, ConfigurationAndStatusReachTheirDirection) {
   auto const config = Qos::PolicingConfig::PolicingConfigIs();
   using C = Qos::PolicingConfig;
   // The configuration gives the size through the collection it returns for a direction, whereas
   // the status below has a size method that takes the direction.
   check(Family<C, Qos::IntfPairKey>{
             "configuration",
             {[](C const& c) { return c.intfPolicerSize(); },
              [](C const& c) { return c.intfPolicerOutputSize(); },
              [](C const& c) { return c.intfPolicerCpuSize(); }},
             [](C& c, Dir d, auto const& k) { EXPECT_TRUE(c.intfPolicerIs(d, k)); },
             [](C const& c, Dir d, auto const& k) { return bool(c.intfPolicer(d, k)); },
             [](C const& c, Dir d) { return c.intfPolicer(d).size(); },
             [](C const& c, Dir d) { return walk(c, d); },
             [](C& c, Dir d, auto const& k) { EXPECT_TRUE(c.intfPolicerDel(d, k)); }},
         config, key);

   auto const status = Qos::PolicingStatus::PolicingStatusIs();
   using S = Qos::PolicingStatus;
   // Removal here is by intfPolicerDelAll, which clears the whole direction and ignores the key.
   // As check writes a single key, the result is the same as removing that key.
   check(Family<S, Qos::IntfPairKey>{
             "status",
             {[](S const& s) { return s.intfPolicerSize(); },
              [](S const& s) { return s.intfPolicerOutputSize(); },
              [](S const& s) { return s.intfPolicerCpuSize(); }},
             [](S& s, Dir d, auto const& k) { EXPECT_TRUE(s.intfPolicerIs(d, k)); },
             [](S const& s, Dir d, auto const& k) { return bool(s.intfPolicer(d, k)); },
             [](S const& s, Dir d) { return s.intfPolicerSize(d); },
             [](S const& s, Dir d) { return walk(s, d); },
             [](S& s, Dir d, auto const& k) { s.intfPolicerDelAll(d); }},
         status, key);

   // check has left the configuration empty, so a sum of 0 proves that the refused write did not
   // land in one of the three collections. Reading with the same direction gives an empty
   // collection and no error.
   EXPECT_FALSE(config->intfPolicerIs(none, key));
   EXPECT_EQ(
       config->intfPolicerSize() + config->intfPolicerOutputSize() + config->intfPolicerCpuSize(),
       0u);
   EXPECT_EQ(config->intfPolicer(none).size(), 0u);
}

TEST(PolicingDirections, UsersOfProfilesAndInstancesReachTheirDirection) {
   using P = Qos::ProfileToIntfMap;
   // The tag is there for its type alone and is never dereferenced, so a null pointer will do. The
   // const has to be stripped from the type because the write and delete adapters need an entity
   // they can change.
   auto users = [](auto const* tag) {
      using U = std::remove_cv_t<std::remove_pointer_t<decltype(tag)>>;
      return Family<U, Qos::IntfPairKey>{
          "users",
          {[](U const& u) { return u.intfMapSize(); },
           [](U const& u) { return u.intfMapOutputSize(); },
           [](U const& u) { return u.intfMapCpuSize(); }},
          [](U& u, Dir d, auto const& k) { u.intfMapIs(d, k); },
          [](U const& u, Dir d, auto const& k) { return u.intfMap(d, k); },
          [](U const& u, Dir d) { return u.intfMapSize(d); },
          [](U const& u, Dir d) {
             std::size_t n = 0;
             // The callback takes one argument, unlike the policer collections above, because a
             // walk here hands over just the interface pair.
             u.intfMapForEach(d, [&](auto const&) { ++n; });
             return n;
          },
          [](U& u, Dir d, auto const& k) { EXPECT_TRUE(u.intfMapDel(d, k)); }};
   };
   // Both user maps offer the same members, so one generic family covers them; the entity type
   // follows from the tag.
   check(users(static_cast<P const*>(nullptr)), P::ProfileToIntfMapIs("p"), key);
   using I = Qos::PolicerInstanceToIntfMap;
   check(users(static_cast<I const*>(nullptr)), I::PolicerInstanceToIntfMapIs("i"), key);
}

TEST(PolicingDirections, HardwareCountersAndBaselinesReachTheirDirection) {
   using H = Qos::InterfacePolicingHwStatus;
   // The methods differ only in name from those of the configuration, and here too the size comes
   // from the collection returned for a direction.
   check(Family<H, Qos::IntfPairKey>{
             "hardware",
             {[](H const& h) { return h.intfPolicerHwStatusSize(); },
              [](H const& h) { return h.intfPolicerOutputHwStatusSize(); },
              [](H const& h) { return h.intfPolicerCpuHwStatusSize(); }},
             [](H& h, Dir d, auto const& k) { EXPECT_TRUE(h.intfPolicerHwStatusIs(d, k)); },
             [](H const& h, Dir d, auto const& k) { return bool(h.intfPolicerHwStatus(d, k)); },
             [](H const& h, Dir d) { return h.intfPolicerHwStatus(d).size(); },
             [](H const& h, Dir d) {
                std::size_t n = 0;
                h.intfPolicerHwStatusForEach(d, [&](auto const&, auto const&) { ++n; });
                return n;
             },
             [](H& h, Dir d, auto const& k) { EXPECT_TRUE(h.intfPolicerHwStatusDel(d, k)); }},
         H::InterfacePolicingHwStatusIs(), key);

   using B = Qos::SliceStatusBase;
   // The counter baselines are keyed by a plain interface name and not by a pair, which is why the
   // key type is a parameter of Family.
   check(Family<B, Pelko::String>{
             "baseline",
             {[](B const& b) { return b.intfPolicerCounterSize(); },
              [](B const& b) { return b.intfPolicerOutputCounterSize(); },
              [](B const& b) { return b.intfPolicerCpuCounterSize(); }},
             [](B& b, Dir d, auto const& k) { EXPECT_TRUE(b.intfPolicerCounterIs(d, k)); },
             [](B const& b, Dir d, auto const& k) { return bool(b.intfPolicerCounter(d, k)); },
             [](B const& b, Dir d) { return b.intfPolicerCounterSize(d); },
             [](B const& b, Dir d) {
                std::size_t n = 0;
                b.intfPolicerCounterForEach(d, [&](auto const&, auto const&) { ++n; });
                return n;
             },
             [](B& b, Dir d, auto const& k) { EXPECT_TRUE(b.intfPolicerCounterDel(d, k)); }},
         B::SliceStatusBaseIs("slice0"), Pelko::String("Ethernet1"));
}

}  // namespace
