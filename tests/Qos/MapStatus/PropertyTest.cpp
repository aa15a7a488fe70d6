// Any sequence of interface-status edits, made while the start-up scans and
// the reconciliation of stale outputs are running in slices of any size,
// leaves the three outputs as a fresh start on the final statuses makes
// them.
#include <random>
#include <string>
#include <vector>

#include "tests/Qos/MapStatus/MapStatusTest.h"

namespace MapStatusTest {
namespace {

class PropertyTest : public Fixture {
protected:
   std::mt19937 rng;
   int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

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

   void edit() {
      switch (pick(5)) {
         case 0:
            intfDel(intfName());
            break;
         case 1: {
            // Removed and made anew at once.
            std::string const i = intfName();
            intfDel(i);
            intf(i, randomNames());
            break;
         }
         default:
            intf(intfName(), randomNames());
            break;
      }
   }
   void staleOutputs() {
      for (Stream s : allStreams)
         for (int e = pick(4); e > 0; --e) {
            std::vector<std::string> ids;
            for (int i = pick(4); i > 0; --i) ids.push_back(intfName());
            held(output(s), s, mapName(), ids);
         }
   }
};

TEST_F(PropertyTest, EditsDuringAndAfterStartUpEndAsAFreshStart) {
   for (unsigned seed = 1; seed <= 150; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      rng.seed(seed);
      sm.reset();
      Kiv::EventLoop::instance().reset();
      status = Qos::Status::StatusIs("status");
      for (Stream s : allStreams) output(s)->qosMapToIdDelAll();
      for (int i = pick(10); i > 0; --i) intf(intfName(), randomNames());
      staleOutputs();
      sliceIs(1 + static_cast<std::uint32_t>(pick(4)));
      build(pick(8) == 0 ? synchronousControl() : agentControl());
      for (int i = 0; i < 40; ++i) {
         if (pick(2)) edit();
         if (pick(3)) step();
      }
      run();
      ASSERT_TRUE(sm->ready());

      // The same statuses, a fresh machine, empty outputs.
      std::vector<Listing> got, want;
      for (Stream s : allStreams) got.push_back(listing(s));
      sm.reset();
      cos = Assoc::QosMapAssociationConfigIs("cos");
      dscp = Assoc::QosMapAssociationConfigIs("dscp");
      exp = Assoc::QosMapAssociationConfigIs("exp");
      build();
      run();
      for (Stream s : allStreams) {
         want.push_back(listing(s));
         EXPECT_EQ(want.back(), expected(s)) << streamName(s);
      }
      ASSERT_EQ(got, want);
   }
}

}  // namespace
}  // namespace MapStatusTest
