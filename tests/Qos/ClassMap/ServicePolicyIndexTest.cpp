// The service policies' index: the finders answer from it as a walk of
// every service policy does, it follows every change of the configuration
// and the status, and a change costs the interfaces it concerns, not the
// switch. The finders are asked of the service policies made alone.
#include <functional>

#include "platform/Pelko/WorkCount.h"
#include "tests/Qos/ClassMap/ServicePolicyStatusTest.h"

namespace SpStatusTest {
namespace {

using Qos::Agent::ServicePolicies;

std::string text(Qos::Agent::ServicePolicyFound const& f) {
   return f ? Kiv::keyToText(f.spKey) : "-";
}

class ServicePolicyIndexTest : public Fixture {
protected:
   ServicePolicyIndexTest() {
      for (auto const& [port, lag] : {std::pair{"Ethernet2", "Port-Channel1"},
                                      {"Ethernet3", "Port-Channel1"},
                                      {"Ethernet4", "Port-Channel2"}})
         lagMemberIs(Plexa::IntfId(port), lag);
      for (int t : {0, 1, 2})
         for (auto const* pm : {"pmA", "pmB", "pmC"}) pmapStatusIs(t, pm);
   }

   // Every question the finders answer, over the interfaces and groups
   // the edits touch.
   Strings answers() const {
      auto const& sp = alone->services();
      Strings out;
      for (int t : {0, 1, 2})
         for (int d : {0, 1}) {
            auto const type = static_cast<Qos::MapType>(t);
            auto const dir = static_cast<Qos::Direction>(d);
            for (auto const& i : intfs) {
               Plexa::IntfId const intf(i);
               out.push_back(text(sp.findIntfServicePolicy(intf, type, dir)));
               for (auto const& l : {"", "Port-Channel1", "Port-Channel1.5", "Port-Channel2"}) {
                  Plexa::IntfId const lag(l);
                  out.push_back(text(sp.findServicePolicyStatusWithIntf(intf, lag, type, dir)));
                  out.push_back(sp.lagStatusHolds(intf, lag, type, dir) ? "held" : "-");
               }
            }
         }
      for (auto const& l : {"Port-Channel1", "Port-Channel2", "Port-Channel9"}) {
         std::string listings;
         sp.forEachLagListing(Plexa::IntfId(l), [&](auto const& key, auto const& listed) {
            listings += Kiv::keyToText(key) + "=" + listed.stringValue() + " ";
         });
         out.push_back(listings);
      }
      return out;
   }
   // The answers the index gives after the edits equal those of a walk,
   // which the finders take while the machine is switched off.
   void expectAnswersOfAWalk(std::string const& after) {
      auto const indexed = answers();
      alone->notificationActiveIs(false);
      EXPECT_EQ(indexed, answers()) << after;
      alone->notificationActiveIs(true);
      EXPECT_EQ(indexed, answers()) << after << ", rebuilt";
   }

