// Random edits of the policing configuration, of the interfaces' packet-size
// adjustment profiles, of the LAG membership and of the hardware's
// readiness (announced again, also with the other LAG mode) end where a
// fresh start on the final inputs ends, and where a restart on the outputs
// as left ends: every request answered, the policing status and the
// policing map alike; also when they start from a status an earlier run
// left with damaged reverse maps.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace PolicingTest {
namespace {

using Outputs = std::map<std::string, std::string>;
using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;

// The names are few on purpose of collision: with three profiles and two instances, random edits
// keep hitting entries that others refer to. Edits hold indexes into these arrays, so changing an
// array's order or length changes what a seed produces.
char const* const profiles[] = {"p1", "p2", "p3"};
char const* const instances[] = {"i1", "i2"};
char const* const groups[] = {"g1"};
char const* const ports[] = {"Ethernet1", "Ethernet2", "Ethernet3"};
char const* const lags[] = {"Port-Channel1", "Port-Channel2"};
// Covers a plain port, a port's sub-interface, a LAG and a LAG's sub-interface. Ethernet1,
// Ethernet1.5, Port-Channel1 and Port-Channel1.7 bear on each other as long as Ethernet1 is a
// member of Port-Channel1.
Qos::IntfPairKey const keys[] = {portKey("Ethernet1"),     portKey("Ethernet2"),
                                 portKey("Ethernet1.5"),   portKey("Ethernet3"),
                                 lagKey("Port-Channel1"),  lagKey("Port-Channel2"),
                                 lagKey("Port-Channel1.7")};
char const* const pktIntfs[] = {"Ethernet1", "Ethernet3", "Port-Channel1", "Port-Channel2"};
char const* const pktProfiles[] = {"default-pkt-size-adj-profile", "a1", "a2"};

// One random step, kept as plain numbers so that it can be described, applied and later applied
// again to other inputs with the same effect. What a to d mean depends on the kind: a picks the
// subject, and for most kinds b is 0 for removal and otherwise the new content. An index held in b
// is then one too high, so that 0 stays free: b 2 in an instance edit means profiles[1], "p2".
struct Edit {
   enum Kind {
      profile,
      instance,
      group,
      intfPolicer,
      pktProfile,
      pktName,
      membership,
      ready,
      mode,
      // Counts the kinds above and bounds the random choice, so it must stay last. A new kind also
      // needs its case in describe, randomEdit and apply; without one, apply would treat it as a
      // readiness announcement.
      kinds
   };
   Kind kind;
   int a;
   int b;
   int c;
   int d;
   // A commit's identity stamp: a new one for every commit, as producers
   // write them.
   int uid = 0;
};

template <class A, std::size_t N>
constexpr int countOf(A const (&)[N]) {
   return static_cast<int>(N);
}

std::string describe(Edit const& e) {
   switch (e.kind) {
      case Edit::profile:
         return e.b ? fmt::format("profile {} cir {} uniqueId {}", profiles[e.a], e.b, e.uid)
                    : fmt::format("profile {} removed", profiles[e.a]);
      case Edit::instance:
         return e.b ? fmt::format("instance {} of {} uniqueId {}", instances[e.a],
                                  profiles[e.b - 1], e.uid)
                    : fmt::format("instance {} removed", instances[e.a]);
      case Edit::group:
         return e.b ? fmt::format("group {} 1:{} 2:{} uniqueId {}", groups[e.a], profiles[e.b - 1],
                                  profiles[e.d], e.uid)
                    : fmt::format("group {} removed", groups[e.a]);
      case Edit::intfPolicer:
         return e.b ? fmt::format("{} policer {} dedicated {} group {} uniqueId {}",
                                  dirText(Dir(e.d)), keyText(keys[e.a]),
                                  e.b & 1 ? profiles[e.c % 3] : "",
                                  e.b & 2 ? instances[e.c % 2] : "", e.uid)
                    : fmt::format("{} policer {} removed", dirText(Dir(e.d)), keyText(keys[e.a]));
      case Edit::pktProfile:
         return e.b ? fmt::format("pkt profile {} value {}", pktProfiles[e.a], e.b)
                    : fmt::format("pkt profile {} removed", pktProfiles[e.a]);
      case Edit::pktName:
         return fmt::format("{} pkt profile name {}", pktIntfs[e.a], pktProfiles[e.b]);
      case Edit::membership:
         return fmt::format("{} in {}", ports[e.a], e.b ? lags[e.b - 1] : "no LAG");
      case Edit::ready:
         return "readiness announced again";
      case Edit::mode:
         return "the other LAG mode, readiness announced again";
      default:
         return "?";
   }
}

// The picks stand in braced lists, which C++ evaluates from left to right, so the same generator
// state yields the same edit. As function arguments they could be drawn in a different order. The
// identity stamp is left at 0 for the caller to fill in.
Edit randomEdit(std::mt19937& rng) {
   auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
   auto const kind = static_cast<Edit::Kind>(pick(Edit::kinds));
   switch (kind) {
      case Edit::profile:
         // b becomes 0, 100 or 200: a removal in one case of three, otherwise the new rate.
         return {kind, pick(countOf(profiles)), pick(3) * 100, 0, 0};
      case Edit::instance:
         // One more than the number of profiles, since 0 means removal and 1 to 3 choose a
         // profile.
         return {kind, pick(countOf(instances)), pick(countOf(profiles) + 1), 0, 0};
      case Edit::group:
         return {kind, pick(countOf(groups)), pick(countOf(profiles) + 1), 0,
                 pick(countOf(profiles))};
      case Edit::intfPolicer:
         // b is a pair of bits: 1 for a dedicated profile, 2 for an instance, 3 for both, 0 for
         // removal. c runs from 1 to 6, and its remainders by 3 and by 2 reach all six pairs of
         // profile and instance: c 5 gives "p3" and "i2", c 6 gives "p1" and "i1". d is the
         // direction.
         return {kind, pick(countOf(keys)), pick(4), 1 + pick(6), pick(3)};
      case Edit::pktProfile:
         return {kind, pick(countOf(pktProfiles)), pick(3) * 10, 0, 0};
      case Edit::pktName:
         return {kind, pick(countOf(pktIntfs)), pick(countOf(pktProfiles)), 0, 0};
      case Edit::membership:
         return {kind, pick(countOf(ports)), pick(countOf(lags) + 1), 0, 0};
      default:
         return {kind, 0, 0, 0, 0};
   }
}

// Writes one edit into any set of inputs. The subject's own inputs and those of the fresh start
// both go through here, so the result must depend on the edit and on earlier edits alone. Names
// are written without checking that they exist: an instance, a group or an interface policer may
// refer to a profile that was removed or has yet to come.
void apply(ConfigSmTest::ConfigSmInputs& inputs, Edit const& e) {
   auto const& pc = inputs.config->policingConfig();
   switch (e.kind) {
      case Edit::profile: {
         Name const name(profiles[e.a]);
         if (!e.b) {
            pc->profileDel(name);
            return;
         }
         auto const p = pc->profileIs(name);
         auto const values = p->profileConfigIs();
         values->cirIs(static_cast<Pelko::U64>(e.b));
         // The peak rate follows from b as well: a profile edit with b 100 sets cir 100 and pir
         // 200.
         values->pirIs(static_cast<Pelko::U64>(2 * e.b));
         p->uniqueIdIs(e.uid);
         return;
      }
      case Edit::instance: {
         Name const name(instances[e.a]);
         if (!e.b) {
            pc->policerInstanceDel(name);
            return;
         }
         auto const i = pc->policerInstanceIs(name);
         i->profileNameIs(Name(profiles[e.b - 1]));
         i->uniqueIdIs(e.uid);
         return;
      }
      case Edit::group: {
         Name const name(groups[e.a]);
         if (!e.b) {
            pc->priorityGroupInstanceDel(name);
            return;
         }
         auto const g = pc->priorityGroupInstanceIs(name);
         g->profileIs(Qos::ProfilePriority(1), Name(profiles[e.b - 1]));
         // Priority 1 has a profile in any group made here. Priority 2 has one just where d is not
         // 0, so a group can lose its second profile from one edit to the next.
         if (e.d == 0)
            g->profileDel(Qos::ProfilePriority(2));
         else
            g->profileIs(Qos::ProfilePriority(2), Name(profiles[e.d]));
         g->uniqueIdIs(e.uid);
         return;
      }
      case Edit::intfPolicer: {
         // Replaced as the input selection copies it: removed, then made.
         Dir const dir = Dir(e.d);
         if (dir == in) pc->intfPolicerDel(keys[e.a]);
         if (dir == out) pc->intfPolicerOutputDel(keys[e.a]);
         if (dir == cpu) pc->intfPolicerCpuDel(keys[e.a]);
         // The old entry is gone by now, so a removal is complete at this point.
         if (!e.b) return;
         auto const entry = PolicingInputs::intfPolicerEntry(*pc, dir, keys[e.a]);
         if (e.b & 1) entry->policerNameIs(Type::profilePolicer_, Name(profiles[e.c % 3]));
         if (e.b & 2) entry->policerNameIs(Type::policerInstancePolicer_, Name(instances[e.c % 2]));
         entry->uniqueIdIs(e.uid);
         return;
      }
      case Edit::pktProfile:
         if (e.b)
            pc->policerPktSizeAdjProfileIs(PktName(pktProfiles[e.a]))
                ->policerPktSizeAdjIs(static_cast<InterfacePolicing::PolicerPktSizeAdj>(e.b));
         else
            pc->policerPktSizeAdjProfileDel(PktName(pktProfiles[e.a]));
         return;
      case Edit::pktName:
         inputs.config->intfConfigIs(Plexa::IntfId(pktIntfs[e.a]))
             ->policerPktSizeAdjProfileNameIs(PktName(pktProfiles[e.b]));
         return;
      case Edit::membership: {
         // The port's entry stays when it leaves its LAG; just the LAG in it is removed.
         auto const entry = inputs.lagConfig->phyIntfIs(Plexa::IntfId(ports[e.a]));
         if (e.b)
            entry->lagIs(Plexa::IntfId(lags[e.b - 1]));
         else
            entry->lagDel();
         return;
      }
      case Edit::mode:
         // Flips the mode instead of setting it. The final mode depends on how many such edits
         // there were, which is why a fresh start has to apply the whole list and cannot skip any.
         inputs.hwStatus->intfPolicingAggregateLagIs(!inputs.hwStatus->intfPolicingAggregateLag());
         [[fallthrough]];
      default:
         // Readiness is taken back first, so that the announcement is a change from false to true
         // even though the hardware was ready all along.
         inputs.hwStatus->hwInitializedIs(false);
         inputs.hwStatus->hwInitializedIs(true);
         return;
   }
}

// The common starting point of the subject and of the fresh start. Anything set up for one alone
// would show as a difference between their outputs. Ethernet1 begins as a member of Port-Channel1,
// so LAG handling is in play before the first membership edit.
void initial(ConfigSmTest::ConfigSmInputs& in) {
   in.hwStatus->hwInitializedIs(true);
   in.config->policingConfigIs();
   for (char const* p : ports) in.phyDir->intfStatusIs(Plexa::IntfId(p));
   in.lagConfig->phyIntfIs(Plexa::IntfId("Ethernet1"))->lagIs(Plexa::IntfId("Port-Channel1"));
}

// Adds one line per entry, under the head and the entry's key, such as "profile p1". The head
// keeps the collections apart: two of them under one head would overwrite each other's lines
// wherever their keys agree.
template <class Coll, class Fn>
void each(Outputs& out, std::string const& head, Coll const& coll, Fn&& text) {
   coll.forEach([&](auto const& key, auto const& value) {
      out[fmt::format("{} {}", head, key)] = text(*value);
   });
}

std::string setText(Kiv::SetColl<Qos::IntfPairKey> const& set) {
   std::string out;
   set.forEach([&](Qos::IntfPairKey const& k) { out += " " + keyText(k); });
   return out;
}

// The request task's trace, captured from before the machines were made,
// tells the requests in flight.
Outputs outputsOf(ConfigSmTest::ConfigSmInputs const& in, Trace::CaptureSink const& taskTrace) {
   Outputs out;
   // Both the status and the policing map are dereferenced unchecked, so a machine must have been
   // made on these inputs before.
   auto const& s = *in.status->policingStatus();
   // A policer name that is not set leaves its side of the slash empty: a dedicated "p1" with
   // stamp 12 and no instance reads "p1/ 12". The stamp is part of the text, so a status with the
   // right names from an outdated commit still counts as a difference.
   auto const policer = [](Qos::IntfPolicerInfoStatus const& e) {
      auto const* d = e.policerName(Type::profilePolicer_);
      auto const* g = e.policerName(Type::policerInstancePolicer_);
      return fmt::format("{}/{} {}", d ? d->value() : "", g ? g->value() : "",
                         e.uniqueId().value());
   };
   each(out, "in", s.intfPolicer(), policer);
   each(out, "out", s.intfPolicerOutput(), policer);
   each(out, "cpu", s.intfPolicerCpu(), policer);
   each(out, "profile", s.profile(), [](InterfacePolicing::PolicerProfile const& p) {
      // A profile without values reads as two zeros.
      auto const c = p.profileConfig();
      return fmt::format("{} {} {}", c ? c->cir() : 0, c ? c->pir() : 0, p.uniqueId().value());
   });
   each(out, "instance", s.policerInstance(), [](InterfacePolicing::PolicerInstance const& i) {
      return fmt::format("{} {}", i.profileName(), i.uniqueId().value());
   });
   each(out, "group", s.priorityGroupInstance(),
        [](InterfacePolicing::PriorityGroupInstance const& g) {
           std::string text = fmt::format("{}", g.uniqueId().value());
           g.profileForEach([&](Qos::ProfilePriority const& p, Name const& n) {
              text += fmt::format(" {}:{}", p.value(), n);
           });
           return text;
        });
   each(out, "pkt", s.policerPktSizeAdjProfile(),
        [](InterfacePolicing::PolicerPktSizeAdjProfile const& p) {
           return fmt::format("{}", p.policerPktSizeAdj());
        });
   // The reverse maps are compared entry by entry, too. An entry left behind with no users in it
   // gives a line of its own and so differs from a fresh start that never made it.
   auto const& m = *in.status->qosPolicingMap();
   auto const users = [](auto const& e) {
      return "in" + setText(e.intfMap()) + " out" + setText(e.intfMapOutput()) + " cpu" +
             setText(e.intfMapCpu());
   };
   each(out, "profileToIntf", m.profileToIntfMap(), users);
   each(out, "instanceToIntf", m.policerInstanceToIntfMap(), users);
   each(out, "profileToInstance", m.profileToPolicerInstanceMap(),
        [](Qos::ProfileToPolicerInstanceMap const& e) {
           std::string text;
           e.policerInstanceMapForEach([&](Name const& n) { text += " " + n.value(); });
           return text;
        });
   each(out, "profileToGroup", m.profileToPriorityGroupInstanceMap(),
        [](Qos::ProfileToPriorityGroupInstanceMap const& e) {
           std::string text;
           e.priorityGroupInstanceMapForEach([&](Name const& n, auto const& g) {
              text += " " + n.value() + ":";
              g->priorityForEach(
                  [&](Qos::ProfilePriority const& p) { text += fmt::format("{},", p.value()); });
           });
           return text;
        });
   each(out, "pktToIntf", m.policerPktSizeAdjProfileToIntfMap(),
        [](Qos::PolicerPktSizeAdjProfileToIntfMap const& e) {
           std::string text;
           e.intfMapForEach([&](Plexa::IntfId const& i) { text += " " + i.stringValue(); });
           return text;
        });
   out["requests pending"] =
       fmt::format("{}", requestsInFlight(taskTrace.texts("InterfacePolicingCodef")));
   return out;
}

// Some users of the reverse maps dropped, whole entries or single keys,
// and one listed that the status does not hold: a map an earlier run may
// leave.
void damageReverseMaps(Qos::QosPolicingMap& m, std::mt19937& rng) {
   // True once in the given number of times on average: coin(2) in half the cases, coin(3) in a
   // third.
   auto const coin = [&](int in) {
      return std::uniform_int_distribution<int>(0, in - 1)(rng) == 0;
   };
   // The keys are copied out before any is deleted, so that no set changes while it is being
   // walked. The names below are gathered first for the same reason.
   auto const users = [&](auto const& e) {
      std::vector<Qos::IntfPairKey> in, out, cpu;
      e->intfMapForEach([&](Qos::IntfPairKey const& k) { in.push_back(k); });
      e->intfMapOutputForEach([&](Qos::IntfPairKey const& k) { out.push_back(k); });
      e->intfMapCpuForEach([&](Qos::IntfPairKey const& k) { cpu.push_back(k); });
      for (auto const& k : in)
         if (coin(2)) e->intfMapDel(k);
      for (auto const& k : out)
         if (coin(2)) e->intfMapOutputDel(k);
      for (auto const& k : cpu)
         if (coin(2)) e->intfMapCpuDel(k);
   };
   std::vector<Name> names;
   m.profileToIntfMapForEach([&](Name const& n, auto const&) { names.push_back(n); });
   // A third of the entries go entirely, and in the others each user goes with a chance of one
   // half. A single user thus survives in about one case of three.
   for (auto const& n : names)
      coin(3) ? void(m.profileToIntfMapDel(n)) : users(m.profileToIntfMap(n));
   names.clear();
   m.policerInstanceToIntfMapForEach([&](Name const& n, auto const&) { names.push_back(n); });
   for (auto const& n : names)
      coin(3) ? void(m.policerInstanceToIntfMapDel(n)) : users(m.policerInstanceToIntfMap(n));
   names.clear();
   m.profileToPolicerInstanceMapForEach([&](Name const& n, auto const&) { names.push_back(n); });
   for (auto const& n : names)
      if (coin(2)) m.profileToPolicerInstanceMapDel(n);
   names.clear();
   m.profileToPriorityGroupInstanceMapForEach(
       [&](Name const& n, auto const&) { names.push_back(n); });
   for (auto const& n : names)
      if (coin(2)) m.profileToPriorityGroupInstanceMapDel(n);
   // Ethernet9 is not among the keys the edits draw from, so no edit can make this listing true,
   // and the start-up has to remove it. The entry is made again if the lines above dropped it.
   m.profileToIntfMapIs(Name(profiles[0]))->intfMapCpuIs(portKey("Ethernet9"));
}

// The system under test as the property harness sees it: inputs that are edited at random, the
// machine on them, and the list of edits made so far. The list is what ties the two ways of
// reaching an end state together: the living machine met the edits one after another, while the
// fresh start finds their sum. Both are read by outputsOf and compared as text.
class PolicingSubject : public QosTest::PropertySubject<Outputs> {
public:
   // With a stored status: some edits applied by an earlier run, which left
   // its reverse maps damaged.
   PolicingSubject(unsigned seed, bool stored) : rng_(seed) {
      initial(in_);
      if (!stored) return;
      // Goes through edit, so these steps are recorded as well and the fresh start applies them
      // too. No machine exists yet; the one made below finds them all at once.
      for (int i = 0; i < 20; ++i) edit();
      {
         // Made and run until idle, so that its requests are answered and the status is filled,
         // then dropped at the end of the block. The damage is done afterwards, when no machine is
         // left to hear it.
         auto const earlier = in_.make();
         Kiv::EventLoop::instance().runUntilIdle();
      }
      damageReverseMaps(*in_.status->qosPolicingMap(), rng_);
   }

