// The streams and the merge once the machine is running: each change of an
// interface's map names moves the interface between the entries of its
// kind's output, with the kind's default map listed nowhere.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/MapStatus/MapStatusTest.h"

namespace MapStatusTest {
namespace {

// Changes interface statuses and reads the result from the outputs, the caches, the trace and the
// record kept during reconciling. A changed name enters the stream of its kind, which swaps it
// with the cached previous name; the merge then takes the interface out of the old map and puts it
// into the new one. On a ready machine both steps finish inside the setter, so the tests compare
// without running the loop again. The last test instead stops the start-up halfway, to look at the
// merge while an output is reconciling.
class PipelineTest : public Fixture {
protected:
   void start() {
      build();
      run();
      ASSERT_TRUE(sm->ready());
   }
};

// The function before runs while there is no machine, and change once it is ready. The listing in
// after covers the output of stream alone; check() compares the other two with the status.
struct Case {
   std::string name;
   std::function<void(PipelineTest&)> before;  // interfaces at start-up
   std::function<void(PipelineTest&)> change;
   Stream stream;
   Listing after;
};

class PipelineCases : public PipelineTest {
protected:
   void check(Case const& c) {
      SCOPED_TRACE(c.name);
      // The old machine goes before the status it was built on is replaced. The outputs are
      // fixture members shared by the cases, so entries left by one would otherwise be carried
      // into the start-up of the next.
      sm.reset();
      status = Qos::Status::StatusIs("status");
      for (Stream s : allStreams) output(s)->qosMapToIdDelAll();
      c.before(*this);
      start();
      c.change(*this);
      EXPECT_EQ(listing(c.stream), c.after);
      expectOutputsFollowTheStatus();
   }
};

TEST_F(PipelineCases, EachChangeMovesTheInterfaceBetweenTheMapsOfItsKind) {
   // Serves as set-up and as change, since intf() takes an existing status and an absent name
   // leaves the present one alone. The captures are copies because the function runs after this
   // lambda has returned.
   auto const on = [](std::string intf, Names n) {
      return [intf, n](PipelineTest& t) { t.intf(intf, n); };
   };
   auto const both = [](std::function<void(PipelineTest&)> a,
                        std::function<void(PipelineTest&)> b) {
      return [a, b](PipelineTest& t) {
         a(t);
         b(t);
      };
   };
   // Names stand in the order cos, dscp, exp. The default depends on the kind: global-profile is
   // listed nowhere for cos and exp but is an ordinary map for dscp, whose default is default-map.
   std::vector<Case> const cases{
       {"the only member leaves for another map",
        on("Ethernet1", {"A", {}, {}}),
        on("Ethernet1", {"B", {}, {}}),
        Stream::cos,
        {{"B", {"Ethernet1"}}}},
       {"one of two leaves",
        both(on("Ethernet1", {"A", {}, {}}), on("Ethernet2", {"A", {}, {}})),
        on("Ethernet1", {"B", {}, {}}),
        Stream::cos,
        {{"A", {"Ethernet2"}}, {"B", {"Ethernet1"}}}},
       {"back to the default map",
        on("Ethernet1", {{}, {}, "A"}),
        on("Ethernet1", {{}, {}, "global-profile"}),
        Stream::exp,
        {}},
       {"from the default map",
        on("Ethernet1", {}),
        on("Ethernet1", {{}, "D", {}}),
        Stream::dscp,
        {{"D", {"Ethernet1"}}}},
       {"an explicit cos default is no map",
        on("Ethernet1", {"A", {}, {}}),
        on("Ethernet1", {"global-profile", {}, {}}),
        Stream::cos,
        {}},
       {"the cos default's name is a dscp map like any",
        on("Ethernet1", {}),
        on("Ethernet1", {{}, "global-profile", {}}),
        Stream::dscp,
        {{"global-profile", {"Ethernet1"}}}},
       {"an empty name is a name",
        on("Ethernet1", {"A", {}, {}}),
        on("Ethernet1", {"", {}, {}}),
        Stream::cos,
        {{"", {"Ethernet1"}}}},
       {"the same name again",
        on("Ethernet1", {"A", {}, {}}),
        on("Ethernet1", {"A", {}, {}}),
        Stream::cos,
        {{"A", {"Ethernet1"}}}},
       {"a status removed leaves every map",
        both(on("Ethernet1", {"A", "D", "E"}), on("Ethernet2", {"A", {}, {}})),
        [](PipelineTest& t) { t.intfDel("Ethernet1"); },
        Stream::cos,
        {{"A", {"Ethernet2"}}}},
       {"a status added later",
        on("Ethernet1", {"A", {}, {}}),
        on("Ethernet2", {"A", "D", "E"}),
        Stream::cos,
        {{"A", {"Ethernet1", "Ethernet2"}}}},
       {"a status on the defaults removed",
        on("Ethernet1", {}),
        [](PipelineTest& t) { t.intfDel("Ethernet1"); },
        Stream::cos,
        {}},
   };
   for (auto const& c : cases) check(c);
}

TEST_F(PipelineTest, RemovedInterfacesKeepTheDefaultsInTheCachesAndComeBackFromThem) {
   intf("Ethernet1", {"A", "D", {}});
   start();
   EXPECT_EQ(sm->cacheAttr0(Plexa::IntfId("Ethernet1")), "A");
   intfDel("Ethernet1");
   // Removal overwrites the cached name instead of dropping it. A returning interface thus starts
   // from a default, which no output lists, so there is no old entry to take out.
   EXPECT_EQ(sm->cacheAttr0Get(Plexa::IntfId("Ethernet1")), "global-profile");
   EXPECT_EQ(sm->cacheAttr1Get(Plexa::IntfId("Ethernet1")), "default-map");
   EXPECT_FALSE(
       sm->qosStatusSm0()->childSmIntfStatusQosIntfStatusPtrConst(Plexa::IntfId("Ethernet1")));
   intf("Ethernet1", {{}, "D", {}});
   expectOutputsFollowTheStatus();
   EXPECT_FALSE(sm->cacheAttr2Get(Plexa::IntfId("Ethernet7"))) << "never seen";
}

TEST_F(PipelineTest, AChangeOfOneNameReachesOnlyItsStreamWithTheNewName) {
   intf("Ethernet1", {"A", "D", "E"});
   start();
   Trace::CaptureSink capture("QosMapStatusSm/6-7");
   nameIs("Ethernet1", Stream::dscp, "D2");
   // The old name is read from the cache before the new one overwrites it; the other way round D
   // would be lost and Ethernet1 would stay listed under it. In the keys, 5 is the map type
   // dscpToTc.
   EXPECT_EQ(
       capture.texts("QosMapStatusSm"),
       (std::vector<std::string>{
           "QosMapStatusSm::eventToDscpStream dscpStream = from( "
           "qosStatus.intfStatus[].dscpToTcMapName ): intfId=Ethernet1 "
           "dscpToTcMapName=Optional( D2 )",
           "QosMapStatusSm::eventToDscpStream Got value Optional( D ) with key Ethernet1 from "
           "cache",
           "QosMapStatusSm::eventToDscpStream Inserting value D2 with key Ethernet1 into cache",
           "QosMapStatusSm::eventToZun_pipeline0 Line 46: merge( cosStream, dscpStream, "
           "expStream ): intfId=Ethernet1 mapName=D2 prevMapName=Optional( D ) "
           "mapType=dscpToTc defaultMapName=default-map",
           "QosMapStatusSm::eventToZun_pipeline0 into( dscpToTcMapConfig.qosMapToId[ "
           "prevQosMap ].id[ intfId.stringValue ] ): deleting k1=5:D, k2=Ethernet1",
           "QosMapStatusSm::eventToZun_pipeline0 into( dscpToTcMapConfig.qosMapToId[ qosMap "
           "].id[ intfId.stringValue ] ): inserting k1=5:D2, k2=Ethernet1"}));
}

TEST_F(PipelineTest, AnAddedInterfaceHandsOnItsCosThenDscpThenExpName) {
   start();
   Trace::CaptureSink capture("QosMapStatusSm/7");
   intf("Ethernet1");
   std::vector<std::string> streams;
   // This text picks the line that opens a stream's handler. The prefix QosMapStatusSm:: is 16
   // characters long, so cutting from there to the first space leaves the method name, such as
   // eventToCosStream.
   for (auto const& t : capture.texts("QosMapStatusSm"))
      if (t.find("Stream = from") != std::string::npos)
         streams.push_back(t.substr(16, t.find(' ') - 16));
   EXPECT_EQ(streams, (std::vector<std::string>{"eventToCosStream", "eventToDscpStream",
                                                "eventToExpStream"}));
}

TEST_F(PipelineTest, WhileAnOutputReconcilesTheMergeRecordsBothMapsOfAMove) {
   using Key = QosMapStatusSm::CosToTcMapConfigQosMapToIdIdOutputKeyType;
   auto const type = QosLib::QosMapType::cosToTc;
   intf("Ethernet1", {"A", {}, {}});
   intf("Ethernet2", {"A", {}, {}});
   intf("Ethernet3", {"A", {}, {}});
   held(cos, Stream::cos, "stale", {"Ethernet8", "Ethernet9"});
   sliceIs(1);
   build();
   // Stops once a bookmark is in use, or when nothing is due, in which case the assertion below
   // fails instead of the loop running forever.
   while (!sm->cosToTcMapConfigQosMapToIdIdOutputUseBookmark() && step()) {
   }
   ASSERT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputReconciling());
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputSeenHas(Key({"A", type}, "Ethernet1")));
   EXPECT_FALSE(sm->cosToTcMapConfigQosMapToIdIdOutputSeenHas(Key(QosLib::QosMap(), "Ethernet1")))
       << "the first event of an interface comes from no map, which holds nothing to keep";
   nameIs("Ethernet2", Stream::cos, "B");
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputSeenHas(Key({"A", type}, "Ethernet2")));
   EXPECT_TRUE(sm->cosToTcMapConfigQosMapToIdIdOutputSeenHas(Key({"B", type}, "Ethernet2")));
   // Ethernet8 has no status, so no event of its own brings it through the merge. Its pair stays
   // unrecorded, and the run below has to remove it.
   EXPECT_FALSE(sm->cosToTcMapConfigQosMapToIdIdOutputSeenHas(Key({"stale", type}, "Ethernet8")));
   run();
   expectOutputsFollowTheStatus();
   nameIs("Ethernet3", Stream::cos, "C");
   EXPECT_EQ(sm->cosToTcMapConfigQosMapToIdIdOutputSeenSize(), 0u) << "nothing recorded once ready";
}

}  // namespace
}  // namespace MapStatusTest
