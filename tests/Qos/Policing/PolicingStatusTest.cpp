// The policing status and its reverse maps as the request task writes them
// from the configuration: profiles, policer instances, priority-group
// instances and interface policers created, changed and withdrawn, in any
// order of configuration, with the creation and deletion cascades.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Pelko/Assert.h"
#include "platform/Toggle/Toggle.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"

namespace PolicingTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;
using Keys = std::set<std::string>;

// The collection changes of the policing status and the policing map, as
// "<collection> <key> <+|->".
class Publications : public Pelko::Node {
public:
   // Subscribes to both publishers, so changes of the two collections land in one list in the
   // order they happen. Tests build it after their set-up run and expect just the later changes,
   // so entries that exist already are not listed. The status and the map are held by reference
   // and must outlive this object.
   Publications(Qos::PolicingStatus const& status, Qos::QosPolicingMap const& map)
       : status_(status), map_(map), statusSub_(this, &onStatus), mapSub_(this, &onMap) {
      status.publisher().subscriberAdd(&statusSub_, false);
      map.publisher().subscriberAdd(&mapSub_, false);
   }
   // Hands over the lines gathered so far and leaves the list empty, so a second call reports just
   // what changed since the first.
   Texts take() { return std::exchange(lines_, {}); }

private:
   // kivDispatch picks the hook from the attribute and passes the key. A hook learns the key but
   // not whether the entry came or went, so it looks the key up again: found gives "+", not found
   // gives "-". There is no hook for cpu policers, so a test concerned with them has to read the
   // status itself.
   struct StatusHooks {
      Publications& p;
      void onProfile(Name const& n) { p.note("profile", n.value(), p.status_.profile(n)); }
      void onPolicerInstance(Name const& n) {
         p.note("instance", n.value(), p.status_.policerInstance(n));
      }
      void onPriorityGroupInstance(Name const& n) {
         p.note("group", n.value(), p.status_.priorityGroupInstance(n));
      }
      void onIntfPolicer(Qos::IntfPairKey const& k) {
         p.note("in", keyText(k), p.status_.intfPolicer(k));
      }
      void onIntfPolicerOutput(Qos::IntfPairKey const& k) {
         p.note("out", keyText(k), p.status_.intfPolicerOutput(k));
      }
   };
   // Reports when a profile's or an instance's entry appears or goes. A further user joining an
   // existing entry gives no line, so "instanceToIntf shared +" is expected once even where three
   // interfaces use the instance.
   struct MapHooks {
      Publications& p;
      void onProfileToIntfMap(Name const& n) {
         p.note("profileToIntf", n.value(), p.map_.profileToIntfMap(n));
      }
      void onPolicerInstanceToIntfMap(Name const& n) {
         p.note("instanceToIntf", n.value(), p.map_.policerInstanceToIntfMap(n));
      }
      void onProfileToPolicerInstanceMap(Name const& n) {
         p.note("profileToInstance", n.value(), p.map_.profileToPolicerInstanceMap(n));
      }
      void onProfileToPriorityGroupInstanceMap(Name const& n) {
         p.note("profileToGroup", n.value(), p.map_.profileToPriorityGroupInstanceMap(n));
      }
   };
   template <class P>
   void note(char const* coll, std::string const& key, P const& present) {
      lines_.push_back(fmt::format("{} {} {}", coll, key, present ? "+" : "-"));
   }
   // The callback is static and gets its object back through the subscriber's owner, which the
   // constructor set to this. The cast is right just as long as the subscriber belongs to a
   // Publications.
   static void onStatus(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const* key, void const*) {
      StatusHooks h{*static_cast<Publications*>(s->owner())};
      Qos::PolicingStatus::kivDispatch(h, attr, key);
   }
   static void onMap(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                     void const* key, void const*) {
      MapHooks h{*static_cast<Publications*>(s->owner())};
      Qos::QosPolicingMap::kivDispatch(h, attr, key);
   }

   Qos::PolicingStatus const& status_;
   Qos::QosPolicingMap const& map_;
   Pelko::Subscriber statusSub_;
   Pelko::Subscriber mapSub_;
   Texts lines_;
};

