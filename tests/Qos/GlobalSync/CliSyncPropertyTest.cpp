// Any sequence of command-line edits leaves the resolved configuration and
// the status as a start on the final input leaves them: a fresh start on
// empty outputs, and a restart on the outputs as the edits left them.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/GlobalSync/CliSyncTestSupport.h"

namespace CliSyncTest {
namespace {

using nlohmann::json;

// An index map of the input: its attribute, slot count and largest value.
struct IndexMap {
   // The attribute's name as the JSON edit spells it.
   char const* attr;
   // The index is drawn from 0 to slots - 1: 65 slots give 0 to 64.
   int slots;
   // Inclusive, because the draw is made over maxValue + 1 values: 4 gives 0 to 4.
   int maxValue;
};
std::vector<IndexMap> const indexMaps{
    {"globalCosToDpMap", 9, 4},      {"dscpToTcMap", 65, 16},    {"dscpToDpMap", 65, 4},
    {"expToTcMap", 9, 16},           {"tcToCosMap", 17, 8},      {"tcToDscpMap", 17, 64},
    {"tcToExpMap", 17, 8},           {"tcToTxQueueMap", 17, 16}, {"tcToMcTxQueueMap", 17, 16},
    {"tcToPriorityGroupMap", 17, 8}, {"deiToDpMap", 3, 4},
};

// Boolean attributes of the input, each named as in JSON. An edit picks one of them and sets it to
// a random value, which may be the one it already has.
char const* const flags[] = {"pfcGlobalEnabled",
                             "pfcTaggedUseTrust",
                             "hwConfigVerificationEnabled",
                             "dscpRewriteEnabled",
                             "expRewriteEnabled",
                             "dscpRewritePerBridgedInterfaceEnabled",
                             "tosPreserveIpv4OverGueEnabled",
                             "tosPreserveIpv6OverGueEnabled",
                             "txQueueShapeRateAdaptive",
                             "ecnAllowNonEct",
                             "ecnAllowNonEctWithDropPrecedence",
                             "wredAllowEct",
                             "forcedNonDisruptiveBehaviour",
                             "overrideAction",
                             "reservedControlPg"};

// One random run for the property harness. Every choice comes from rng_, so a seed gives the same
// sequence of edits again and a failure can be repeated. edit() changes an input and returns a
// text of what it did; outputs() and normalized() remove the differences that do not count before
// two results are compared.
class CliSyncSubject : public Subject {
public:
   // The profile capability is on from the beginning, so profile edits can reach the
   // configuration; readiness is left to the edits.
   explicit CliSyncSubject(unsigned seed) : rng_(seed) {
      hwStatus->numTrafficClassesIs(8);
      hwStatus->txQueueSchedulerProfileSupportedIs(true);
   }

   // One random edit of the command-line input, the global interface
   // configuration or the hardware's readiness.
   std::string edit() override {
      done_.clear();
      edit(rng_);
      return done_;
   }

private:
   using Rng = std::mt19937;

