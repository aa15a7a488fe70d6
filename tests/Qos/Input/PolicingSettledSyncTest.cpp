// Every input's start reconciles the output policing configuration with
// the command line's; while nothing the walks read was written since they
// last found nothing to do, they are left out. Any write in between, by
// anyone, and whether or not a machine heard it, makes the next start walk
// again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Input/PolicingSync.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/PolicingSyncFixture.h"

namespace PolicingTest {
namespace {

std::string const toggle = "jvdPriorityGroupPolicer";

// The records one more input's start visits.
class VisitsFixture : public SyncFixture {
public:
   std::uint64_t visitedByStartOf(std::string const& name) {
      return Pelko::workOf(Qos::Agent::PolicingSync::recordsVisited(), [&] {
         policing(name);
         run();
      });
   }
};

class SettledSyncTest;

struct WriteCase {
   char const* what;
   void (*write)(SettledSyncTest&);
   void (*check)(SettledSyncTest&);
};

class SettledSyncTest : public VisitsFixture, public testing::WithParamInterface<WriteCase> {
public:
   using SyncFixture::cli;
   using SyncFixture::config;
   using SyncFixture::inputAt;
   using SyncFixture::out;
   using SyncFixture::records;

protected:
   // Started, and settled by two more inputs' starts: the second one
   // visits no record.
   void SetUp() override {
      Toggle::overrideIs(toggle, false);
      cliRecords(7);
      start();
      policing("a");
      run();
      ASSERT_EQ(visitedByStartOf("b"), 0u);
   }
};

using Key = Qos::IntfPairKey;

double inUid(SettledSyncTest& t, Key const& key) {
   auto const e = Pelko::Ptr<Qos::PolicingConfig const>(t.out())->intfPolicer(key);
   return e ? e->uniqueId().value() : -1;
}

std::vector<WriteCase> const writes{
    {"a command-line record not committed, which no reactor copies",
     [](SettledSyncTest& t) { t.cli()->profileIs(Name("p2"))->profileConfigIs()->cirIs(5); },
     [](SettledSyncTest& t) {
        ASSERT_TRUE(t.out()->profile(Name("p2")));
        EXPECT_EQ(t.out()->profile(Name("p2"))->profileConfig()->cir(), 5u);
     }},
    {"an output record removed",
     [](SettledSyncTest& t) { t.out()->intfPolicerDel(port("Ethernet1")); },
     [](SettledSyncTest& t) { EXPECT_EQ(inUid(t, port("Ethernet1")), 7); }},
    {"an output record's uniqueId, below the configuration",
     [](SettledSyncTest& t) { t.out()->intfPolicer(port("Ethernet1"))->uniqueIdIs(99); },
     [](SettledSyncTest& t) { EXPECT_EQ(inUid(t, port("Ethernet1")), 7); }},
    {"an output record the command line lacks",
     [](SettledSyncTest& t) { t.out()->policerInstanceIs(Name("stale")); },
     [](SettledSyncTest& t) { EXPECT_FALSE(t.out()->policerInstance(Name("stale"))); }},
    {"the output configuration replaced",
     [](SettledSyncTest& t) { t.config()->policingConfigDel(); },
     [](SettledSyncTest& t) { EXPECT_EQ(inUid(t, port("Ethernet1")), 7); }},
    {"the priority-group toggle turned on",
     [](SettledSyncTest&) { Toggle::overrideIs(toggle, true); },
     [](SettledSyncTest& t) { EXPECT_TRUE(t.out()->priorityGroupInstance(Name("g1"))); }},
    {"the command line's policing configuration made anew",
     [](SettledSyncTest& t) {
        auto const in = t.inputAt("cli");
        in->policingConfigDel();
        SettledSyncTest::records(*in->policingConfigIs(), 8);
     },
     [](SettledSyncTest& t) {
        EXPECT_EQ(inUid(t, port("Ethernet1")), 8);
        EXPECT_EQ(t.out()->profile(Name("p1"))->uniqueId(), 8);
     }},
    {"an output packet-size profile",
     [](SettledSyncTest& t) {
        t.out()
            ->policerPktSizeAdjProfile(PktName("adj"))
            ->policerPktSizeAdjIs(InterfacePolicing::PolicerPktSizeAdj(3));
     },
     [](SettledSyncTest& t) {
        EXPECT_EQ(t.out()->policerPktSizeAdjProfile(PktName("adj"))->policerPktSizeAdj(), 12);
     }},
};

TEST_P(SettledSyncTest, AWriteBetweenTwoStartsIsReconciledByTheNext) {
   GetParam().write(*this);
   run();
   visitedByStartOf("c");
   GetParam().check(*this);
   EXPECT_EQ(visitedByStartOf("d"), 0u) << "settled again";
}

INSTANTIATE_TEST_SUITE_P(Writes, SettledSyncTest, testing::ValuesIn(writes),
                         [](testing::TestParamInfo<WriteCase> const& info) {
                            std::string name;
                            for (char const* c = info.param.what; *c; ++c)
                               if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                            return name;
                         });

// A start that leaves the walks out traces what one that walks and finds
// nothing does.
using SettledStartTest = VisitsFixture;

TEST_F(SettledStartTest, ASettledStartTracesAsAWalkingOne) {
   cliRecords(7);
   start();
   // Written below the command line's configuration, but nothing the walks
   // compare: the next start walks and finds nothing to do.
   cli()->profile(Name("p1"))->profileConfig()->cirIs(1000);
   std::vector<std::string> walking, settled;
   {
      Trace::CaptureSink capture("QosSm/0-9");
      EXPECT_GT(visitedByStartOf("a"), 0u);
      walking = capture.texts("QosSm");
   }
   {
      Trace::CaptureSink capture("QosSm/0-9");
      EXPECT_EQ(visitedByStartOf("b"), 0u);
      settled = capture.texts("QosSm");
   }
   for (auto& line : walking)
      for (std::string const a : {"( a )", "= a"})
         if (auto const at = line.find(a); at != std::string::npos)
            line.replace(at + a.find('a'), 1, "b");
   EXPECT_EQ(settled, walking);
   EXPECT_THAT(settled,
               testing::Contains(testing::HasSubstr("doPriorityGroupInstanceQosConfigSync")));
}

// Another configuration in the place of the command line's, written alike
// (so its count of writes is the same), is walked all the same.
TEST_F(SettledStartTest, AnotherConfigurationWrittenAlikeIsWalked) {
   auto const config = Qos::Config::ConfigIs("config");
   auto const first = Qos::Input::Config::ConfigIs("cli");
   auto const twin = Qos::Input::Config::ConfigIs("cli");
   records(*first->policingConfigIs(), 7);
   records(*twin->policingConfigIs(), 8);
   ASSERT_EQ(twin->policingConfig()->subtreeWrites(), first->policingConfig()->subtreeWrites());
   Pelko::Ptr<Qos::Input::Config const> cli = first;
   bool const tearingDown = false;
   Qos::Agent::PolicingSync sync(config, cli, tearingDown);
   sync.doInterfacePolicingQosConfigSync();
   sync.doInterfacePolicingQosConfigSync();
   cli = twin;
   EXPECT_GT(Pelko::workOf(Qos::Agent::PolicingSync::recordsVisited(),
                           [&] { sync.doInterfacePolicingQosConfigSync(); }),
             0u);
   EXPECT_EQ(config->policingConfig()->profile(Name("p1"))->uniqueId(), 8);
}

}  // namespace
}  // namespace PolicingTest
