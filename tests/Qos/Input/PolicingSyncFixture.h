#pragma once
// The agent with a command-line input whose policing configuration the
// test writes, and the output policing configuration read back.
#include <nlohmann/json.hpp>

#include <string>

#include "tests/Qos/Input/InputTestSupport.h"
#include "tests/Qos/Input/PolicingTestSupport.h"

namespace PolicingTest {

class SyncFixture : public InputTest::Fixture {
protected:
   // The policing configuration of the input (made with priority 10 when
   // the test has none of that name yet).
   Pelko::Ptr<Qos::PolicingConfig> policing(std::string const& name) {
      auto in = inputAt(name);
      if (!in) in = input(name, 10);
      return in->policingConfigIs();
   }
   Pelko::Ptr<Qos::PolicingConfig> cli() { return policing("cli"); }
   Pelko::Ptr<Qos::PolicingConfig> out() const { return config()->policingConfig(); }
   nlohmann::json outJson() const { return Kiv::entityToJson(*out())["value"]; }

   // One record of every family on the command line.
   void cliRecords(double uid) { records(*cli(), uid); }
   static void records(Qos::PolicingConfig& pc, double uid) {
      commitProfile(pc, "p1", 1000, uid);
      commitInstance(pc, "i1", "p1", uid);
      commitGroup(pc, "g1", {{1, "p1"}, {3, "p2"}}, uid);
      commitIntfPolicer(pc, Dir::policerDirInput_, port("Ethernet1"), "p1", "i1", uid);
      commitIntfPolicer(pc, Dir::policerDirOutput_, port("Ethernet2"), "", "i1", uid);
      commitIntfPolicer(pc, Dir::policerDirCpu_, port("Ethernet3"), "p1", "", uid);
      pktSizeAdjIs(pc, "adj", 12);
   }

   // Whether the output holds each record of cliRecords.
   void expectCliRecords(bool present) {
      auto const o = out();
      ASSERT_TRUE(o);
      EXPECT_EQ(bool(o->profile(Name("p1"))), present);
      EXPECT_EQ(bool(o->policerInstance(Name("i1"))), present);
      EXPECT_EQ(bool(o->priorityGroupInstance(Name("g1"))), present);
      EXPECT_EQ(bool(o->intfPolicer(port("Ethernet1"))), present);
      EXPECT_EQ(bool(o->intfPolicerOutput(port("Ethernet2"))), present);
      EXPECT_EQ(bool(o->intfPolicerCpu(port("Ethernet3"))), present);
      EXPECT_EQ(bool(o->policerPktSizeAdjProfile(PktName("adj"))), present);
   }
};

}  // namespace PolicingTest
