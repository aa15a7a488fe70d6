// Policy and colour actions whose value means nothing for their kind (a
// DSCP of 99, a traffic class of 16, a drop precedence of 9) stay out of the
// policy-map status, as if not configured, with a line that says so; the
// same value in range is copied.
#include <algorithm>
#include <random>
#include <string>

#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "platform/Kiv/ReflectionJson.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/PolicyMap/PolicyMapClassTestSupport.h"

namespace PolicyMapTest {
namespace {

using nlohmann::json;
using Qos::ActionType;

// Where an action stands: a policy action of class "c1", one of the
// class-default action, or a yellow action of c1's plain policer.
enum class Place { classAction, classDefault, yellowAction };

class PolicyActionDomainTest : public Fixture {
protected:
   Pelko::Ptr<Qos::PolicyMapConfig> config = configIs(Qos::mapQos_, "p");

   Pelko::Ptr<Qos::PolicyMapStatus> st() { return statusOf(Qos::mapQos_, "p"); }

   Pelko::Ptr<Qos::Action> configuredIs(Place place, ActionType type) {
      switch (place) {
         case Place::classAction:
            return config->classActionIs("c1")->policyActionIs(type);
         case Place::classDefault:
            return config->classActionDefaultIs("class-default")->policyActionIs(type);
         default:
            return config->classActionIs("c1")->policerIs(plainPolicer)->yellowActionsIs(type);
      }
   }
   // The status action, null when the status does not hold it.
   Pelko::Ptr<Qos::Action const> mirrored(Place place, ActionType type) {
      auto const s = st();
      switch (place) {
         case Place::classAction: {
            auto const c = s->classAction("c1");
            return c ? c->policyAction(type) : nullptr;
         }
         case Place::classDefault: {
            auto const c = s->classActionDefault();
            return c ? c->policyAction(type) : nullptr;
         }
         default: {
            auto const c = s->classAction("c1");
            auto const p = c ? c->policer(plainPolicer) : nullptr;
            return p ? p->yellowActions(type) : nullptr;
         }
      }
   }