   void start() override { sm_ = in_.make(); }
   std::string edit() override {
      Edit e = randomEdit(rng_);
      // Stamped before it is recorded, so that a fresh start writes the same identities; they are
      // part of the compared outputs. Counting goes on from the constructor's edits, and no stamp
      // is used twice.
      e.uid = ++commits_;
      edits_.push_back(e);
      apply(in_, e);
      return describe(e);
   }
   Outputs outputs() const override { return outputsOf(in_, taskTrace_); }
   void restart() override {
      // The old machine has to go first. With the assignment alone, the new one would be made
      // while the old one still stood on the same inputs.
      sm_.reset();
      sm_ = in_.make();
   }
   Outputs freshStart() override {
      // Separate inputs with an empty status: what comes out owes nothing to the subject's
      // history. The edits are all in place before the machine is made, so it handles them as
      // start-up input, and the loop runs until idle before the outputs are read.
      ConfigSmTest::ConfigSmInputs fresh;
      initial(fresh);
      for (auto const& e : edits_) apply(fresh, e);
      // Opened before the machine is made, as the requests in flight are worked out from the
      // task's trace and one missing record would give a wrong count.
      Trace::CaptureSink const taskTrace(taskTraceLevels);
      auto const sm = fresh.make();
      Kiv::EventLoop::instance().runUntilIdle();
      return outputsOf(fresh, taskTrace);
   }
   // One line per output in the order of the map, so that two texts can be compared line by line.
   std::string text(Outputs const& outputs) const override {
      std::string out;
      for (auto const& [k, v] : outputs) out += k + " = " + v + "\n";
      return out;
   }

private:
   // From before the first machine is made.
   Trace::CaptureSink const taskTrace_{taskTraceLevels};
   std::mt19937 rng_;
   std::vector<Edit> edits_;
   int commits_ = 0;
   ConfigSmTest::ConfigSmInputs in_;
   // Declared last and therefore destroyed first, while the inputs it works on and the trace sink
   // still exist.
   Pelko::Ptr<Qos::Agent::ConfigSm> sm_;
};

// Also with the priority-group toggle off, under which nothing makes
// priority-group status, and from a status an earlier run left with
// reverse maps that lack users.
TEST(PolicingPropertyTest, EditsEndAsAFreshStartAndARestart) {
   // Two toggle settings, two run intervals and two kinds of start make eight combinations, and
   // each asks for 40 seeds with 50 edits.
   for (bool groups : {true, false}) {
      Toggle::overrideIs("jvdPriorityGroupPolicer", groups);
      for (int runEvery : {1, 4}) {
         for (bool stored : {false, true}) {
            SCOPED_TRACE(testing::Message() << "groups " << groups << ", run every " << runEvery
                                            << (stored ? ", from a stored status" : ""));
            EXPECT_TRUE((QosTest::PropertyHarness<Outputs>(
                             {.seeds = 40, .edits = 50, .runEvery = runEvery},
                             [stored](unsigned seed) {
                                // A new subject for each seed. A stored one makes its 20 earlier
                                // edits from the same generator, so the seed settles those and the
                                // damage as well.
                                return std::make_unique<PolicingSubject>(seed, stored);
                             })
                             .run()));
         }
      }
   }
}

}  // namespace
}  // namespace PolicingTest