   // The distribution includes both ends, hence n - 1: pick(rng, 3) gives 0, 1 or 2. n must be at
   // least 1.
   static int pick(Rng& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
   static bool coin(Rng& rng) { return pick(rng, 2) == 1; }

   void edit(Rng& rng) {
      switch (pick(rng, 12)) {
         // Two of the twelve numbers lead here, so a flag edit is twice as likely as any other
         // kind.
         case 0:
         case 1:
            input({{flags[pick(rng, std::size(flags))], coin(rng)}});
            break;
         case 2: {
            auto const& m = indexMaps[pick(rng, indexMaps.size())];
            // JSON object keys are strings, so the index is turned into text: slot 46 of
            // dscpToTcMap with value 5 becomes {"dscpToTcMap":{"46":5}}.
            input({{m.attr, {{std::to_string(pick(rng, m.slots)), pick(rng, m.maxValue + 1)}}}});
            break;
         }
         case 3:
            // pick(rng, 3) is zero one time in three, and the entry then carries null in place of
            // true or false.
            input({{"hwMonitoredPri",
                    {{std::to_string(pick(rng, 8)), pick(rng, 3) ? json(coin(rng)) : json()}}}});
            break;
         case 4:
            input({{"e2eccConfig", pick(rng, 3) ? json{{"globalEnabled", coin(rng)}} : json()}});
            break;
         case 5: {
            // Covers each way the interval is resolved: not a number, below the minimum of 60,
            // exactly at it, and two values above it.
            double const intervals[] = {std::nan(""), 10, 60, 90, 400};
            Interface::LoadIntervalConfig const interval{coin(rng), intervals[pick(rng, 5)]};
            globalIntfConfig->loadIntervalIs(interval);
            // This edit does not pass through input(), so it has to write its own description.
            done_ = "loadInterval " + std::to_string(interval.useDefault) + " " +
                    std::to_string(interval.interval);
            break;
         }
         case 6: {
            char const* const clears[] = {"clearWatchdogDropCounters", "clearWatchdogCounters",
                                          "clearHistoryCounters"};
            input({{clears[pick(rng, 3)], pick(rng, 100)}});
            break;
         }
         case 7: {
            char const* const names[] = {"default", "bulk", "low-latency"};
            // The queue is drawn from 0 to 16, and "default" is among the names so that a queue
            // can also return to it.
            input({{"globalTxQueueToSchedulerProfile",
                    {{std::to_string(pick(rng, 17)), names[pick(rng, 3)]}}}});
            break;
         }
         case 8: {
            // Either value may come up, also the one already set. A readiness change in either
            // direction makes the sync copy all the profiles.
            bool const ready = coin(rng);
            hwStatus->hwInitializedIs(ready);
            done_ = std::string("hwInitialized ") + (ready ? "true" : "false");
            break;
         }
         case 9:
            // The minimum is drawn from 0 to 49 and the maximum from 50 to 99, so the two never
            // cross. Half of these edits carry null instead of a configuration.
            input({{"globalEcnConfig", coin(rng) ? json{{"minThreshold", pick(rng, 50)},
                                                        {"maxThreshold", 50 + pick(rng, 50)},
                                                        {"unit", pick(rng, 2)},
                                                        {"maxDropRate", 1 + pick(rng, 100)},
                                                        {"weight", pick(rng, 10)}}
                                                 : json()}});
            break;
         case 10: {
            char const* const numbers[] = {"rxPfcPrioritiesHonored",
                                           "watchdogNonDisruptivePriorities"};
            input({{numbers[pick(rng, 2)], pick(rng, 256)}});
            // One edit may write several attributes in a row; here input() runs three times before
            // the edit is over.
            input({{"cosRewriteEnabled", pick(rng, 3)}});
            input({{"ecnDelayThreshold", {{"unit", 1}, {"threshold", pick(rng, 1000)}}}});
            break;
         }
         default: {
            char const* const actions[] = {"watchdogAction", "watchdogNonDisruptiveAction"};
            char const* const durations[] = {"watchdogTimeout", "watchdogPollingInterval"};
            input({{actions[pick(rng, 2)], pick(rng, 5)}});
            // Half steps from 0 to 2.5, zero included.
            input({{durations[pick(rng, 2)], 0.5 * pick(rng, 6)}});
            input(
                {{"watchdogRecoveryCfg", {{"recoveryTime", pick(rng, 4)}, {"forced", coin(rng)}}}});
            break;
         }
      }
   }
   void input(json const& value) {
      // The edit is applied through reflection, which lets one function serve attributes of every
      // type used above.
      Kiv::entityFromJson(*cliConfig, value);
      // Appends, so an edit made of three calls is reported as three JSON objects with spaces
      // between them; edit() empties the text beforehand.
      done_ += (done_.empty() ? "" : " ") + value.dump();
   }

public:
   // What the outputs say, without the clear requests (events, not state)
   // and the status's adaptive shape-rate switch (taken at its start-up).
   Outputs outputs() const override {
      Outputs o = Subject::outputs();
      for (char const* clear :
           {"clearWatchdogDropCounters", "clearWatchdogCounters", "clearHistoryCounters"}) {
         // The requests are taken out of both outputs, as a replay on the final input cannot tell
         // how many there were or when they came.
         o.config.erase(clear);
         o.status.erase(clear);
      }
      o.status.erase("txQueueShapeRateAdaptive");
      return o;
   }
   // A priority reset to false says what an absent one says, and so does
   // an E2ECC flag that is off.
   Outputs normalized(Outputs o) const override {
      return {normalized(o.config), normalized(o.status)};
   }
   static json normalized(json j) {
      if (j.contains("hwMonitoredPri")) {
         json kept = json::object();
         // Only priorities that are true are kept: {"3":true,"5":false} becomes {"3":true}.
         for (auto const& [k, v] : j["hwMonitoredPri"].items())
            if (v.get<bool>()) kept[k] = v;
         j["hwMonitoredPri"] = kept;
      }
      // If the key is missing, value() returns null, which does not equal the object, and nothing
      // is erased. An enabled flag differs as well and stays.
      if (j.value("e2eccConfig", json()) == json{{"globalEnabled", false}}) j.erase("e2eccConfig");
      return j;
   }

private:
   Rng rng_;
   // The text of the current edit, built up by input() and returned by edit().
   std::string done_;
};

// Seeds 1 to 40 with 30 edits each make 1200 edits. Each seed gets a subject of its own, so no
// state passes from one sequence to the next.
TEST(CliSyncPropertyTest, AnySequenceOfEditsEndsAsAStartOnTheFinalInput) {
   EXPECT_TRUE(QosTest::PropertyHarness<Outputs>(
                   {.firstSeed = 1, .seeds = 40, .edits = 30, .runEvery = 1},
                   [](unsigned seed) { return std::make_unique<CliSyncSubject>(seed); })
                   .run());
}

}  // namespace
}  // namespace CliSyncTest
