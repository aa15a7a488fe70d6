// Start-up: the pairs an earlier run recorded are checked against the LAG
// and service-policy configuration now present, and incremental edits end
// where a fresh start on the final inputs begins.
#include <algorithm>
#include <random>
#include <string>

#include "platform/Trace/CaptureSink.h"

#include "tests/Qos/ClassMap/ServicePolicyStatusTest.h"

namespace SpStatusTest {
namespace {

class ServicePolicyStartUpTest : public Fixture {
protected:
   // A status as an earlier run left it.
   void staleIs(Qos::ServicePolicyKey const& key,
                std::vector<std::pair<char const*, char const*>> ps) {
      auto st = status->servicePolicyStatusIs(key);
      for (auto const& [m, l] : ps)
         st->intfIdsIs(Qos::IntfPairKey(Plexa::IntfId(m), Plexa::IntfId(l)), true);
   }
};

TEST_F(ServicePolicyStartUpTest, StalePairsAndStatusesAreRemoved) {
   auto const p = spKey(1, 0, "pm");
   auto const q = spKey(1, 0, "pmQ");
   auto const gone = spKey(1, 1, "pmGone");
   auto const cp = spKey(0, 0, "cpGone");
   lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
   lagMemberIs(Plexa::IntfId("Ethernet3"), "");
   lagMemberIs(Plexa::IntfId("Ethernet4"), "Port-Channel1");
   attach(p, {"Port-Channel1", "Port-Channel1.5", "Ethernet1"});
   attach(q, {"Ethernet5"});
   pmapStatusIs(1, "pm");
   pmapStatusIs(1, "pmQ");
   staleIs(p, {{"Ethernet2", "Port-Channel1"},    // still a member
               {"Ethernet3", "Port-Channel1"},    // left the LAG
               {"Ethernet4", "Port-Channel1.5"},  // a member, through the sub-interface
               {"Ethernet4", ""},                 // joined a LAG since
               {"Ethernet1", ""},                 // still configured here
               {"Ethernet5", ""}});               // configured on another policy now
   staleIs(gone, {{"Ethernet1", ""}});
   staleIs(cp, {});
   staleIs(q, {{"Ethernet3", "Port-Channel1"}});
   status->servicePolicyDP1StatusIs(gone);
   Trace::CaptureSink capture("QosSm/8");
   sm = make();
   // The notes of a removal name the pair, and the policy that lists its
   // interface now.
   auto const traced = [&](std::string const& text) {
      auto const lines = capture.texts("QosSm");
      return std::find(lines.begin(), lines.end(), "ConfigSm::initServicePolicyCfg " + text) !=
             lines.end();
   };
   EXPECT_TRUE(traced(
       "( 1:0:pm Ethernet5 ) - contains 3 intfs after removing intf after change to 1:0:pmQ"));
   EXPECT_TRUE(traced("( 1:1:pmGone Ethernet1 ) - remove service-policy status"));
   EXPECT_EQ(pairs(p), (StringSet{"Ethernet1", "Ethernet2:Port-Channel1", "Ethernet4:Port-Channel1",
                                  "Ethernet2:Port-Channel1.5", "Ethernet4:Port-Channel1.5"}));
   EXPECT_EQ(pairs(gone), std::nullopt);
   EXPECT_EQ(pairs(cp), std::nullopt);
   EXPECT_EQ(pairs(q), StringSet{"Ethernet5"});
   EXPECT_FALSE(status->servicePolicyDP1Status(gone));
}

// A stored status whose pairs all still stand is kept with its versions; one
// that loses its pairs is deleted and built anew.
struct StoredStatusCase {
   char const* name;
   int type;
   Strings listed;
   std::vector<std::pair<char const*, char const*>> stored;
   StringSet expected;
   bool kept;
   friend void PrintTo(StoredStatusCase const& c, std::ostream* os) { *os << c.name; }
};

class StoredStatusTest : public ServicePolicyStartUpTest,
                         public testing::WithParamInterface<StoredStatusCase> {};

TEST_P(StoredStatusTest, AStatusThatStillStandsKeepsItsVersions) {
   auto const& c = GetParam();
   auto const key = spKey(c.type, 0, "pm");
   lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
   lagMemberIs(Plexa::IntfId("Ethernet3"), "");
   attach(key, c.listed);
   pmapStatusIs(c.type, "pm");
   staleIs(key, c.stored);
   status->servicePolicyStatus(key)->inputVersionInc(5);
   status->servicePolicyStatus(key)->versionInc(4);
   build();
   EXPECT_EQ(pairs(key), c.expected);
   EXPECT_EQ(inputVersion(key), c.kept ? 5u : 0u);
   EXPECT_EQ(version(key), c.kept ? 4u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredStatusTest,
                         testing::Values(StoredStatusCase{"ThroughTheLag",
                                                          1,
                                                          {"Port-Channel1"},
                                                          {{"Ethernet2", "Port-Channel1"}},
                                                          {"Ethernet2:Port-Channel1"},
                                                          true},
                                         StoredStatusCase{"ThroughALagSubIntf",
                                                          1,
                                                          {"Port-Channel1.5"},
                                                          {{"Ethernet2", "Port-Channel1.5"}},
                                                          {"Ethernet2:Port-Channel1.5"},
                                                          true},
                                         StoredStatusCase{"APortThatLeftTheLag",
                                                          1,
                                                          {"Port-Channel1", "Ethernet1"},
                                                          {{"Ethernet3", "Port-Channel1"}},
                                                          {"Ethernet1", "Ethernet2:Port-Channel1"},
                                                          false}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(ServicePolicyStartUpTest, AChangedClassMapRaisesTheInputVersionOnceMore) {
   auto const p = spKey(1, 0, "pm");
   attach(p, {"Ethernet1"});
   pmapStatusIs(1, "pm");
   status->cmapTypeIs(Qos::MapType::mapQos_)->cmapIs("c1", Qos::MapType::mapQos_)->uniqueIdIs(1.0);
   qosAclConfig->cmapTypeIs(Qos::MapType::mapQos_)
       ->cmapIs("c1", Qos::MapType::mapQos_)
       ->uniqueIdIs(2.0);
   staleIs(p, {{"Ethernet1", ""}});
   build();
   EXPECT_EQ(inputVersion(p), 2u);
   EXPECT_EQ(version(p), 0u);
   loop().advance(0.6);
   EXPECT_EQ(version(p), 1u);
}

// A restart on the outputs as left, the resolved configuration among them,
// asks the counter poller for no clear: the counts since the last clear
// stand. Only a clear request, or a service policy's entry made anew with
// its clear time, clears them.
TEST_F(ServicePolicyStartUpTest, ARestartOnTheOutputsAsLeftClearsNoCounters) {
   FakeCounterPoll poller;
   auto const qos = spKey(1, 0, "pm");
   auto const cp = spKey(0, 0, "cp");
   lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
   attach(qos, {"Ethernet1", "Port-Channel1"});
   attach(cp, {"Ethernet1"});
   pmapStatusIs(1, "pm", {"Ethernet1"});
   pmapStatusIs(0, "cp");
   qosAclConfig->pmapTypeIs(Qos::MapType::mapPdp_)
       ->pmapIs("default-pdp-policy", Qos::MapType::mapPdp_);
   buildWith(poller);
   commitPmap(1, "pm");
   loop().advance(1);
   ASSERT_EQ(pairs(qos), (StringSet{"Ethernet1", "Ethernet2:Port-Channel1"}));
   poller.clears.clear();
   for (int restart = 0; restart < 2; ++restart) {
      sm.reset();
      buildWith(poller);
      loop().advance(1);
      EXPECT_EQ(poller.clears, Strings{}) << "restart " << restart;
   }
   auto const entry = config->servicePolicyConfig(qos);
   config->servicePolicyConfigDel(qos);
   run();
   poller.clears.clear();
   config->servicePolicyConfigIs(qos)->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
   config->servicePolicyConfig(qos)->clearCountersTimeIs(entry->clearCountersTime());
   run();
   EXPECT_EQ(poller.clears, Strings{"1:pm"});
}

// Random edits of service policies of every map type (interfaces, whole
// entries), policy-map commits and LAG membership leave the statuses a
// fresh start on the final inputs builds.
// Input selection keeps an interface in one policy per map type and
// direction; the edits keep that too.
TEST_F(ServicePolicyStartUpTest, IncrementalEditsEndAsAFreshStart) {
   Strings const intfs = {"Ethernet1",     "Ethernet2",     "Ethernet3",       "Ethernet4",
                          "Port-Channel1", "Port-Channel2", "Port-Channel1.5", "Ethernet1.7"};
   Strings const ports = {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"};
   Strings const lags = {"", "Port-Channel1", "Port-Channel2"};
   std::vector<Qos::ServicePolicyKey> const keys = {
       spKey(1, 0, "pmA"), spKey(1, 0, "pmB"), spKey(1, 1, "pmC"), spKey(2, 0, "pdA"),
       spKey(2, 0, "pdB"), spKey(0, 1, "cpA"), spKey(0, 1, "cpB"), spKey(2, 0, "pdC")};
   for (auto const& k : keys) {
      // One policy-map comes and goes among the edits.
      if (k.pmapName != "pdC") pmapStatusIs(static_cast<int>(k.type), k.pmapName);
      attach(k, {});
   }
   qosAclConfig->pmapTypeIs(Qos::MapType::mapQos_)
       ->pmapIs("pmA", Qos::MapType::mapQos_)
       ->classActionIs("c1")
       ->policyActionIs(Qos::ActionType::actionSetDropPrecedence_)
       ->valueIs(1);
   for (auto const& p : ports) lagMemberIs(Plexa::IntfId(p), "");
   build();
   std::mt19937 rng(20240611);
   auto const pick = [&](auto const& v) { return v[rng() % v.size()]; };
   for (int round = 0; round < 20; ++round) {
      for (int step = 0; step < 40; ++step) {
         switch (rng() % 6) {
            case 0: {  // attach an interface, taking it from its policy of that type and direction
               auto const& k = pick(keys);
               Plexa::IntfId const i(pick(intfs));
               for (auto const& other : keys)
                  if (other != k && other.type == k.type && other.direction == k.direction)
                     config->servicePolicyConfig(other)->intfIdsDel(i);
               config->servicePolicyConfig(k)->intfIdsIs(i, true);
               break;
            }
            case 1:
               config->servicePolicyConfig(pick(keys))->intfIdsDel(Plexa::IntfId(pick(intfs)));
               break;
            case 2: {  // a policy-map commit walks the policy's interfaces again
               auto const& k = pick(keys);
               commitPmap(static_cast<int>(k.type), k.pmapName);
               break;
            }
            case 3: {  // an entry goes, and comes back without interfaces
               auto const& k = pick(keys);
               config->servicePolicyConfigDel(k);
               run();
               attach(k, {});
               break;
            }
            case 4: {  // a policy-map goes, or comes and is committed
               auto const pdp = qosAclConfig->pmapTypeIs(Qos::MapType::mapPdp_);
               if (pdp->pmap("pdC")) {
                  pdp->pmapDel("pdC");
               } else {
                  pmapStatusIs(2, "pdC");
                  commitPmap(2, "pdC");
               }
               break;
            }
            default: {
               auto const port = Plexa::IntfId(pick(ports));
               lagMemberIs(port, pick(lags));
            }
         }
         run();
      }
      auto const incremental = snapshot();
      sm.reset();
      build();
      ASSERT_EQ(snapshot(), incremental) << "restart on the outputs, round " << round;
      sm.reset();
      status->servicePolicyStatusDelAll();
      status->servicePolicyDP1StatusDelAll();
      build();
      ASSERT_EQ(snapshot(), incremental) << "fresh start, round " << round;
   }
}

}  // namespace
}  // namespace SpStatusTest