// A reverse-map entry from its text ("profileToIntf P <dir> member:lag",
// "instanceToIntf I <dir> member:lag", "profileToInstance P I",
// "profileToGroup P G:<priority>,"), as a stored status holds it.
void storeMapEntry(Qos::QosPolicingMap& m, std::string const& text) {
   // Splits at blanks. "profileToIntf p1 out Ethernet3:" gives kind "profileToIntf", name "p1", a
   // "out" and b "Ethernet3:". The shorter forms, such as "profileToInstance p1 i1", leave b
   // empty.
   std::istringstream words(text);
   std::string kind, name, a, b;
   words >> kind >> name >> a >> b;
   // The part before the colon is the member, the part after it the LAG: "Ethernet3:" gives
   // Ethernet3 with an empty LAG. The colon must be there. Without one, find returns npos, npos +
   // 1 wraps to 0, and both halves become the whole text.
   auto const keyOf = [](std::string const& k) {
      auto const colon = k.find(':');
      return Qos::IntfPairKey(Plexa::IntfId(k.substr(0, colon)),
                              Plexa::IntfId(k.substr(colon + 1)));
   };
   auto const users = [&](auto const& entry) {
      if (a == "in") entry->intfMapIs(keyOf(b));
      if (a == "out") entry->intfMapOutputIs(keyOf(b));
      if (a == "cpu") entry->intfMapCpuIs(keyOf(b));
   };
   if (kind == "profileToIntf") users(m.profileToIntfMapIs(Name(name)));
   if (kind == "instanceToIntf") users(m.policerInstanceToIntfMapIs(Name(name)));
   if (kind == "profileToInstance")
      m.profileToPolicerInstanceMapIs(Name(name))->policerInstanceMapIs(Name(a));
   // For "g1:5," the name is "g1" and stoi reads 5, stopping at the comma. It reads one number, so
   // a text listing several priorities, such as "g:1,3,", would store just the first.
   if (kind == "profileToGroup") {
      auto const colon = a.find(':');
      m.profileToPriorityGroupInstanceMapIs(Name(name))
          ->priorityGroupInstanceMapIs(Name(a.substr(0, colon)))
          ->priorityIs(
              Qos::ProfilePriority(static_cast<Pelko::U8>(std::stoi(a.substr(colon + 1)))));
   }
}

// The reverse maps, one text of storeMapEntry's form per element.
std::set<std::string> mapsOf(Qos::QosPolicingMap const& m) {
   std::set<std::string> out;
   // Serves the profile and the instance maps alike, since both entry types offer the same three
   // interface sets. An entry whose sets are all empty adds no text, so it looks the same here as
   // no entry.
   auto const users = [&](char const* kind, Name const& name, auto const& e) {
      auto const add = [&](char const* dir) {
         // dir is captured by value because it is a parameter of add, which has returned by the
         // time the inner function is called. The other names belong to enclosing calls that are
         // still running, so references to them hold.
         return [&, dir](Qos::IntfPairKey const& k) {
            out.insert(fmt::format("{} {} {} {}", kind, name, dir, keyText(k)));
         };
      };
      e->intfMapForEach(add("in"));
      e->intfMapOutputForEach(add("out"));
      e->intfMapCpuForEach(add("cpu"));
   };
   m.profileToIntfMapForEach([&](Name const& n, auto const& e) { users("profileToIntf", n, e); });
   m.policerInstanceToIntfMapForEach(
       [&](Name const& n, auto const& e) { users("instanceToIntf", n, e); });
   m.profileToPolicerInstanceMapForEach([&](Name const& n, auto const& e) {
      e->policerInstanceMapForEach(
          [&](Name const& i) { out.insert(fmt::format("profileToInstance {} {}", n, i)); });
   });
   m.profileToPriorityGroupInstanceMapForEach([&](Name const& n, auto const& e) {
      e->priorityGroupInstanceMapForEach([&](Name const& g, auto const& priorities) {
         // The priorities of one group go into a single text with a comma after each, the last
         // included: "profileToGroup p1 g1:5,". The expected sets must be spelled the same way to
         // compare equal.
         std::string text = fmt::format("profileToGroup {} {}:", n, g);
         priorities->priorityForEach(
             [&](Qos::ProfilePriority const& p) { text += fmt::format("{},", p.value()); });
         out.insert(text);
      });
   });
   return out;
}

