// The baseline's slices: one for every slice a hardware directory holds,
// filled with the status's policy-maps and classes when it is made, gone
// with the last directory that held its slice, and pruned at start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Counters/CounterTestSupport.h"
#include "tests/support/HoldsLines.h"

namespace {

using namespace QosTest;

// Flattens the class counters of a map into strings such as "c1/in", so a test can compare the
// whole set at once, whatever order the map walks them in. A direction other than input comes out
// as "/out".
std::set<std::string> classKeys(Qos::PolicyMapStatus const& pmap) {
   std::set<std::string> keys;
   pmap.cmapCountersForEach([&](Qos::CounterKey const& k, auto const&) {
      keys.insert(k.cmapName + (k.direction == in ? "/in" : "/out"));
   });
   return keys;
}

class ShadowTest : public CounterTest {
protected:
   // The policy-maps and classes go into the status before start(), so the poller finds them when
   // it is made. No directory holds a slice yet; each test adds its own.
   ShadowTest() {
      pmap(qos, "pm");
      cls(qos, "pm", "c1");
      cls(qos, "pm", "c2", out);
      pmap(pdp, "pdp");
      pmap(copp, "cp");
      cls(copp, "cp", "c3");
      start();
   }
   // Lookups that make nothing: a missing slice, type or map gives null, so asking does not create
   // what a test wants to see absent.
   Pelko::Ptr<Qos::PolicyMapStatus> shadowPmap(std::string const& slice, Qos::MapType type,
                                               std::string const& name) const {
      auto const s = shadow->sliceStatusBase(slice);
      auto const t = s ? s->pmapType(type) : nullptr;
      return t ? t->pmap(name) : nullptr;
   }
};

TEST_F(ShadowTest, ANewSliceGetsEveryPolicyMapWithItsClassesAndTheBuiltInOnes) {
   // The capture has to exist before the slice does, because the insertion is traced while the
   // directory entry is being added.
   Trace::CaptureSink capture("QosSm/2");
   aclSlice("s0");
   EXPECT_THAT(capture.texts("QosSm"), holdsLines({"Inserting slice in shadow : s0"}));
   ASSERT_TRUE(shadowPmap("s0", qos, "pm"));
   // The fixture adds c1 and c2 alone; the class-default pair comes with the filling. The
   // control-plane map below gets one built-in class instead, for input.
   EXPECT_EQ(classKeys(*shadowPmap("s0", qos, "pm")),
             (std::set<std::string>{"c1/in", "c2/out", "class-default/in", "class-default/out"}));
   EXPECT_EQ(classKeys(*shadowPmap("s0", pdp, "pdp")),
             (std::set<std::string>{"class-default/in", "class-default/out"}));
   EXPECT_EQ(classKeys(*shadowPmap("s0", copp, "cp")),
             (std::set<std::string>{"c3/in", "copp-system-default/in"}));
   EXPECT_EQ(countsOf(*baseline("s0", qos, "pm", "c1")), Counts{});
}

TEST_F(ShadowTest, ASliceInASecondDirectoryChangesNothing) {
   aclSlice("s0");
   // c9 reaches the status after the baseline for s0 was filled, so a second filling, set off by
   // the slice directory, would show it.
   cls(qos, "pm", "c9");
   slice("s0");
   EXPECT_FALSE(baseline("s0", qos, "pm", "c9")) << "an existing shadow slice is not filled again";
}

TEST_F(ShadowTest, TheShadowSliceStaysWhileADirectoryHoldsItsSlice) {
   aclSlice("s0");
   policingSlice("s0");
   // Gives the shadow slice some content, so its removal below does not depend on it being empty.
   shadow->sliceStatusBase("s0")->intfPolicerCounterIs("Ethernet1");
   aclSliceDir->entryDel("s0");
   EXPECT_TRUE(shadow->sliceStatusBase("s0"));
   // Capturing starts after the first delete, so the removal line belongs to the second, when the
   // last holder goes.
   Trace::CaptureSink capture("QosSm/2");
   policingDir->entryDel("s0");
   EXPECT_FALSE(shadow->sliceStatusBase("s0"));
   EXPECT_THAT(capture.texts("QosSm"), holdsLines({"Removing slice from shadow : s0"}));
}

TEST_F(ShadowTest, ANameNoDirectoryHoldsChangesNothing) {
   Trace::CaptureSink capture("QosSm/0-8");
   // Calls the handler directly with a name that is in none of the three directories. The trace is
   // compared as a whole, so an insertion or removal line would fail the test.
   poller->shadowSlices().handleSlice("ghost");
   EXPECT_EQ(shadow->sliceStatusBaseSize(), 0u);
   EXPECT_EQ(capture.texts("QosSm"),
             (std::vector<std::string>{
                 "CounterPollSm::handleSlice",
                 "sliceHwStatus: (none) aclSliceHwStatus: (none) intfPolicingHwStatus: (none)"}));
}

// A baseline whose slice went while the agent was away would otherwise
// stay until a directory names the slice again.
TEST_F(ShadowTest, StartUpRemovesTheShadowSlicesOfSlicesThatWent) {
   aclSlice("s0");
   policingSlice("p0");
   // The shadow belongs to the world and outlives the poller, so this slice is still there when
   // restart() makes the next one.
   shadow->sliceStatusBaseIs("gone");
   restart();
   EXPECT_TRUE(shadow->sliceStatusBase("s0"));
   EXPECT_TRUE(shadow->sliceStatusBase("p0"));
   EXPECT_FALSE(shadow->sliceStatusBase("gone"));
}

TEST_F(ShadowTest, StartUpFillsTheClassMapSlicesOnly) {
   // With the poller stopped, both entries go in unnoticed, and start() has to find them by
   // walking the directories.
   stop();
   auto const s = Qos::AclSliceHwStatus::AclSliceHwStatusIs("a");
   aclSliceDir->entryIs("a", s);
   policingDir->entryIs("p", Qos::InterfacePolicingHwStatus::InterfacePolicingHwStatusIs("p"));
   start();
   EXPECT_TRUE(shadowPmap("a", qos, "pm"));
   ASSERT_TRUE(shadow->sliceStatusBase("p"));
   // The policing slice gets a shadow slice too, but no policy-maps are filled into it.
   EXPECT_EQ(shadow->sliceStatusBase("p")->pmapTypeSize(), 0u);
}

}  // namespace
