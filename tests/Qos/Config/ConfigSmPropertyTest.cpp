// Any sequence of edits of the configuration, the LAG membership, the LAG
// member lists and the link speeds leaves the interface statuses, their
// tx-queue statuses, the ECN counter requests and the numbering maps equal
// to what a fresh start on the final inputs computes, and to what a restart
// on the outputs as left computes. Seeded and bounded: a failure names its
// seed and its edits.
#include <fmt/format.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/Pfc/PfcEntities.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;
using T = Qos::TrustMode;
using P = Qos::TxQueuePriority;

// An edit refers to these tables by index. The lagMember edit also has the number of ports, 4,
// written into its ranges, so a port added here must be added there as well.
char const* const ports[] = {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"};
char const* const lags[] = {"Port-Channel1", "Port-Channel2"};
// Ports and their sub-interfaces, LAGs and theirs.
char const* const intfs[] = {"Ethernet1",       "Ethernet2",       "Ethernet3",
                             "Ethernet1.5",     "Ethernet2.6",     "Ethernet3.5",
                             "Port-Channel1",   "Port-Channel2",   "Port-Channel1.5",
                             "Port-Channel1.6", "Port-Channel2.5", "Port-Channel2.6"};
// Chosen to fall on both sides of the link speeds below: 40'000'000 kbps is 40 Gbps, more than a
// 10 or 25 Gbps link carries and less than a 100 Gbps one. The last two repeat earlier rates with
// the extra flag set.
Qos::ShapeRate const shapes[] = {
    Qos::ShapeRate::unset(), kbpsRate(1'000'000),        kbpsRate(40'000'000), percentRate(25),
    percentRate(50),         kbpsRate(40'000'000, true), percentRate(25, true)};
T const trusts[] = {T::trustCos_, T::trustDscp_, T::untrusted_, T::trustModeUnset_};
E const speeds[] = {E::speed10Gbps, E::speed25Gbps, E::speed100Gbps};
int const queues[] = {0, 3, 7};
char const* const groups[] = {"", "g1"};
// Classification names: the DSCP map and the EXP profile, defaults or not.
char const* const dscpMaps[] = {"default-map", "D"};
char const* const expProfiles[] = {"global-profile", "E"};

// Takes the size from the array type, so the random ranges grow with the tables. The result is an
// int because the distribution in randomEdit() draws ints.
template <class A, std::size_t N>
constexpr int countOf(A const (&)[N]) {
   return static_cast<int>(N);
}

// Holds only indices and no pointers to entities, so the same edit can be applied to a second set
// of inputs when a fresh start replays it.
struct Edit {
   enum Kind {
      shape,
      trust,
      drop,
      queue,
      membership,
      lagMember,
      speed,
      group,
      names,
      pfc,
      ecn,
      // The number of kinds, used as the upper bound of the random choice; it must stay last and
      // is not an edit itself.
      kinds
   };
   Kind kind;
   int a;  // interface, port or LAG
   int b;  // value, queue or port
   int c;  // queue setting
};

// Decodes the indices in the same way as apply(). The two must be changed together, or a failure
// would report edits that were not made.
std::string describe(Edit const& e) {
   switch (e.kind) {
      case Edit::shape:
         return fmt::format("{} shapeRate {}", intfs[e.a], shapes[e.b]);
      case Edit::trust:
         return fmt::format("{} trustMode {}", intfs[e.a], static_cast<int>(trusts[e.b]));
      case Edit::drop:
         return fmt::format("{} configuration deleted", intfs[e.a]);
      case Edit::queue:
         return fmt::format("{} queue {} setting {}", intfs[e.a], queues[e.b], e.c);
      case Edit::membership:
         return fmt::format("{} membership {}", ports[e.a], e.b);
      case Edit::lagMember:
         // Values 0 to 3 add that port and 4 to 7 remove port b - 4: with b = 6, 6 % 4 is 2, so
         // the text reads "Ethernet3 -".
         return fmt::format("{} status member {} {}", lags[e.a], ports[e.b % 4],
                            e.b < 4 ? "+" : "-");
      case Edit::speed:
         return fmt::format("{} speed {}", ports[e.a], static_cast<int>(speeds[e.b]));
      case Edit::group:
         return fmt::format("{} schedulerGroupName '{}'", intfs[e.a], groups[e.b]);
      case Edit::names:
         return fmt::format("{} dscpToTcMapName {} expToTcProfileName {}", intfs[e.a],
                            dscpMaps[e.b], expProfiles[e.c]);
      case Edit::pfc:
         return fmt::format("{} pfcPortConfig {}", intfs[e.a],
                            e.b == 0   ? "deleted"
                            : e.b == 1 ? "disabled"
                                       : "enabled");
      case Edit::ecn:
         // Value 0 stands for the deletion, so the queue index is shifted by one: b = 2 means
         // queues[1], queue 3.
         return fmt::format("{} ECN counter {}", intfs[e.a],
                            e.b == 0 ? "deleted" : fmt::format("queue {}", queues[e.b - 1]));
      default:
         return "?";
   }
}

// Draws from the given generator alone, so a seed fixes the whole sequence of edits. Adding a kind
// or a table entry changes what the existing seeds produce.
Edit randomEdit(std::mt19937& rng) {
   auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
   auto const kind = static_cast<Edit::Kind>(pick(Edit::kinds));
   switch (kind) {
      case Edit::shape:
         // The draws stand in a braced list, which is evaluated from left to right. Their order is
         // therefore fixed; as arguments of an ordinary call it would be left to the compiler, and
         // a seed could mean different edits.
         return {kind, pick(countOf(intfs)), pick(countOf(shapes)), 0};
      case Edit::trust:
         return {kind, pick(countOf(intfs)), pick(countOf(trusts)), 0};
      case Edit::drop:
         return {kind, pick(countOf(intfs)), 0, 0};
      case Edit::queue:
         // The third draw covers the settings 0 to 4 understood by queueIs().
         return {kind, pick(countOf(intfs)), pick(countOf(queues)), pick(5)};
      case Edit::membership:
         // Four outcomes: 0 and 1 pick a LAG, 2 takes the LAG off the entry, 3 deletes the entry.
         return {kind, pick(countOf(ports)), pick(4), 0};
      case Edit::lagMember:
         return {kind, pick(countOf(lags)), pick(8), 0};
      case Edit::group:
         return {kind, pick(countOf(intfs)), pick(countOf(groups)), 0};
      case Edit::names:
         return {kind, pick(countOf(intfs)), pick(countOf(dscpMaps)), pick(countOf(expProfiles))};
      case Edit::pfc:
         return {kind, pick(countOf(intfs)), pick(3), 0};
      case Edit::ecn:
         // One more than the number of queues, to make room for the deletion at 0.
         return {kind, pick(countOf(intfs)), pick(countOf(queues) + 1), 0};
      default:
         // Speed has no case of its own, so a kind added to the enumeration without a case here
         // would come out as a speed edit.
         return {Edit::speed, pick(countOf(ports)), pick(countOf(speeds)), 0};
   }
}

// Queue settings: 0 and 1 the weight alone, 2 a shaped strict-priority
// queue, 3 a round-robin share, 4 none.
void queueIs(Qos::IntfConfig& cfg, int q, int setting) {
   auto const key = txq(q);
   // Starting from a new entry keeps a priority, rate or share of an earlier setting from
   // surviving into this one. Setting 4 stops after the deletion.
   cfg.txQueueConfigDel(key);
   if (setting == 4) return;
   auto const c = cfg.txQueueConfigIs(key);
   if (setting < 2) {
      // Setting 0 gives weight 3 and setting 1 weight 9, so a change between them alters the
      // weight and nothing else.
      c->weightConfigIs(setting ? 9 : 3);
   } else if (setting == 2) {
      c->priorityIs(P::priorityStrict_);
      c->shapeRateIs(kbpsRate(500'000));
   } else {
      c->priorityIs(P::priorityRoundRobin_);
      c->bandwidthIs(Qos::Percent(30));
   }
}

// Works on the inputs and not on a machine, so it serves both the running subject, where each edit
// triggers reactions, and the replay, where no machine exists yet. Interface configurations are
// made on demand, so an edit may follow a deletion of the same interface.
void apply(ConfigSmInputs& in, Edit const& e) {
   switch (e.kind) {
      case Edit::shape:
         in.config->intfConfigIs(Plexa::IntfId(intfs[e.a]))->shapeRateIs(shapes[e.b]);
         return;
      case Edit::trust:
         in.config->intfConfigIs(Plexa::IntfId(intfs[e.a]))->trustModeIs(trusts[e.b]);
         return;
      case Edit::drop:
         in.config->intfConfigDel(Plexa::IntfId(intfs[e.a]));
         return;
      case Edit::queue:
         queueIs(*in.config->intfConfigIs(Plexa::IntfId(intfs[e.a])), queues[e.b], e.c);
         return;
      case Edit::membership: {
         Plexa::IntfId const port(ports[e.a]);
         // Value 2 keeps the entry but without a LAG, a state of its own beside having no entry.
         // If the port has no entry, value 2 falls through to the deletion like value 3.
         if (e.b < 2)
            in.lagConfig->phyIntfIs(port)->lagIs(Plexa::IntfId(lags[e.b]));
         else if (e.b == 2 && in.lagConfig->phyIntf(port))
            in.lagConfig->phyIntf(port)->lagDel();
         else
            in.lagConfig->phyIntfDel(port);
         return;
      }
      case Edit::lagMember: {
         // Not checked for null: initial() makes both LAG statuses and no edit removes them. This
         // member list is edited independently of the configured membership, so the two may
         // disagree, which is a state the machine has to cope with.
         auto const lag = in.lagStatusDir->intfStatus(Plexa::IntfId(lags[e.a]));
         Plexa::IntfId const port(ports[e.b % 4]);
         if (e.b < 4)
            lag->memberIs(port);
         else
            lag->memberDel(port);
         return;
      }
      case Edit::group:
         in.config->intfConfigIs(Plexa::IntfId(intfs[e.a]))->schedulerGroupNameIs(groups[e.b]);
         return;
      case Edit::names: {
         auto const cfg = in.config->intfConfigIs(Plexa::IntfId(intfs[e.a]));
         cfg->dscpToTcMapNameIs(Qos::DscpToTcMapName(dscpMaps[e.b]));
         cfg->expToTcProfileNameIs(Qos::ExpToTcProfileName(expProfiles[e.c]));
         return;
      }
      case Edit::pfc: {
         auto const cfg = in.config->intfConfigIs(Plexa::IntfId(intfs[e.a]));
         if (e.b == 0) {
            cfg->pfcPortConfigDel();
            return;
         }
         auto const pfc = cfg->pfcPortConfigIs(intfs[e.a]);
         // Value 1 leaves a PFC configuration that exists but is disabled, which differs from the
         // deletion at value 0.
         pfc->enabledIs(e.b == 2);
         // Sets one bit, derived from the interface, so that interfaces differ without another
         // random draw. Port-Channel1.6 has index 9, 9 % 8 is 1, and the mask is 2. The remainder
         // keeps the shift within the eight bits of the type.
         pfc->prioritiesIs(static_cast<Pelko::U8>(1u << (e.a % 8)));
         return;
      }
      case Edit::ecn: {
         Plexa::IntfId const intf(intfs[e.a]);
         if (e.b == 0) {
            in.config->ecnIntfCounterConfigDel(intf);
            return;
         }
         // Adds a queue to those already requested for the interface; only value 0 clears them,
         // together with the entry.
         in.config->ecnIntfCounterConfigIs(intf)->ecnTxQueueCounterConfigIs(txq(queues[e.b - 1]));
         return;
      }
      default:
         // The port statuses are made in initial() for each entry of the port table, and no edit
         // deletes them.
         in.phyDir->intfStatus(Plexa::IntfId(ports[e.a]))->speedIs(speeds[e.b]);
         return;
   }
}

// Ethernet1 and Ethernet2 in Port-Channel1, whose sub-interfaces are
// configured; the other ports stand alone.
void initial(ConfigSmInputs& in) {
   hardwareIs(*in.hwStatus, 8);
   in.hwStatus->trustBasedClassificationSupportedIs(true);
   in.config->pfcGlobalEnabledIs(true);
   // Made before any edit because apply() looks the statuses up without making them; the same goes
   // for the LAG statuses on the next line.
   for (char const* p : ports) in.phyDir->intfStatusIs(Plexa::IntfId(p))->speedIs(E::speed100Gbps);
   for (char const* l : lags) in.lagStatusDir->intfStatusIs(Plexa::IntfId(l));
   for (char const* p : {"Ethernet1", "Ethernet2"}) {
      in.lagConfig->phyIntfIs(Plexa::IntfId(p))->lagIs(Plexa::IntfId("Port-Channel1"));
      // The membership is entered on both sides, configuration and status, so the run starts from
      // a consistent LAG.
      in.lagStatusDir->intfStatus(Plexa::IntfId("Port-Channel1"))->memberIs(Plexa::IntfId(p));
   }
   auto const lag = in.config->intfConfigIs(Plexa::IntfId("Port-Channel1"));
   lag->shapeRateIs(kbpsRate(40'000'000));
   lag->trustModeIs(T::trustCos_);
   queueIs(*lag, 3, 0);
   in.config->intfConfigIs(Plexa::IntfId("Port-Channel1.5"))->shapeRateIs(percentRate(50));
   auto const sub6 = in.config->intfConfigIs(Plexa::IntfId("Port-Channel1.6"));
   sub6->cosToTcProfileNameIs(Qos::CosToTcProfileName("P"));
   sub6->dscpToTcMapNameIs(Qos::DscpToTcMapName("D"));
   in.config->intfConfigIs(Plexa::IntfId("Ethernet3"))->shapeRateIs(percentRate(25));
   // A half share on a sub-interface whose parent port is itself shaped to a quarter, so one
   // percentage lies beneath another from the start.
   in.config->intfConfigIs(Plexa::IntfId("Ethernet3.5"))->shapeRateIs(percentRate(50));
}

// Everything compared, one text per interface status and per map entry.
std::map<std::string, std::string> outputs(ConfigSmInputs const& in) {
   std::map<std::string, std::string> out;
   in.status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const& st) {
      // May be null when there is no PFC status; the text then says "none", which keeps that case
      // apart from a disabled one.
      auto const pfc = st->pfcPortStatus();
      out[intf.stringValue()] = fmt::format(
          "trust={} cos={} dscp={} shape={} gbw={} group='{}' names={},{},{} unshaped={} pfc={} "
          "dlb={}\n{}",
          static_cast<int>(st->trustMode()), st->defaultCos().value(), st->defaultDscp().value(),
          st->shapeRate(), st->guaranteedBw(), st->schedulerGroupName(),
          st->cosToTcProfileName().value(), st->expToTcProfileName().value(),
          st->dscpToTcMapName().value(), st->unShapedSubinterface(),
          pfc ? fmt::format("{}/{}", pfc->enabled(), pfc->priorities()) : "none",
          st->fabricPfcDlb(), describeTxQueues(*in.status, intf));
   });
   in.counterConfig->ecnIntfCounterConfigForEach([&](Plexa::IntfId const& intf, auto const& e) {
      std::string queued;
      e->ecnTxQueueCounterConfigForEach(
          [&](Qos::TxQueue const& q, auto const&) { queued += fmt::format(" {}", q); });
      // The prefix keeps these entries apart from the interface statuses, which use the bare
      // interface name as key. An entry without queues still appears, with an empty text, so a
      // leftover entry is noticed.
      out["ecn " + intf.stringValue()] = queued;
   });
   addNumberingOutputs(in, out);
   return out;
}

using Outputs = std::map<std::string, std::string>;

// The machine on inputs of its own; a fresh start replays the edits on
// another set of inputs. With `perReaction` above 1, each step makes up to
// that many edits in one reaction.
class ConfigSmSubject : public QosTest::PropertySubject<Outputs> {
public:
   // The inputs are filled before start() makes the machine, so it finds a configuration at its
   // start and does not see it grow.
   explicit ConfigSmSubject(unsigned seed, int perReaction = 1)
       : rng_(seed), perReaction_(perReaction) {
      initial(in_);
   }
   // The machine goes first, while the inputs it works on are still there.
   ~ConfigSmSubject() override { sm_.reset(); }

   void start() override { sm_ = in_.make(); }
   std::string edit() override {
      if (perReaction_ == 1) {
         // Each edit is recorded before it is applied, so the list that freshStart() replays is
         // complete at any point.
         edits_.push_back(randomEdit(rng_));
         apply(in_, edits_.back());
         return describe(edits_.back());
      }
      // The number of edits comes from the same generator, so the grouping too is repeated by the
      // seed. With perReaction_ at 5 a step makes one to five edits.
      int const n = std::uniform_int_distribution<int>(1, perReaction_)(rng_);
      std::string text = "in one reaction:";
      // The edits share one reaction, so work that the machine puts off to the end of a reaction
      // sees only their combined result.
      inOneReaction([&] {
         for (int i = 0; i < n; ++i) {
            edits_.push_back(randomEdit(rng_));
            apply(in_, edits_.back());
            text += " [" + describe(edits_.back()) + "]";
         }
      });
      return text;
   }
   Outputs outputs() const override { return ConfigSmTest::outputs(in_); }
   void restart() override {
      // Needed before the assignment: otherwise the new machine would be made while the old one
      // still worked on the same outputs. The outputs themselves stay as they are, and the new
      // machine has to take them over.
      sm_.reset();
      sm_ = in_.make();
   }
   Outputs freshStart() override {
      ConfigSmInputs fresh;
      initial(fresh);
      // Replayed before the machine is made, so it meets only the final inputs and no step on the
      // way there. That makes its outputs the reference for the machine that followed each edit.
      for (auto const& e : edits_) apply(fresh, e);
      auto const sm = fresh.make();
      // Pending work must finish before the outputs are read.
      run();
      return ConfigSmTest::outputs(fresh);
   }
   // The map is sorted by key, so the texts of two outputs list their entries in the same order
   // and can be compared line by line.
   std::string text(Outputs const& o) const override {
      std::string out;
      for (auto const& [key, value] : o) out += key + ": " + value + "\n";
      return out;
   }

private:
   std::mt19937 rng_;
   int perReaction_;
   ConfigSmInputs in_;
   // Grows over the whole life of the subject and survives restart(), because a fresh start needs
   // the edits from the beginning.
   std::vector<Edit> edits_;
   Pelko::Ptr<Qos::Agent::ConfigSm> sm_;
};

TEST(ConfigSmPropertyTest, ChangesEndAsAFreshStart) {
   // Forty seeds with 45 edits each, 1800 edits in total, made one per step.
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 0, .seeds = 40, .edits = 45, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<ConfigSmSubject>(seed); })
                   .run());
}

// The queue layouts a reaction puts off to its end leave what the edits
// made one by one leave.
TEST(ConfigSmPropertyTest, ChangesInOneReactionEndAsAFreshStart) {
   // Here a step makes up to five edits, so 20 steps give between 20 and 100 of them. The seeds
   // start at 100, apart from those of the test above.
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 100, .seeds = 40, .edits = 20, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<ConfigSmSubject>(seed, 5); })
                   .run());
}

}  // namespace
}  // namespace ConfigSmTest