// Runs a real machine and request task over the inputs. Tests that configure before start() see
// what the start applies; those that configure afterwards see how a running machine and task
// follow changes.
class PolicingStatusTest : public testing::Test, public PolicingInputs {
protected:
   // Two members in Port-Channel1 and one port on its own. Without aggregation a policer on the
   // LAG therefore shows up twice, under Ethernet1 and Ethernet2, while one on Ethernet3 shows up
   // once with an empty LAG part.
   PolicingStatusTest() {
      member("Ethernet1", "Port-Channel1");
      member("Ethernet2", "Port-Channel1");
      member("Ethernet3", "");
   }
   // The machine and the task get the same aggregate flag, so both treat LAG keys alike. Toggles
   // that a test overrides are set before this call, so that both are made under them.
   void start(bool aggregate = false) {
      sm = machine(aggregate);
      t = task(aggregate);
      run();
   }
   // A missing map entry gives an empty set, just as an entry without users does. Tests that need
   // the entry itself to be gone check the map lookup directly.
   template <class Users>
   static Keys keysOf(Pelko::Ptr<Users> const& users, Dir dir) {
      Keys keys;
      if (!users) return keys;
      auto const add = [&](Qos::IntfPairKey const& k) { keys.insert(keyText(k)); };
      if (dir == in) users->intfMapForEach(add);
      if (dir == out) users->intfMapOutputForEach(add);
      if (dir == cpu) users->intfMapCpuForEach(add);
      return keys;
   }
   Keys profileUsers(char const* profile, Dir dir) const {
      return keysOf(map->profileToIntfMap(Name(profile)), dir);
   }
   Keys instanceUsers(char const* instance, Dir dir) const {
      return keysOf(map->policerInstanceToIntfMap(Name(instance)), dir);
   }
   Keys instancesOf(char const* profile) const {
      Keys out;
      if (auto const e = map->profileToPolicerInstanceMap(Name(profile)))
         e->policerInstanceMapForEach([&](Name const& n) { out.insert(n.value()); });
      return out;
   }
   // "G:1,3" for every instance listed under the profile.
   Keys groupsOf(char const* profile) const {
      Keys out;
      if (auto const e = map->profileToPriorityGroupInstanceMap(Name(profile)))
         e->priorityGroupInstanceMapForEach([&](Name const& g, auto const& priorities) {
            // A comma follows each priority, the last one too, so instance g listed with
            // priorities 1 and 3 reads "g:1,3,".
            std::string text = g.value() + ":";
            priorities->priorityForEach(
                [&](Qos::ProfilePriority const& p) { text += fmt::format("{},", p.value()); });
            out.insert(text);
         });
      return out;
   }
   // "1:P1 2:P2" of a status instance; nullopt without one.
   std::optional<std::string> groupStatus(char const* name) const {
      // An instance without a status gives nullopt, while one whose status holds no profile would
      // give an empty text, so the two cannot be confused.
      auto const g = status->priorityGroupInstance(Name(name));
      if (!g) return std::nullopt;
      std::string text;
      g->profileForEach([&](Qos::ProfilePriority const& p, Name const& n) {
         text += fmt::format("{}{}:{}", text.empty() ? "" : " ", p.value(), n);
      });
      return text;
   }
   // Gives the id of the applied policer, which tells which configuration the status came from: a
   // test that sets id 41 and reads 41 back knows that this policer was applied.
   std::optional<double> intfStatusId(Dir dir, Qos::IntfPairKey const& key) const {
      auto const e = dir == in    ? status->intfPolicer(key)
                     : dir == out ? status->intfPolicerOutput(key)
                                  : status->intfPolicerCpu(key);
      if (!e) return std::nullopt;
      return e->uniqueId().value();
   }

   // As members of the derived class these are destroyed before the PolicingInputs base, the task
   // first and then the machine, so the inputs they work on are still there when they go.
   Pelko::Ptr<Qos::Agent::InterfacePolicingSm> sm;
   Pelko::Ptr<Qos::Agent::QosInterfacePolicingCodefSm> t;
};

