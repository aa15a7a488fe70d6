// Any sequence of interface-status edits, made while the start-up scans and
// the reconciliation of stale outputs are running in slices of any size,
// leaves the three outputs as a fresh start on the final statuses makes
// them, and as a restart on the outputs as left makes them.
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/Qos/MapStatus/MapStatusTest.h"
#include "tests/support/PropertyHarness.h"

namespace MapStatusTest {
namespace {

// The three outputs, and whether the machine says they are ready.
struct Outputs {
   std::array<Listing, 3> listings;
   bool ready = false;
   friend bool operator==(Outputs const&, Outputs const&) = default;
};

constexpr int editsPerSeed = 40;

// The machine on a status and outputs of its own, some of them stale. Until
// the last edit the loop takes at most one step between edits, so that the
// edits meet the scans and the reconciliation half-way.
class MapStatusSubject : public QosTest::PropertySubject<Outputs> {
public:
   explicit MapStatusSubject(unsigned seed) : rng_(seed) {
      Kiv::EventLoop::instance().reset();
      for (int i = pick(10); i > 0; --i) f_.intf(intfName(), randomNames());
      staleOutputs();
      Fixture::sliceIs(1 + static_cast<std::uint32_t>(pick(4)));
      control_ = pick(8) == 0 ? Fixture::synchronousControl() : Fixture::agentControl();
   }
   ~MapStatusSubject() override {
      f_.sm.reset();
      Kiv::EventLoop::instance().reset();
   }

   void start() override { f_.build(control_); }
   std::string edit() override {
      ++edits_;
      if (!pick(2)) return "none";
      std::string const i = intfName();
      switch (pick(5)) {
         case 0:
            f_.intfDel(i);
            return i + " deleted";
         case 1:
            f_.intfDel(i);
            f_.intf(i, randomNames());
            return i + " deleted and made anew";
         default:
            f_.intf(i, randomNames());
            return i + " names set";
      }
   }
   void run() override {
      if (edits_ < editsPerSeed) {
         if (pick(3)) Fixture::step();
         return;
      }
      Fixture::run();
   }
   Outputs outputs() const override {
      Outputs o;
      for (Stream s : allStreams) o.listings[index(s)] = f_.listing(s);
      o.ready = f_.sm && f_.sm->ready();
      return o;
   }
   void restart() override {
      f_.sm.reset();
      f_.build(control_);
   }
   // The same statuses, a fresh machine, empty outputs: what the statuses
   // say, too.
   Outputs freshStart() override {
      f_.sm.reset();
      f_.cos = Assoc::QosMapAssociationConfigIs("cos");
      f_.dscp = Assoc::QosMapAssociationConfigIs("dscp");
      f_.exp = Assoc::QosMapAssociationConfigIs("exp");
      f_.build();
      Fixture::run();
      for (Stream s : allStreams) EXPECT_EQ(f_.listing(s), f_.expected(s)) << streamName(s);
      return outputs();
   }
   std::string text(Outputs const& o) const override {
      std::string out = std::string("ready ") + (o.ready ? "yes" : "no") + "\n";
      for (Stream s : allStreams) {
         out += streamName(s);
         for (auto const& [map, ids] : o.listings[index(s)]) {
            out += " " + map + ":";
            for (auto const& id : ids) out += " " + id;
         }
         out += "\n";
      }
      return out;
   }

private:
   // The fixture's helpers, on entities of this subject's own.
   struct Entities : Fixture {
      void TestBody() override {}
   };

   static std::size_t index(Stream s) { return s == Stream::cos ? 0 : s == Stream::dscp ? 1 : 2; }
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
   std::string intfName() { return "Ethernet" + std::to_string(1 + pick(12)); }
   // A small pool of names, with the kinds' defaults and the empty name.
   std::string mapName() {
      static char const* const pool[] = {"A", "B", "C", "", "global-profile", "default-map"};
      return pool[pick(6)];
   }
   Names randomNames() {
      Names n;
      if (pick(3)) n.cos = mapName();
      if (pick(3)) n.dscp = mapName();
      if (pick(3)) n.exp = mapName();
      return n;
   }
   void staleOutputs() {
      for (Stream s : allStreams)
         for (int e = pick(4); e > 0; --e) {
            std::vector<std::string> ids;
            for (int i = pick(4); i > 0; --i) ids.push_back(intfName());
            Fixture::held(f_.output(s), s, mapName(), ids);
         }
   }

   std::mt19937 rng_;
   Entities f_;
   Zun::SmControl control_;
   int edits_ = 0;
};

TEST(MapStatusPropertyTest, EditsDuringAndAfterStartUpEndAsAFreshStart) {
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 1, .seeds = 150, .edits = editsPerSeed, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<MapStatusSubject>(seed); })
                   .run());
}

}  // namespace
}  // namespace MapStatusTest