   json statuses() {
      json out = Kiv::entityValueJson(*status)["pmapType"];
      for (auto& [type, typeStatus] : out.items())
         for (auto& [name, pmap] : typeStatus["pmap"].items()) pmap.erase("version");
      return out;
   }
   // The type machines made anew, on the status as it stands or on an
   // empty one.
   void restart(bool fresh) {
      typeSms.clear();
      if (fresh) {
         status = Qos::Status::StatusIs("fresh");
         for (auto type : mapTypes) status->pmapTypeIs(type);
         status->policingStatusIs();
         status->qosPolicingMapIs();
      }
      build();
   }
};

struct Row {
   ActionType type;
   Pelko::U32 value;
   bool copied;
};

// The edges of every kind whose value the model leaves a plain number, and
// kinds whose value nothing bounds.
constexpr Row rows[] = {
    {ActionType::actionSetDscp_, 0, true},
    {ActionType::actionSetDscp_, 63, true},
    {ActionType::actionSetDscp_, 64, false},
    {ActionType::actionSetDscp_, 99, false},
    {ActionType::actionSetTc_, 7, true},
    {ActionType::actionSetTc_, 15, true},
    {ActionType::actionSetTc_, 16, false},
    {ActionType::actionSetTc_, 99, false},
    {ActionType::actionSetCos_, 7, true},
    {ActionType::actionSetCos_, 8, false},
    {ActionType::actionSetExp_, 7, true},
    {ActionType::actionSetExp_, 8, false},
    {ActionType::actionSetDropPrecedence_, 0, true},
    {ActionType::actionSetDropPrecedence_, 2, true},
    {ActionType::actionSetDropPrecedence_, 3, false},
    {ActionType::actionSetDropPrecedence_, 9, false},
    {ActionType::actionSetDropPrecedence_, 0xFFFFFFFF, false},
    {ActionType::actionDrop_, 99, true},
    {ActionType::actionNone_, 1000, true},
};

constexpr Place places[] = {Place::classAction, Place::classDefault, Place::yellowAction};

std::string where(Place place, Row const& row) {
   return fmt::format("place {} type {} value {}", static_cast<int>(place), row.type, row.value);
}

TEST_F(PolicyActionDomainTest, AValueOutOfItsKindsDomainIsLeftOutAtRunTimeAndAtStartUp) {
   build();
   for (auto place : places)
      for (auto const& row : rows) {
         configuredIs(place, row.type)->valueIs(row.value);
         auto const action = mirrored(place, row.type);
         EXPECT_EQ(action != nullptr, row.copied) << where(place, row);
         if (action) {
            EXPECT_EQ(action->value(), row.value) << where(place, row);
         }
         config->classActionDel("c1");
         config->classActionDefaultDel();
      }

   // The same, with the machines started on it.
   for (auto const& row : rows) {
      for (auto place : places) configuredIs(place, row.type)->valueIs(row.value);
      restart(true);
      for (auto place : places)
         EXPECT_EQ(mirrored(place, row.type) != nullptr, row.copied)
             << "start-up " << where(place, row);
      config->classActionDel("c1");
      config->classActionDefaultDel();
   }
}

// The status follows the value as it goes out of its domain and back in,
// with its rate; the drop-precedence status is asked to look again each
// time the status gains or loses the action.
TEST_F(PolicyActionDomainTest, AValueGoingOutOfItsDomainAndBackTakesTheActionOutAndBackIn) {
   build();
   auto const dp = ActionType::actionSetDropPrecedence_;
   auto action = configuredIs(Place::classAction, dp);
   action->valueIs(9);
   action->rateIs()->valIs(500);
   EXPECT_EQ(mirrored(Place::classAction, dp), nullptr) << "skipped from the start";

   host.calls.clear();
   action->valueIs(1);
   auto copied = mirrored(Place::classAction, dp);
   ASSERT_NE(copied, nullptr) << "a valid value replaces the skipped one";
   EXPECT_EQ(copied->value(), 1u);
   ASSERT_NE(copied->rate(), nullptr);
   EXPECT_EQ(copied->rate()->val(), 500u);
   EXPECT_EQ(host.calls, std::vector<std::string>{
                             fmt::format("updateServicePolicyDP1Status {} p", Qos::mapQos_)});

   host.calls.clear();
   action->valueIs(3);
   EXPECT_EQ(mirrored(Place::classAction, dp), nullptr) << "the status loses it";
   EXPECT_EQ(host.calls, std::vector<std::string>{
                             fmt::format("updateServicePolicyDP1Status {} p", Qos::mapQos_)});
   EXPECT_NE(st()->classAction("c1"), nullptr) << "the class stays";

   host.calls.clear();
   action->rateIs()->valIs(600);
   EXPECT_EQ(mirrored(Place::classAction, dp), nullptr) << "a rate edit brings nothing back";
   EXPECT_TRUE(host.calls.empty());

   auto yellow = configuredIs(Place::yellowAction, ActionType::actionSetDscp_);
   yellow->valueIs(46);
   ASSERT_NE(mirrored(Place::yellowAction, ActionType::actionSetDscp_), nullptr);
   yellow->valueIs(64);
   EXPECT_EQ(mirrored(Place::yellowAction, ActionType::actionSetDscp_), nullptr);
   yellow->valueIs(10);
   ASSERT_NE(mirrored(Place::yellowAction, ActionType::actionSetDscp_), nullptr);
   EXPECT_EQ(mirrored(Place::yellowAction, ActionType::actionSetDscp_)->value(), 10u);
}

TEST_F(PolicyActionDomainTest, ASkippedValueIsTracedInTheHandlersForm) {
   build();
   Trace::CaptureSink capture("QosSm/0");
   configuredIs(Place::classAction, ActionType::actionSetTc_)->valueIs(99);
   configuredIs(Place::classDefault, ActionType::actionSetDscp_)->valueIs(70);
   configuredIs(Place::yellowAction, ActionType::actionSetDropPrecedence_)->valueIs(9);
   configuredIs(Place::classAction, ActionType::actionSetCos_)->valueIs(7);
   auto const lines = capture.texts("QosSm");
   auto const has = [&](std::string const& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
   };
   EXPECT_TRUE(
       has("PolicyMapConfigSm( p, mapQos_ )::handlePolicyActionValue( c1, actionSetTc_, false ): "
           "value 99 is no traffic class (0 to 15); not copied"))
       << fmt::format("{}", fmt::join(lines, "\n"));
   EXPECT_TRUE(
       has("PolicyMapConfigSm( p, mapQos_ )::handlePolicyActionValue( class-default, "
           "actionSetDscp_, true ): value 70 is no DSCP (0 to 63); not copied"));
   EXPECT_TRUE(
       has("PolicyMapConfigSm( p, mapQos_ )::handlePolicerActionVal( c1, "
           "actionSetDropPrecedence_, yellow_, false, defaultPolicer_ ): value 9 is no "
           "drop precedence (0 to 2); not copied"));
   for (auto const& line : lines)
      EXPECT_EQ(line.find("value 7 "), std::string::npos) << "a valid value is not reported";
}

// Random edits with values on both sides of each domain end where a fresh
// start on the same configuration and a restart on the status as left end.
TEST_F(PolicyActionDomainTest, EditsAcrossTheDomainEdgesEndWhereAFreshStartBegins) {
   constexpr ActionType types[] = {ActionType::actionSetDscp_, ActionType::actionSetTc_,
                                   ActionType::actionSetCos_, ActionType::actionSetDropPrecedence_};
   constexpr Pelko::U32 values[] = {0, 2, 3, 7, 8, 15, 16, 63, 64, 99};
   int skippedSeen = 0;
   for (unsigned seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(seed);
      std::mt19937 rng(seed);
      auto const pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
      config->classActionDelAll();
      config->classActionDefaultDel();
      restart(true);
      for (int step = 0; step < 60; ++step) {
         auto const place = places[pick(3)];
         auto const type = types[pick(4)];
         switch (pick(4)) {
            case 0:
               if (place == Place::classDefault)
                  config->classActionDefaultIs("class-default")->policyActionDel(type);
               else
                  config->classActionIs("c1")->policyActionDel(type);
               break;
            case 1:
               configuredIs(place, type)->rateIs()->valIs(static_cast<Pelko::U32>(pick(3)));
               break;
            default:
               configuredIs(place, type)->valueIs(values[pick(10)]);
         }
         skippedSeen +=
             config->classAction("c1") && config->classAction("c1")->policyActionSize() >
                                              st()->classAction("c1")->policyActionSize();
      }
      json const edited = statuses();
      restart(false);
      EXPECT_EQ(edited, statuses()) << "a restart on the status as left";
      restart(true);
      EXPECT_EQ(edited, statuses()) << "a fresh start";
   }
   EXPECT_GT(skippedSeen, 20) << "the edits reach values out of their domain";
}

}  // namespace
}  // namespace PolicyMapTest