TEST_F(PolicingStatusTest, AProfileIsCopiedWithoutItsColourFlagsAndRewrittenAlone) {
   start();
   auto const p = config->profileIs(Name("gold"));
   auto const v = p->profileConfigIs();
   v->cirIs(100);
   v->bcIs(64);
   v->pirIs(200);
   v->beIs(128);
   v->cirUnitIs(Qos::RateUnit(2));
   v->cirMaxIs(150);
   v->pirMaxIs(250);
   v->colorAwareIs(true);
   p->uniqueIdIs(11);
   run();
   auto const applied = status->profile(Name("gold"));
   ASSERT_TRUE(applied);
   auto const c = applied->profileConfig();
   EXPECT_EQ(
       std::vector<Pelko::U64>({c->cir(), c->bc(), c->pir(), c->be(), c->cirMax(), c->pirMax()}),
       std::vector<Pelko::U64>({100, 64, 200, 128, 150, 250}));
   EXPECT_EQ(c->cirUnit(), Qos::RateUnit(2));
   EXPECT_FALSE(c->colorAware());
   EXPECT_EQ(applied->uniqueId().value(), 11);

   instance("shared", "gold", 21);
   run();
   // Created after the instance has its status, so that an empty list means neither the profile
   // nor the instance was removed and made again. The pointers c and applied, taken before the
   // change, must also show the new values, which proves the same objects were rewritten.
   Publications pubs(*status, *map);
   v->cirIs(300);
   p->uniqueIdIs(12);
   run();
   EXPECT_EQ(c->cir(), 300u);
   EXPECT_EQ(applied->uniqueId().value(), 12);
   EXPECT_THAT(pubs.take(), IsEmpty()) << "rewritten in place; its users are not touched";
}

TEST_F(PolicingStatusTest, WithoutThePriorityGroupToggleTheMaximumRatesStayUnwritten) {
   // Overridden before start(), so the machine and the task never see the toggle on. The
   // configured maximum of 150 must then leave the status at 0.
   Toggle::overrideIs("jvdPriorityGroupPolicer", false);
   start();
   auto const p = config->profileIs(Name("gold"));
   p->profileConfigIs()->cirMaxIs(150);
   p->uniqueIdIs(11);
   run();
   EXPECT_EQ(status->profile(Name("gold"))->profileConfig()->cirMax(), 0u);
}

// Part of the configuration waits for a profile: an instance of it and an
// interface policer naming both.
TEST_F(PolicingStatusTest, WhatWaitsForAProfileGetsItsStatusWithTheProfile) {
   start();
   instance("shared", "gold", 21);
   intfPolicer(in, portKey("Ethernet3"), "gold", "shared", 41);
   // The policer sits on a LAG sub-interface and names just the instance, so it waits for the
   // profile indirectly. Once applied it appears for both members, as Ethernet1:Port-Channel1.7
   // and Ethernet2:Port-Channel1.7.
   intfPolicer(out, lagKey("Port-Channel1.7"), "", "shared", 42);
   run();
   EXPECT_FALSE(status->policerInstance(Name("shared")));
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), std::nullopt);
   Publications pubs(*status, *map);
   profile("gold", 11);
   run();
   // The order runs from what is named to what names it: the profile, then its instance, then the
   // interface policers. For each user the reverse-map entry comes before the status. The two
   // output policers add no map line, because the input policer on Ethernet3 has already created
   // the entry for "shared".
   EXPECT_THAT(pubs.take(),
               ElementsAre("profile gold +", "profileToInstance gold +", "instance shared +",
                           "profileToIntf gold +", "instanceToIntf shared +", "in Ethernet3: +",
                           "out Ethernet1:Port-Channel1.7 +", "out Ethernet2:Port-Channel1.7 +"));
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), 41);
   EXPECT_EQ(profileUsers("gold", in), Keys({"Ethernet3:"}));
   EXPECT_EQ(instanceUsers("shared", out),
             Keys({"Ethernet1:Port-Channel1.7", "Ethernet2:Port-Channel1.7"}));
   EXPECT_EQ(instancesOf("gold"), Keys({"shared"}));
   auto const applied = status->intfPolicer(portKey("Ethernet3"));
   EXPECT_TRUE(applied->counter("counter"));
   EXPECT_EQ(*applied->policerName(Type::profilePolicer_), Name("gold"));
}

// The users waiting for a profile or an instance are applied in key
// order, whatever the order they were configured in.
TEST_F(PolicingStatusTest, TheCreationCascadeAppliesTheUsersInKeyOrder) {
   start();
   // Configured in reverse, so that applying the instances in configuration order would put i2
   // first and fail the test.
   instance("i2", "gold", 22);
   instance("i1", "gold", 21);
   run();
   Publications pubs(*status, *map);
   profile("gold", 11);
   run();
   EXPECT_THAT(pubs.take(), ElementsAre("profile gold +", "profileToInstance gold +",
                                        "instance i1 +", "instance i2 +"));
}