   Strings const intfs = {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4", "Ethernet1.7"};
};

TEST_F(ServicePolicyIndexTest, TheFindersAnswerAsAWalkOfEveryServicePolicy) {
   // Two QoS policies list Ethernet1 (the first in key order answers), a
   // LAG and its sub-interface stand in policies of two map types.
   attach(spKey(1, 0, "pmB"), {"Ethernet1", "Port-Channel1"});
   attach(spKey(1, 0, "pmA"), {"Ethernet1", "Ethernet4"});
   attach(spKey(2, 0, "pmA"), {"Port-Channel1.5", "Ethernet2"});
   attach(spKey(0, 1, "pmC"), {"Port-Channel1", "Ethernet3", "Ethernet1.7"});
   buildAlone();
   expectAnswersOfAWalk("start-up");

   struct Edit {
      char const* what;
      std::function<void()> make;
   };
   Edit const edits[] = {
       {"an interface leaves", [&] { detach(spKey(1, 0, "pmA"), "Ethernet1"); }},
       {"an interface comes",
        [&] {
           config->servicePolicyConfig(spKey(1, 1, "pmC"))
               ->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
        }},
       {"an entry goes", [&] { config->servicePolicyConfigDel(spKey(2, 0, "pmA")); }},
       {"an entry comes back under its key", [&] { attach(spKey(2, 0, "pmA"), {"Ethernet2"}); }},
       {"a pair taken out of a status directly",
        [&] {
           status->servicePolicyStatus(spKey(1, 0, "pmB"))
               ->intfIdsDel(
                   Qos::IntfPairKey(Plexa::IntfId("Ethernet3"), Plexa::IntfId("Port-Channel1")));
        }},
       {"a status gone", [&] { status->servicePolicyStatusDel(spKey(0, 1, "pmC")); }},
       {"a port leaves its LAG",
        [&] {
           // With the moves its LAG membership child makes: out of the
           // LAG's policies, into its own.
           Plexa::IntfId const port("Ethernet2");
           lagMemberIs(port, "");
           auto& sp = alone->services();
           sp.forEachLagListing(Plexa::IntfId("Port-Channel1"),
                                [&](auto const& key, auto const& listed) {
                                   sp.servicePolicyIntfIs(key, port, listed, false);
                                });
           for (int t : {0, 1, 2})
              for (int d : {0, 1})
                 if (auto const own = sp.findIntfServicePolicy(port, static_cast<Qos::MapType>(t),
                                                               static_cast<Qos::Direction>(d)))
                    sp.servicePolicyIntfIs(own.spKey, port, Plexa::IntfId(), true);
        }},
   };
   attach(spKey(1, 1, "pmC"), {});
   for (auto const& e : edits) {
      e.make();
      run();
      expectAnswersOfAWalk(e.what);
   }
}

// A commit whose walk would change nothing is left out; one that follows
// a change made behind the machine's back puts the pair back.
TEST_F(ServicePolicyIndexTest, ACommitPutsBackAPairTakenOutOfTheStatusDirectly) {
   auto const key = spKey(1, 0, "pmA");
   attach(key, {"Ethernet1", "Port-Channel1"});
   build();
   commitPmap(1, "pmA");
   StringSet const all{"Ethernet1", "Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"};
   EXPECT_EQ(pairs(key), all);
   status->servicePolicyStatus(key)->intfIdsDel(
       Qos::IntfPairKey(Plexa::IntfId("Ethernet2"), Plexa::IntfId("Port-Channel1")));
   commitPmap(1, "pmA");
   EXPECT_EQ(pairs(key), all);
}

// A switch of `groups` groups, each with its own QoS policy on two plain
// ports and a LAG of two: every change below concerns one group, and the
// interfaces and service policies it visits are as many at any size.
class ServicePolicyWorkTest : public Fixture {
protected:
   static std::string port(int g, int k) { return "Ethernet" + std::to_string(4 * g + k); }
   static std::string lag(int g) { return "Port-Channel" + std::to_string(g + 1); }
   static Qos::ServicePolicyKey policy(int g) { return spKey(1, 0, "pm" + std::to_string(g)); }

   std::uint64_t visitsOf(int groups, std::function<void()> const& change) {
      sm.reset();
      config->servicePolicyConfigDelAll();
      status->servicePolicyStatusDelAll();
      lagConfig->phyIntfDelAll();
      for (int g = 0; g < groups; ++g) {
         pmapStatusIs(1, policy(g).pmapName);
         for (int k : {3, 4}) lagMemberIs(Plexa::IntfId(port(g, k)), lag(g));
         attach(policy(g), {port(g, 1), port(g, 2), lag(g)});
      }
      build();
      commitPmap(1, policy(0).pmapName);
      return Pelko::workOf(ServicePolicies::intfsVisited(), [&] {
         change();
         run();
      });
   }
   void expectFlat(char const* what, std::function<void()> const& change) {
      auto const small = visitsOf(4, change);
      auto const large = visitsOf(64, change);
      EXPECT_EQ(large, small) << what;
   }
};

TEST_F(ServicePolicyWorkTest, AChangeVisitsWhatItConcernsAtAnySize) {
   expectFlat("a port moves to another policy", [&] {
      detach(policy(0), port(0, 1));
      config->servicePolicyConfig(policy(1))->intfIdsIs(Plexa::IntfId(port(0, 1)), true);
   });
   expectFlat("a LAG leaves its policy and comes back", [&] {
      detach(policy(0), lag(0));
      run();
      config->servicePolicyConfig(policy(0))->intfIdsIs(Plexa::IntfId(lag(0)), true);
   });
   expectFlat("a port joins a LAG", [&] { lagMemberIs(Plexa::IntfId(port(0, 1)), lag(0)); });
   EXPECT_EQ(visitsOf(64, [&] { commitPmap(1, policy(0).pmapName); }), 0u)
       << "a commit on settled interfaces walks none";
}

}  // namespace
}  // namespace SpStatusTest
