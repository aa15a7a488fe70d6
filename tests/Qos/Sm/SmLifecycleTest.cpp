// The lifecycle base over a fake machine with two inputs. Whichever way the
// machine goes, nothing reaches it afterwards and its inputs are left in
// declaration order; only a tear-down that throws is reported, once, naming
// the machine's own unit. While it lives, switching walks every row, a
// zombie skips the hooks of the rows that say so, and a re-pointed input is
// followed exactly while the others are.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Pelko/Assert.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "tests/support/PublicationLog.h"

namespace {

using Qos::Agent::Delivery;
using Qos::Agent::InputRow;
using Qos::Agent::InputRows;
using Qos::Agent::SmInput;
using Log = std::vector<std::string>;
using Lag = Interface::EthLagIntfStatus;
using Feature = PtpTimeSync::TimestampFeatureConfig;

// What the machine does besides following: notes everything in `log`.
struct Script {
   Log& log;
   std::function<void()> duringMemberChange;
   bool startUpThrows = false;
   bool tearDownThrows = false;
};

// Inputs: a LAG status (its hooks skipped by a zombie) and a feature
// configuration (delivered whatever the mark).
class TwoInputSm : public Qos::Agent::SmLifecycle<TwoInputSm> {
public:
   static Pelko::Ptr<TwoInputSm> TwoInputSmIs(Pelko::Ptr<Lag const> lag,
                                              Pelko::Ptr<Feature const> feature, Script& script) {
      return switchedOn(std::move(lag), std::move(feature), script);
   }
   TwoInputSm(Pelko::Ptr<Lag const> lag, Pelko::Ptr<Feature const> feature, Script& script)
       : lag_(std::move(lag)), feature_(std::move(feature)), script_(script) {
      startUp([&] {
         note("start-up");
         if (script_.startUpThrows) throw std::runtime_error("start-up failed");
      });
   }
   ~TwoInputSm() override {
      tearDown([&] {
         note("tear-down");
         if (script_.tearDownThrows) throw std::runtime_error("tear-down failed");
      });
   }

   bool featureIs(Pelko::Ptr<Feature const> feature) {
      return inputIs(feature_, std::move(feature));
   }

   struct LagHooks {
      TwoInputSm& sm;
      void onMember(Plexa::IntfId const& intf) {
         sm.note("lag member " + intf.stringValue());
         if (sm.script_.duringMemberChange) sm.script_.duringMemberChange();
      }
      void onSpeed() { sm.note("lag speed"); }
   };
   struct FeatureHooks {
      TwoInputSm& sm;
      void onFeatureEnabled() { sm.note("feature enabled"); }
   };

private:
   void note(std::string text) { script_.log.push_back(std::move(text)); }

   SmInput<Lag const> lag_;
   SmInput<Feature const> feature_;
   Script& script_;

public:
   using Rows = InputRows<InputRow<&TwoInputSm::lag_, LagHooks>,
                          InputRow<&TwoInputSm::feature_, FeatureHooks, Delivery::always>>;
};

// The machine's second input, held by the machine alone: it notes on its
// way out whether the first input was left already (the log alone follows
// the LAG then, and the test alone holds it).
class LastInput : public Feature {
public:
   LastInput(Log& log, Lag const& first) : Feature("feature"), log_(log), first_(first) {}
   ~LastInput() override {
      log_.push_back(fmt::format("feature released; lag: {} subscriber(s), {} reference(s)",
                                 first_.publisher().subscribers(), first_.references()));
   }

private:
   Log& log_;
   Lag const& first_;
};

struct Ending {
   char const* name;
   bool startUpThrows;
   bool dropsItselfWhileDelivering;
   bool tearDownThrows;
   Log expected;
};

// The machine left the LAG before it let the feature go: the publication
// log alone follows it, and only the test holds it (and the LAG itself while
// it publishes).
std::string const released = "feature released; lag: 1 subscriber(s), 1 reference(s)";
std::string const releasedWhilePublishing =
    "feature released; lag: 1 subscriber(s), 2 reference(s)";

std::vector<Ending> const endings{
    {"destroyed while switched on",
     false,
     false,
     false,
     {"start-up", "lag member Ethernet1", "feature enabled", "tear-down", released}},
    {"destroyed during its own delivery",
     false,
     true,
     false,
     {"start-up", "lag member Ethernet1", "feature enabled", "lag member Ethernet2", "tear-down",
      releasedWhilePublishing}},
    {"constructor throwing once it follows its inputs", true, false, false, {"start-up", released}},
    {"tear-down throwing", false, false, true, {}},
};

class SmLifecycleTest : public testing::Test {
protected:
   // Makes the machine, edits both inputs, lets the machine go the way
   // `e` says, then edits the first input again; returns what was noted. A
   // publication log follows the LAG after the machine throughout.
   static Log endAs(Ending const& e) {
      Log log;
      auto const lag = Lag::EthLagIntfStatusIs(Plexa::IntfId("Port-Channel1"), "lag");
      Script script{log, {}, e.startUpThrows, e.tearDownThrows};
      auto* const last = new LastInput(log, *lag);
      Pelko::Ptr<Feature const> feature(last);
      QosTest::PublicationLog after(*lag);
      if (e.startUpThrows) {
         EXPECT_THROW(TwoInputSm::TwoInputSmIs(lag, std::move(feature), script),
                      std::runtime_error);
      } else {
         auto sm = TwoInputSm::TwoInputSmIs(lag, std::move(feature), script);
         lag->memberIs(Plexa::IntfId("Ethernet1"));
         last->featureEnabledIs(true);
         if (e.dropsItselfWhileDelivering) {
            script.duringMemberChange = [&] { sm.reset(); };
            lag->memberIs(Plexa::IntfId("Ethernet2"));
            EXPECT_EQ(after.count(Lag::Attr::member), 2u) << "the delivery goes on past it";
         }
         sm.reset();
      }
      lag->memberIs(Plexa::IntfId("Ethernet3"));
      lag->speedIs(Interface::EthSpeed::speed100Gbps);
      EXPECT_EQ(lag->publisher().subscribers(), 1u);
      return log;
   }