// Aggregated, a LAG's policer waiting for its profile or its instance gets
// its status under the LAG key itself, not per member.
TEST_F(PolicingStatusTest, AggregatedTheCascadesApplyALagPolicerWhole) {
   start(true);
   intfPolicer(in, lagKey("Port-Channel1"), "gold", "", 41);
   intfPolicer(out, lagKey("Port-Channel1.7"), "", "shared", 42);
   instance("shared", "gold", 21);
   run();
   profile("gold", 11);
   run();
   EXPECT_EQ(appliedIntfPolicers(*status),
             (std::set<std::string>{"in :Port-Channel1 41", "out :Port-Channel1.7 42"}));
   // Policer 41 names the profile itself, whereas 42 names just the instance "shared". For 42 to
   // go, the withdrawal has to pass from the profile through the instance.
   config->profileDel(Name("gold"));
   run();
   EXPECT_THAT(appliedIntfPolicers(*status), IsEmpty());
}

TEST_F(PolicingStatusTest, AProfileGoingTakesItsUsersAlongFirst) {
   profile("gold", 11);
   instance("i1", "gold", 21);
   instance("i2", "gold", 22);
   group("g", {{1, "gold"}, {3, "gold"}}, 31);
   intfPolicer(in, portKey("Ethernet3"), "", "i1", 41);
   intfPolicer(in, lagKey("Port-Channel1"), "gold", "", 42);
   intfPolicer(out, portKey("Ethernet3"), "gold", "", 43);
   start();
   EXPECT_EQ(groupsOf("gold"), Keys({"g:1,3,"})) << "listed once, with both priorities";
   Publications pubs(*status, *map);
   config->profileDel(Name("gold"));
   run();
   // Users go before what they use, and each leaves its reverse map before its status goes. An
   // entry's "-" therefore appears with its last user: "profileToInstance gold" goes between i1
   // and i2, and "profileToIntf gold" after both LAG members, just before the output policer on
   // Ethernet3. The profile itself comes last.
   EXPECT_THAT(
       pubs.take(),
       ElementsAre("instanceToIntf i1 -", "in Ethernet3: -", "instance i1 -",
                   "profileToInstance gold -", "instance i2 -", "profileToGroup gold -",
                   "group g -", "in Ethernet1:Port-Channel1 -", "in Ethernet2:Port-Channel1 -",
                   "profileToIntf gold -", "out Ethernet3: -", "profile gold -"));
   EXPECT_EQ(status->policerInstance(Name("i1")), nullptr);
   EXPECT_TRUE(config->policerInstance(Name("i1"))) << "the configuration stays";
   profile("gold", 12);
   run();
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), 41) << "the profile's return restores them";
   EXPECT_EQ(groupStatus("g"), "1:gold 3:gold");
}

TEST_F(PolicingStatusTest, AnInstanceMovesBetweenProfilesAndKeepsItsUsers) {
   profile("a", 1);
   profile("b", 2);
   instance("shared", "a", 21);
   intfPolicer(in, portKey("Ethernet3"), "", "shared", 41);
   start();
   Publications pubs(*status, *map);
   instance("shared", "b", 22);
   run();
   EXPECT_THAT(pubs.take(), ElementsAre("profileToInstance a -", "profileToInstance b +"))
       << "the instance rewritten in place, its users untouched";
   EXPECT_EQ(status->policerInstance(Name("shared"))->profileName(), Name("b"));
   EXPECT_EQ(instancesOf("b"), Keys({"shared"}));
   // "none" is an ordinary profile name that is not configured yet, so the instance loses its
   // status and its interface policer follows. Configuring a profile of that name further down
   // brings both back.
   instance("shared", "none", 23);
   run();
   EXPECT_FALSE(status->policerInstance(Name("shared")));
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), std::nullopt);
   EXPECT_TRUE(instancesOf("b").empty());
   profile("none", 3);
   run();
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), 41);
}

TEST_F(PolicingStatusTest, PriorityGroupInstancesHoldThePrioritiesWhoseProfilesHaveStatus) {
   profile("p1", 1);
   start();
   // Just p1 has a status, so the group starts partly filled, as "1:p1", rather than waiting for
   // p2. The steps below take it to "1:p1 2:p2", "1:p3 2:p2", "1:p3" and then to no status.
   group("g", {{1, "p1"}, {2, "p2"}}, 31);
   run();
   EXPECT_EQ(groupStatus("g"), "1:p1");
   EXPECT_EQ(status->priorityGroupInstance(Name("g"))->uniqueId().value(), 31);
   profile("p2", 2);
   run();
   EXPECT_EQ(groupStatus("g"), "1:p1 2:p2");
   EXPECT_EQ(groupsOf("p2"), Keys({"g:2,"}));
   profile("p3", 3);
   // Priority 1 moves from p1 to p3. The group was the one user of p1 in this map, so the entry of
   // p1 must go while priority 2 keeps p2.
   config->priorityGroupInstance(Name("g"))->profileIs(Qos::ProfilePriority(1), Name("p3"));
   config->priorityGroupInstance(Name("g"))->uniqueIdIs(32);
   run();
   EXPECT_EQ(groupStatus("g"), "1:p3 2:p2");
   EXPECT_FALSE(map->profileToPriorityGroupInstanceMap(Name("p1")));
   config->priorityGroupInstance(Name("g"))->profileDel(Qos::ProfilePriority(2));
   config->priorityGroupInstance(Name("g"))->uniqueIdIs(33);
   run();
   EXPECT_EQ(groupStatus("g"), "1:p3");
   EXPECT_FALSE(map->profileToPriorityGroupInstanceMap(Name("p2")));
   config->priorityGroupInstanceDel(Name("g"));
   run();
   EXPECT_EQ(groupStatus("g"), std::nullopt);
   EXPECT_FALSE(map->profileToPriorityGroupInstanceMap(Name("p3")));
}

// With the toggle off the cascades of a profile make no priority-group
// status either; a profile going still takes the priorities naming it
// from a status an earlier run left, so that none names a profile gone.
TEST_F(PolicingStatusTest, WithoutThePriorityGroupToggleNothingMakesGroupStatus) {
   Toggle::overrideIs("jvdPriorityGroupPolicer", false);
   group("g", {{1, "p1"}}, 31);
   start();
   profile("p1", 1);
   run();
   EXPECT_EQ(groupStatus("g"), std::nullopt);
   EXPECT_FALSE(map->profileToPriorityGroupInstanceMap(Name("p1")));

   // Written straight into the status and the reverse map, with no configuration for g1 behind it.
   // Its one priority, 5, names p1, so when p1 goes nothing is left in g1 and the whole instance
   // goes.
   auto const stored = status->priorityGroupInstanceIs(Name("g1"));
   stored->profileIs(Qos::ProfilePriority(5), Name("p1"));
   stored->uniqueIdIs(32);
   map->profileToPriorityGroupInstanceMapIs(Name("p1"))
       ->priorityGroupInstanceMapIs(Name("g1"))
       ->priorityIs(Qos::ProfilePriority(5));
   config->profileDel(Name("p1"));
   run();
   EXPECT_EQ(groupStatus("g1"), std::nullopt);
   EXPECT_FALSE(map->profileToPriorityGroupInstanceMap(Name("p1")));
}

TEST_F(PolicingStatusTest, AnInterfacePolicerFollowsItsCommitsAndItsPolicers) {
   profile("gold", 1);
   start();
   intfPolicer(in, memberKey("Ethernet1", "Port-Channel1"), "gold", "", 41);
   run();
   EXPECT_EQ(intfStatusId(in, memberKey("Ethernet1", "Port-Channel1")), std::nullopt)
       << "a member key has no configuration of its own";
   intfPolicer(in, lagKey("Port-Channel1"), "gold", "", 42);
   // A policer that names neither a profile nor an instance has nothing to wait for: it gets a
   // status with no names but still with its counter.
   intfPolicer(cpu, portKey("Ethernet3"), "", "", 43);
   run();
   EXPECT_EQ(profileUsers("gold", in),
             Keys({"Ethernet1:Port-Channel1", "Ethernet2:Port-Channel1"}));
   auto const bare = status->intfPolicerCpu(portKey("Ethernet3"));
   ASSERT_TRUE(bare);
   EXPECT_EQ(bare->policerNameSize(), 0u);
   EXPECT_TRUE(bare->counter("counter"));

   intfPolicer(out, portKey("Ethernet3"), "gold", "", 44);
   run();
   // The new commit names a profile that does not exist. The policer applied as 44 must be
   // withdrawn rather than left in force until "silver" comes.
   intfPolicer(out, portKey("Ethernet3"), "silver", "", 45);
   run();
   EXPECT_EQ(intfStatusId(out, portKey("Ethernet3")), std::nullopt)
       << "replaced by one whose profile has no status";
   EXPECT_TRUE(profileUsers("gold", out).empty());
   // The output user of gold went with the change to "silver", so the two member keys of this LAG
   // policer are the last ones listed and the entry goes with them.
   intfPolicerDel(in, lagKey("Port-Channel1"));
   run();
   EXPECT_FALSE(map->profileToIntfMap(Name("gold"))) << "its last user gone";
}