   Pelko::Ptr<Lag> lag = Lag::EthLagIntfStatusIs(Plexa::IntfId("Port-Channel1"), "lag");
};

// One report per line, as the default handler prints them.
void reportFatalAssertions() {
   Pelko::fatalAssertHandlerIs([](Pelko::AssertionFailure const& f) {
      std::fprintf(stderr, "report: %s:%d: %s\n", f.unit.c_str(), f.line, f.expression.c_str());
   });
}

// Exactly one report, naming the test's own unit (the fake machine's).
testing::Matcher<std::string const&> oneReportNaming(std::string const& unit) {
   return testing::Truly([unit](std::string const& err) {
      std::size_t reports = 0;
      for (auto at = err.find("report: "); at != std::string::npos;
           at = err.find("report: ", at + 1))
         ++reports;
      return reports == 1 && err.find("report: " + unit + ":") != std::string::npos &&
             err.find("tear-down failed") != std::string::npos;
   });
}

TEST_F(SmLifecycleTest, NothingReachesAGoneMachineAndItsInputsAreLeftInOrder) {
   for (auto const& e : endings) {
      SCOPED_TRACE(e.name);
      if (e.tearDownThrows) {
         EXPECT_DEATH(
             {
                reportFatalAssertions();
                endAs(e);
             },
             oneReportNaming("SmLifecycleTest.cpp"));
         continue;
      }
      EXPECT_EQ(endAs(e), e.expected);
   }
}

TEST_F(SmLifecycleTest, SwitchingWalksEveryRowAndTheZombieMarkSkipsWhatItsRowSays) {
   Log log;
   Script script{log, {}};
   auto const feature = Feature::TimestampFeatureConfigIs("feature");
   auto const sm = TwoInputSm::TwoInputSmIs(lag, feature, script);
   struct Step {
      char const* name;
      bool on;
      bool zombie;
      Log expected;
   } const steps[] = {
       {"on", true, false, {"lag speed", "feature enabled"}},
       {"zombie", true, true, {"feature enabled"}},
       {"off", false, false, {}},
       {"off and a zombie", false, true, {}},
       {"on again", true, false, {"lag speed", "feature enabled"}},
   };
   for (auto const& s : steps) {
      sm->hasNotificationActiveIs(s.on);
      sm->kivDoZombieReactors(s.zombie);
      EXPECT_EQ(lag->publisher().subscribers(), s.on ? 1u : 0u) << s.name;
      EXPECT_EQ(feature->publisher().subscribers(), s.on ? 1u : 0u) << s.name;
      log.clear();
      lag->speedIs(Interface::EthSpeed::speed10Gbps);
      feature->featureEnabledIs(true);
      EXPECT_EQ(log, s.expected) << s.name;
   }
   EXPECT_FALSE(sm->zombie()) << "switching leaves the mark as it found it";

   auto const other = Feature::TimestampFeatureConfigIs("other");
   EXPECT_TRUE(sm->featureIs(other));
   EXPECT_FALSE(sm->featureIs(other)) << "already followed";
   EXPECT_EQ(feature->publisher().subscribers(), 0u);
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(other->publisher().subscribers(), 0u) << "left with the others";
   EXPECT_TRUE(sm->featureIs(feature));
   EXPECT_EQ(feature->publisher().subscribers(), 0u) << "not followed while switched off";
   sm->hasNotificationActiveIs(true);
   log.clear();
   other->featureEnabledIs(true);
   feature->featureEnabledIs(false);
   EXPECT_EQ(log, (Log{"feature enabled"}));
}

}  // namespace