// An update made before its port joined a LAG, and a profile's cascade
// reaching the own policer of a LAG member: neither applies to a member.
TEST_F(PolicingStatusTest, ALagMembersOwnPolicerGetsNoStatusWhateverTheOrder) {
   profile("gold", 1);
   start();
   // The policer and the LAG membership are both set before a single run(), so the update is made
   // while Ethernet3 stands alone and is applied when it is already a member.
   intfPolicer(in, portKey("Ethernet3"), "gold", "", 41);
   member("Ethernet3", "Port-Channel1");
   run();
   EXPECT_EQ(intfStatusId(in, portKey("Ethernet3")), std::nullopt);
   // Ethernet1 is a LAG member from the start, and its sub-interface counts as its own policer
   // too. Since "silver" does not exist yet, the profile's creation cascade is what reaches this
   // policer.
   intfPolicer(out, portKey("Ethernet1.5"), "silver", "", 42);
   profile("silver", 2);
   run();
   EXPECT_EQ(intfStatusId(out, portKey("Ethernet1.5")), std::nullopt);
}

TEST_F(PolicingStatusTest, StaleAndUnconfiguredUpdatesChangeNothing) {
   profile("gold", 2);
   start();
   Publications pubs(*status, *map);
   // Puts a request on the queue directly, without the machine, so that requests can be tried that
   // do not match the configuration.
   auto const update = [&](InterfacePolicing::CodefRequestPtr const& r) {
      requests->requestIs(r);
      run();
   };
   using InterfacePolicing::ConfigEventType;
   using InterfacePolicing::ConfigType;
   // The configured profile has id 2, so a request carrying id 1 is out of date and must be
   // dropped. The two after it name "silver", which has neither a configuration to update from nor
   // a status to delete.
   update(Pelko::make<InterfacePolicing::CodefRequestProfile>(
       ConfigType::configProfile_, ConfigEventType::eventUpdate_, 1, Name("gold")));
   update(Pelko::make<InterfacePolicing::CodefRequestProfile>(
       ConfigType::configProfile_, ConfigEventType::eventUpdate_, 2, Name("silver")));
   update(Pelko::make<InterfacePolicing::CodefRequestProfile>(
       ConfigType::configProfile_, ConfigEventType::eventDelete_, 2, Name("silver")));
   EXPECT_THAT(pubs.take(), IsEmpty());
   // An event type outside the enumeration must stop the run with a fatal assertion. FAIL is
   // reached just when run() returns normally.
   try {
      update(Pelko::make<InterfacePolicing::CodefRequestProfile>(
          ConfigType::configProfile_, static_cast<ConfigEventType>(7), 2, Name("gold")));
      FAIL() << "the run goes on";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.message, "Invalid eventType: 7");
   }
}

// A status an earlier run left with reverse maps that lack users, or list
// users the status does not hold: the task's start settles the maps on
// the status, and a profile or an instance leaving takes all its users.
// Stored: profile p1, instance i1 of p1, group g1 {5: p1}, an input
// policer on Ethernet3 naming i1, an output one naming p1, all up to date.
struct StoredMapsRow {
   char const* name;
   // The reverse-map entries present before the start, in the form storeMapEntry reads.
   Keys mapsStored;
   bool instanceLeaves;  // else the profile
};

TEST_F(PolicingStatusTest, ReverseMapsAStoredStatusLacksAreRebuiltAndItsUsersFollow) {
   // What the maps must hold once settled, the same for each row because the stored status is the
   // same. The input policer names i1, so it is listed under the instance alone, not under p1.
   Keys const full{"profileToIntf p1 out Ethernet3:", "instanceToIntf i1 in Ethernet3:",
                   "profileToInstance p1 i1", "profileToGroup p1 g1:5,"};
   // The last row needs both directions of repair: the Ethernet9, i2 and g2 entries match nothing
   // in the status and must go, while the missing i1 and g1 entries must be added.
   StoredMapsRow const rows[] = {
       {"no map at all, the profile leaves", {}, false},
       {"no map at all, the instance leaves", {}, true},
       {"the instance's users missing", {"profileToInstance p1 i1"}, false},
       {"the profile's instances missing",
        {"profileToIntf p1 out Ethernet3:", "instanceToIntf i1 in Ethernet3:"},
        false},
       {"users listed that the status lacks",
        {"profileToIntf p1 out Ethernet3:", "profileToIntf p1 cpu Ethernet9:",
         "instanceToIntf i2 in Ethernet3:", "profileToGroup p1 g2:1,"},
        false},
   };
   for (auto const& r : rows) {
      SCOPED_TRACE(r.name);
      // Each row gets inputs of its own, so nothing settled in one row carries over to the next.
      // The machine and the task made further down are declared after s and so are destroyed
      // before it.
      PolicingInputs s;
      s.member("Ethernet3", "");
      s.profile("p1", 11);
      s.instance("i1", "p1", 21);
      s.group("g1", {{5, "p1"}}, 31);
      s.intfPolicer(in, portKey("Ethernet3"), "", "i1", 41);
      s.intfPolicer(out, portKey("Ethernet3"), "p1", "", 42);
      // The status is written by hand with the ids of the configuration above (11, 21, 31, 41 and
      // 42), so it counts as up to date and the maps are what the start has to change.
      s.status->profileIs(Name("p1"))->uniqueIdIs(11);
      auto const i1 = s.status->policerInstanceIs(Name("i1"));
      i1->profileNameIs(Name("p1"));
      i1->uniqueIdIs(21);
      auto const g1 = s.status->priorityGroupInstanceIs(Name("g1"));
      g1->profileIs(Qos::ProfilePriority(5), Name("p1"));
      g1->uniqueIdIs(31);
      auto const e3 = s.status->intfPolicerIs(portKey("Ethernet3"));
      e3->policerNameIs(Type::policerInstancePolicer_, Name("i1"));
      e3->uniqueIdIs(41);
      s.appliedIntfPolicer(out, portKey("Ethernet3"), "p1", 42);
      for (auto const& text : r.mapsStored) storeMapEntry(*s.map, text);
      auto const sm = s.machine();
      auto const t = s.task();
      s.run();
      // Checked before anything leaves, so that a failure to rebuild the maps is told apart from a
      // failure of the withdrawal that relies on them.
      EXPECT_EQ(mapsOf(*s.map), full);
      if (r.instanceLeaves)
         s.config->policerInstanceDel(Name("i1"));
      else
         s.config->profileDel(Name("p1"));
      s.run();
      EXPECT_FALSE(s.status->policerInstance(Name("i1")));
      if (r.instanceLeaves) {
         // Policer 41 names i1 and goes with it. Policer 42 and group g1 name p1 directly, so they
         // stay, and the profile's instance entry disappears because i1 was its one instance.
         EXPECT_EQ(appliedIntfPolicers(*s.status), std::set<std::string>{"out Ethernet3: 42"});
         EXPECT_TRUE(s.status->priorityGroupInstance(Name("g1")));
         EXPECT_EQ(mapsOf(*s.map),
                   (Keys{"profileToIntf p1 out Ethernet3:", "profileToGroup p1 g1:5,"}));
      } else {
         // Here i1 goes with p1 and takes policer 41 along, policer 42 goes as a direct user, and
         // g1 goes because its one priority named p1. No reverse-map user may be left.
         EXPECT_THAT(appliedIntfPolicers(*s.status), IsEmpty());
         EXPECT_FALSE(s.status->priorityGroupInstance(Name("g1")));
         EXPECT_THAT(mapsOf(*s.map), IsEmpty());
      }
   }
}

}  // namespace
}  // namespace PolicingTest
