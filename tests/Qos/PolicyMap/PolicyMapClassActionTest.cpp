// What a policy-map status mirrors of its classes: class actions with
// their policy actions, the plain policer with its colour actions, the
// class-default action and the class priorities; at start-up and on every
// later edit, without a commit of their own.
#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Qos/PolicyMap/PolicyMapClasses.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"
#include "platform/Trace/Trace.h"
#include "tests/Qos/PolicyMap/PolicyMapClassTestSupport.h"

namespace PolicyMapTest {
namespace {

using nlohmann::json;
using Qos::ActionType;

// The configured policy-map "p" exists before a test body runs, and nothing mirrors it until
// build() makes the machines. What a test writes before build() is therefore taken up at start-up,
// and what it writes afterwards arrives as an edit.
class PolicyMapClassActionTest : public Fixture {
protected:
   Pelko::Ptr<Qos::PolicyMapConfig> config = configIs(Qos::mapQos_, "p");

   // Looked up at each call instead of being kept, because a test may delete the status and have
   // it built again, as the toggle test does.
   Pelko::Ptr<Qos::PolicyMapStatus> st() { return statusOf(Qos::mapQos_, "p"); }
   // An absent class gives a null value, so two absent classes compare equal. Tests that rely on
   // the comparison need some other proof that the class is there.
   json statusClass(std::string const& name) {
      auto c = st()->classAction(name);
      return c ? Kiv::entityValueJson(*c) : json();
   }
   json configClass(std::string const& name) {
      auto c = config->classAction(name);
      return c ? Kiv::entityValueJson(*c) : json();
   }
   // A class with every kind of policy action and a plain policer with a
   // colour action of each colour.
   void fullClass(std::string const& name) {
      // Each setter is an edit of its own. Called after build(), this function shows the machine
      // an empty class that fills up step by step; called before, it leaves a complete class for
      // start-up to read.
      auto c = config->classActionIs(name);
      c->countIs(true);
      policyActionIs(*c, {ActionType::actionSetCos_, 3, {}});
      // The only policy action here that has a rate, so that actions with and without one are both
      // covered. The edits further down rely on this: they remove this rate and give one to
      // actionSetCos_.
      policyActionIs(*c, {ActionType::actionSetDscp_, 46, RateSpec{Qos::RateUnit::kbps_, 100}});
      policyActionIs(*c, {ActionType::actionSetTc_, 5, {}});
      policyActionIs(*c, {ActionType::actionSetExp_, 2, {}});
      policyActionIs(*c, {ActionType::actionDrop_, 1, {}});
      policyActionIs(*c, {ActionType::actionSetDropPrecedence_, 1, {}});
      auto p = c->policerIs(plainPolicer);
      p->policerNameIs("police-" + name);
      policerFill(*p, 1000, 64, 2000, 128);
      // The colour index 0, 1 or 2 selects the green, yellow or red actions; the edits in the
      // first test reach the same three through greenActions, yellowActions and redActions.
      actionFill(*colourActionIs(*p, 0, ActionType::actionSetDscp_),
                 {ActionType::actionSetDscp_, 10, {}});
      actionFill(*colourActionIs(*p, 1, ActionType::actionSetDropPrecedence_),
                 {ActionType::actionSetDropPrecedence_, 1, RateSpec{Qos::RateUnit::pps_, 7}});
      actionFill(*colourActionIs(*p, 2, ActionType::actionDrop_), {ActionType::actionDrop_, 1, {}});
   }
};

TEST_F(PolicyMapClassActionTest, AClassIsMirroredWholeAtStartUpAndAsItIsEdited) {
   fullClass("c1");
   build();
   // Guards the comparison that follows, which would also hold between two missing classes. The 6
   // is the number of policy actions fullClass() adds, each of a different type.
   ASSERT_EQ(configClass("c1")["policyAction"].size(), 6u);
   EXPECT_EQ(statusClass("c1"), configClass("c1")) << "start-up";

   // The same content as c1, but now built up under a running machine, so each part has to arrive
   // through its own notification.
   fullClass("c2");
   EXPECT_EQ(statusClass("c2"), configClass("c2")) << "added at run time";

   auto c = config->classAction("c2");
   c->countIs(false);
   c->policyActionDel(ActionType::actionSetTc_);
   // One rate disappears and, on the next line, another appears on an action that had none; the
   // value and the rate of an action can change independently.
   c->policyAction(ActionType::actionSetDscp_)->rateDel();
   c->policyAction(ActionType::actionSetCos_)->rateIs()->valIs(9);
   auto p = c->policer(plainPolicer);
   // From here the edits go into the nested policer: a plain value, a unit and a flag first, then
   // one edit per colour.
   p->cirIs(1);
   p->beUnitIs(Qos::BurstUnit::bytes_);
   p->couplingFlagIs(false);
   // Each colour takes a different kind of change: green loses its action, yellow changes the unit
   // inside its existing rate, red changes a value. The yellow edit needs the rate that
   // fullClass() gave that action.
   p->greenActionsDel(ActionType::actionSetDscp_);
   p->yellowActions(ActionType::actionSetDropPrecedence_)->rate()->rateUnitIs(Qos::RateUnit::gbps_);
   p->redActions(ActionType::actionDrop_)->valueIs(0);
   EXPECT_EQ(statusClass("c2"), configClass("c2")) << "edited";

   c->policerDel(plainPolicer);
   EXPECT_EQ(statusClass("c2"), configClass("c2")) << "policer gone";

   // Deleting one class must leave its neighbour alone, hence the second look at c1 at the end.
   config->classActionDel("c2");
   EXPECT_TRUE(statusClass("c2").is_null());
   EXPECT_EQ(statusClass("c1"), configClass("c1"));
}

TEST_F(PolicyMapClassActionTest, AClassReplacedUnderItsNameIsMirroredFromTheNewObject) {
   fullClass("c1");
   build();
   // The name is free only for a moment: the new object holds a single actionSetTc_ with value 4.
   // Anything kept from the six actions and the policer of the old one would make the two values
   // differ.
   config->classActionDel("c1");
   auto c = config->classActionIs("c1");
   policyActionIs(*c, {ActionType::actionSetTc_, 4, {}});
   EXPECT_EQ(statusClass("c1"), configClass("c1"));
   // The old object's followers are gone: editing it reaches nothing.
   EXPECT_EQ(sm(Qos::mapQos_, "p")->classes().classActionFollower("c1")->followerCount(), 2u);
}

// Every change of a drop-precedence action has the service policies
// re-evaluate their drop-precedence status, back to 0 included.
TEST_F(PolicyMapClassActionTest, DropPrecedenceChangesAreReEvaluated) {
   build();
   auto c = config->classActionIs("c1");
   auto const dp = ActionType::actionSetDropPrecedence_;
   // Reads the value from the status, not from the configuration, so it shows what was mirrored.
   auto const value = [&] { return st()->classAction("c1")->policyAction(dp)->value(); };
   struct Step {
      char const* what;
      std::function<void()> edit;
      bool reEvaluated;
   };
   // The steps build on each other and must run in this order. "0 again" is quiet only because "1
   // to 0" went before it, and "class gone" counts as a change only because "added again" put the
   // action back into c1. In the same way, renaming the class-default to "other" drops the action
   // that the step before had put there.
   Step const steps[] = {
       {"added with 1", [&] { c->policyActionIs(dp)->valueIs(1); }, true},
       {"1 to 0", [&] { c->policyAction(dp)->valueIs(0); }, true},
       {"0 again", [&] { c->policyAction(dp)->valueIs(0); }, false},
       {"another action", [&] { c->policyActionIs(ActionType::actionSetCos_)->valueIs(2); }, false},
       {"0 to 1", [&] { c->policyAction(dp)->valueIs(1); }, true},
       {"removed", [&] { c->policyActionDel(dp); }, true},
       {"back, in the class-default",
        [&] { config->classActionDefaultIs("class-default")->policyActionIs(dp)->valueIs(0); },
        true},
       {"class-default renamed without it", [&] { config->classActionDefaultIs("other"); }, true},
       {"class-default renamed with it",
        [&] { config->classActionDefaultIs("class-default")->policyActionIs(dp)->valueIs(0); },
        true},
       {"class-default gone", [&] { config->classActionDefaultDel(); }, true},
       {"added again", [&] { c->policyActionIs(dp)->valueIs(1); }, true},
       {"class gone", [&] { config->classActionDel("c1"); }, true},
   };
   for (auto const& step : steps) {
      // Forgets the calls of earlier steps, so that what is found below was caused by this edit.
      host.calls.clear();
      step.edit();
      // Asks whether the call was made at all, not how often: a step such as "added with 1"
      // consists of two edits, the adding and the value, and may cause more than one call.
      bool const asked =
          std::count(host.calls.begin(), host.calls.end(),
                     fmt::format("updateServicePolicyDP1Status {} p", Qos::mapQos_)) != 0;
      EXPECT_EQ(asked, step.reEvaluated) << step.what;
      // A value of 0 has to be stored in the status action and not be taken for a missing action.
      // The string_view makes this a comparison of text; two plain char pointers would be compared
      // by address.
      if (std::string_view(step.what) == "1 to 0") {
         EXPECT_EQ(value(), 0u);
      }
   }
}

// The colour-aware and coupling flags of a plain policer are mirrored only
// while the toggle is on; the policer's other values in any case.
TEST_F(PolicyMapClassActionTest, PlainPolicerFlagsFollowTheirToggle) {
   for (bool on : {true, false}) {
      SCOPED_TRACE(on);
      // Both rounds use the same names, so the first must leave nothing behind. The machines go
      // first, so that the deletions of status and classes below are not taken as edits by a
      // running machine.
      typeSms.clear();
      status->pmapType(Qos::mapQos_)->pmapDel("p");
      config->classActionDelAll();
      Toggle::reset();
      // Has to be in place before build(), because the start-up values are checked too. Without
      // the override the toggle is on after reset(), which is what the first round relies on.
      if (!on) Toggle::overrideIs("ColorAwareAndCouplingPolicer", false);
      fullClass("c1");
      build();
      auto const c = config->classAction("c1")->policer(plainPolicer);
      auto const s = st()->classAction("c1")->policer(plainPolicer);
      // The configured policer has both flags set at this point, so a false in the status during
      // the second round means that the flag was held back.
      EXPECT_EQ(s->colorAware(), on) << "start-up";
      EXPECT_EQ(s->couplingFlag(), on) << "start-up";
      // With the toggle on, colorAware goes to false and back to true, while couplingFlag stays
      // false. With it off, both are false throughout. That is why couplingFlag is expected false
      // in both rounds and colorAware equals the toggle.
      c->colorAwareIs(false);
      c->couplingFlagIs(false);
      c->colorAwareIs(true);
      // The plain value shows that the policer is still followed when its flags are not.
      c->cirIs(77);
      EXPECT_EQ(s->colorAware(), on);
      EXPECT_FALSE(s->couplingFlag());
      EXPECT_EQ(s->cir(), 77u);
      EXPECT_EQ(s->policerName(), InterfacePolicing::PolicerName("police-c1"));
   }
   // The last round ends with the override set, so it is taken off here to keep it from outlasting
   // the test.
   Toggle::overrideDel("ColorAwareAndCouplingPolicer");
}

// A status policer of a shared type that the configured class lacks goes
// at start-up, also where no shared policer is followed.
TEST_F(PolicyMapClassActionTest, StartUpPrunesSharedPolicersOfEveryMapType) {
   struct Case {
      char const* what;
      Qos::MapType type;
      bool toggle;
   };
   // Only the QoS case overrides the toggle; the other two run with it as reset() leaves it.
   Case const cases[] = {{"control plane", Qos::mapControlPlane_, true},
                         {"PDP", Qos::mapPdp_, true},
                         {"QoS with shared policers off", Qos::mapQos_, false}};
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      typeSms.clear();
      Toggle::reset();
      if (!c.toggle) Toggle::overrideIs("QosPMapJvdPriorityGroupPolicer", false);
      auto pmap = configIs(c.type, "x");
      // The configuration holds one plain policer in c1 and none in the class-default. These are
      // the counts of 1 and 0 expected at the end, whatever the status held before.
      pmap->classActionIs("c1")->policerIs(plainPolicer)->cirIs(5);
      pmap->classActionDefaultIs("class-default")->countIs(true);
      // The status is filled by hand before any machine exists, as if left by an earlier run: two
      // shared policers in c1 and the same two in the class-default.
      auto left = status->pmapType(c.type)->pmapIs("x");
      for (auto type : {InterfacePolicing::PolicerType::profilePolicer_,
                        InterfacePolicing::PolicerType::priorityGroupInstancePolicer_}) {
         left->classActionIs("c1")->policerIs(type)->cirIs(9);
         left->classActionDefaultIs("class-default")->policerIs(type)->cirIs(9);
      }
      build();
      auto const s = statusOf(c.type, "x");
      EXPECT_EQ(s->classAction("c1")->policerSize(), 1u);
      EXPECT_TRUE(s->classAction("c1")->policer(plainPolicer));
      EXPECT_EQ(s->classActionDefault()->policerSize(), 0u);
      // Removes this case's policy-map, so that the next build() does not meet it again.
      configDel(c.type, "x");
   }
   Toggle::overrideDel("QosPMapJvdPriorityGroupPolicer");
}

// The policy-map status as it stood when one "QosSm" line was written.
class StatusAtLine : public Trace::Sink {
public:
   // The members are initialised in the order of their declaration. The levels are saved before
   // the body raises one, and the sink is installed last, when the line and the snapshot function
   // it needs are ready.
   StatusAtLine(std::string line, std::function<json()> snapshot)
       : line_(std::move(line)),
         snapshot_(std::move(snapshot)),
         saved_(Trace::levelSnapshot()),
         previous_(Trace::sinkIs(this)) {
      // The handler entries are written at a detailed level, so the facility is opened up to 8 for
      // as long as this object lives.
      Trace::facility("QosSm").maxLevelIs(8);
   }
   // Puts back the earlier sink and the saved levels. Two of these objects alive together would
   // have to end in reverse order, since each restores what it found.
   ~StatusAtLine() override {
      Trace::sinkIs(previous_);
      Trace::levelsRestore(saved_);
   }
   // Runs inside the trace call itself, so the snapshot shows the status at exactly that point of
   // the handler. The whole text must match, and only the first match counts; later repeats do not
   // overwrite it.
   void line(Trace::Facility const& f, int, std::string_view text) override {
      if (!at && f.name() == "QosSm" && text == line_) at = snapshot_();
   }
   // Stays empty until the line is written, which lets a test tell a missing line from one written
   // at the wrong time.
   std::optional<json> at;

private:
   std::string line_;
   std::function<json()> snapshot_;
   Trace::LevelSnapshot saved_;
   Trace::Sink* previous_;
};

// Each change of a class writes the entry of the handler that takes it,
// in the handler's form, and before the status takes the change.
TEST_F(PolicyMapClassActionTest, EachChangeWritesItsHandlersEntryFirst) {
   build();
   auto c = config->classActionIs("c1");
   // Filled by some steps and used by later ones through reference captures, so a step cannot run
   // without those before it.
   Pelko::Ptr<Qos::Action> cos;
   Pelko::Ptr<Qos::PolicerTypeConfig> p;
   Pelko::Ptr<Qos::Action> red;
   struct Step {
      std::function<void()> edit;
      std::string line;
      bool beforeTheStatus = true;
   };
   // The boolean in the expected text tells the two kinds of class apart: it is false for c1 and
   // true for the class-default, as the two handleCountAction entries show.
   Step const steps[] = {
       {[&] { c->countIs(true); }, "handleCountAction( c1, false )"},
       {[&] { cos = c->policyActionIs(ActionType::actionSetCos_); },
        "handlePolicyAction( c1, actionSetCos_, false )"},
       {[&] { cos->valueIs(3); }, "handlePolicyActionValue( c1, actionSetCos_, false )"},
       {[&] { cos->rateIs(); }, "handlePolicyActionRate( c1, actionSetCos_, false )"},
       {[&] { p = c->policerIs(plainPolicer); }, "handlePolicer( c1, false, defaultPolicer_ )"},
       {[&] { p->cirIs(5); }, "handlePolicerCir( c1, false, defaultPolicer_ )"},
       {[&] { p->couplingFlagIs(true); }, "handleCouplingFlag( c1, false, defaultPolicer_ )"},
       {[&] { red = p->redActionsIs(ActionType::actionDrop_); },
        "handlePolicerAction( c1, actionDrop_, red_, false, defaultPolicer_ )"},
       {[&] { red->valueIs(1); },
        "handlePolicerActionVal( c1, actionDrop_, red_, false, defaultPolicer_ )"},
       {[&] { config->classActionDefaultIs("class-default"); }, "handleClassActionDefault"},
       {[&] { config->classActionDefault()->countIs(true); },
        "handleCountAction( class-default, true )"},
       {[&] { config->classPrioIs(4); }, "handleClassPrio ( 4 )"},
       {[&] { config->classPrio(4)->cmapNameIs("c1"); }, "handleClassPrioCmapName ( 4 )"},
       // The reactor's removal runs it once the entry is gone.
       {[&] { config->classPrioDel(4); }, "handleClassPrioDeletion ( 4 )", false},
       {[&] { config->classActionDel("c1"); }, "handleClassActionDeletion ( c1 )"},
       {[&] { config->classActionIs("c1"); }, "handleClassAction ( c1 )"},
   };
   auto const snapshot = [&] { return Kiv::entityValueJson(*st()); };
   for (auto const& step : steps) {
      json const before = snapshot();
      // A new sink for each step, so a line written by an earlier step cannot satisfy this one. It
      // must be in place before the edit, as the line is written while the edit runs.
      StatusAtLine trace("PolicyMapConfigSm( p, mapQos_ )::" + step.line, snapshot);
      step.edit();
      ASSERT_TRUE(trace.at) << step.line;
      // If the handler had written to the status before tracing, the snapshot would already
      // contain the change and differ from the one taken before the edit.
      if (step.beforeTheStatus) {
         EXPECT_EQ(*trace.at, before) << step.line;
      }
   }
}

TEST_F(PolicyMapClassActionTest, PolicersOfOtherTypesAreNotMirroredFromTheConfiguration) {
   build();
   auto c = config->classActionIs("c1");
   // A policer of a type other than the plain one, with values and a colour action of its own. The
   // class still appears in the status, as the check below reads it there; only the policer is
   // left out.
   auto shared = c->policerIs(InterfacePolicing::PolicerType{1});
   shared->cirIs(5);
   shared->greenActionsIs(ActionType::actionDrop_)->valueIs(1);
   // Its values come from the shared policer it names, and it names none.
   EXPECT_EQ(st()->classAction("c1")->policerSize(), 0u);
}

TEST_F(PolicyMapClassActionTest, ClassDefaultFollowsItsConfiguredAction) {
   auto d = config->classActionDefaultIs("class-default");
   policyActionIs(*d, {ActionType::actionSetCos_, 1, {}});
   build();
   // This local name hides the json alias of the file, so the type has to be spelled out inside
   // the lambda.
   auto json = [&](Pelko::Ptr<Qos::ClassAction const> a) {
      return a ? Kiv::entityValueJson(*a) : nlohmann::json();
   };
   EXPECT_EQ(json(st()->classActionDefault()), json(config->classActionDefault()));
   // Added after build(), so the class-default must follow nested policer and colour edits just as
   // a named class does.
   policerFill(*d->policerIs(plainPolicer), 10, 20, 30, 40);
   colourActionIs(*d->policer(plainPolicer), 2, ActionType::actionDrop_)->valueIs(1);
   EXPECT_EQ(json(st()->classActionDefault()), json(config->classActionDefault()));

   // Another name replaces the status action and fills it again.
   auto renamed = config->classActionDefaultIs("other");
   // The old action held actionSetCos_ and a policer, the new one holds just actionSetTc_.
   // Equality below therefore also shows that nothing was carried over under the new name.
   policyActionIs(*renamed, {ActionType::actionSetTc_, 2, {}});
   EXPECT_EQ(st()->classActionDefault()->actionName(), "other");
   EXPECT_EQ(json(st()->classActionDefault()), json(config->classActionDefault()));

   config->classActionDefaultDel();
   EXPECT_FALSE(st()->classActionDefault());
}

TEST_F(PolicyMapClassActionTest, StartUpRemovesWhatTheConfigurationNoLongerHolds) {
   fullClass("c1");
   // Writes the status before build(), so start-up finds leftovers that it has to reconcile with
   // the configured c1 instead of an empty status.
   auto s = status->pmapType(Qos::mapQos_)->pmapIs("p");
   auto stale = s->classActionIs("c1");
   // Two kinds of difference inside a class that stays: this action exists in the configuration
   // with the value 2 and must be overwritten, while the red actionSetCos_ on the next line is not
   // configured and must go.
   stale->policyActionIs(ActionType::actionSetExp_)->valueIs(9);
   stale->policerIs(plainPolicer)->redActionsIs(ActionType::actionSetCos_)->rateIs();
   s->classActionIs("gone")->countIs(true);
   s->classActionDefaultIs("class-default");
   // The priority, the enabled flag and the counters all name a class that is not configured, and
   // each is kept in a collection of its own that start-up has to clear separately.
   s->classPrioIs(4)->cmapNameIs("gone");
   s->cmapEnabledIs("gone", true);
   s->cmapCountersIs({"gone", Qos::Direction::directionInput_});
   build();
   EXPECT_EQ(statusClass("c1"), configClass("c1"));
   EXPECT_TRUE(statusClass("gone").is_null());
   EXPECT_FALSE(st()->classActionDefault());
   EXPECT_EQ(st()->classPrioSize(), 0u);
   EXPECT_FALSE(st()->cmapEnabled("gone"));
   EXPECT_FALSE(st()->cmapCounters(Qos::CounterKey{"gone", Qos::Direction::directionInput_}));
}

TEST_F(PolicyMapClassActionTest, ClassEditsWaitForTheVersionToCommit) {
   build();
   // Attached after build(), so that versions written at start-up are not in the log.
   VersionLog log(st());
   fullClass("c1");
   config->classActionDefaultIs("class-default")->countIs(true);
   config->classPrioIs(1)->cmapNameIs("c1");
   // The edits themselves reach the status at once, as the tests above show; only the version
   // waits. The single commit then publishes all three as version 1.
   EXPECT_TRUE(log.versions().empty());
   commit(*config);
   EXPECT_EQ(log.versions(), std::vector<Pelko::U32>{1});
}

// Priorities as a function of the configuration: a class-map named under
// several priorities stands under the highest one, priority 0 being one
// like any other, whatever order the entries came in.
TEST_F(PolicyMapClassActionTest, ClassPrioritiesDependOnTheConfigurationAlone) {
   using Prios = std::vector<std::pair<Pelko::U32, std::string>>;
   struct Case {
      Prios config;
      Prios expected;
   };
   // With {1, "a"} and {5, "a"} only 5 remains, and with 0 and 3 only 3 remains. Empty names are
   // exempt: 2 and 3 both stay, since an entry without a name does not compete with another.
   Case const cases[] = {
       {{{1, "a"}, {2, "b"}}, {{1, "a"}, {2, "b"}}}, {{{1, "a"}, {5, "a"}}, {{5, "a"}}},
       {{{0, "a"}, {3, "a"}}, {{3, "a"}}},           {{{0, "a"}, {3, "b"}}, {{0, "a"}, {3, "b"}}},
       {{{2, ""}, {3, ""}}, {{2, ""}, {3, ""}}},
   };
   build();
   // Collects the entries in the order of the walk. The comparison includes that order, so the
   // expected lists are written with ascending priorities.
   auto statusPrios = [&] {
      Prios out;
      st()->classPrioForEach(
          [&](Pelko::U32 p, auto const& e) { out.emplace_back(p, std::string(e->cmapName())); });
      return out;
   };
   for (auto const& c : cases) {
      for (bool reversed : {false, true}) {
         config->classPrioDelAll();
         auto entries = c.config;
         if (reversed) std::reverse(entries.begin(), entries.end());
         // An entry is created first and named by a second edit, so the status is brought up to
         // date while only some of the entries are there. The end result must not depend on those
         // stages.
         for (auto const& [p, name] : entries) config->classPrioIs(p)->cmapNameIs(name);
         EXPECT_EQ(statusPrios(), c.expected)
             << fmt::format("{} reversed {}", c.config.size(), reversed);
      }
   }
   // The lower priority of a name takes it back once the higher one goes.
   config->classPrioDelAll();
   config->classPrioIs(5)->cmapNameIs("a");
   config->classPrioIs(0)->cmapNameIs("a");
   config->classPrioDel(5);
   EXPECT_EQ(statusPrios(), (Prios{{0, "a"}}));
   // A renamed entry frees its old name.
   config->classPrioIs(7)->cmapNameIs("a");
   config->classPrioIs(7)->cmapNameIs("b");
   EXPECT_EQ(statusPrios(), (Prios{{0, "a"}, {7, "b"}}));
}

// The machines let go with their agent leave every status as it stands,
// class priorities included.
TEST_F(PolicyMapClassActionTest, TearDownLeavesTheClassPriorities) {
   config->classPrioIs(1)->cmapNameIs("c1");
   build();
   // Kept in a pointer of its own, so that it can be read after the machines are gone.
   auto const s = st();
   typeSms.clear();
   ASSERT_TRUE(s->classPrio(1));
   EXPECT_EQ(s->classPrio(1)->cmapName(), "c1");
}

TEST_F(PolicyMapClassActionTest, StaticCoppPrioritiesAreCopiedAsTheyStand) {
   auto cp = configIs(Qos::mapControlPlane_, "cp");
   // One entry is there before build() and the second comes after it, so both the start-up copy
   // and the later edit are covered. Both name "a" and both stay, unlike the ordinary class
   // priorities, where only the highest would.
   cp->coppStaticClassPrioIs(1)->cmapNameIs("a");
   build();
   cp->coppStaticClassPrioIs(2)->cmapNameIs("a");
   auto s = statusOf(Qos::mapControlPlane_, "cp");
   ASSERT_EQ(s->coppStaticClassPrioSize(), 2u);
   EXPECT_EQ(s->coppStaticClassPrio(1)->cmapName(), "a");
   EXPECT_EQ(s->coppStaticClassPrio(2)->cmapName(), "a");
   cp->coppStaticClassPrioDel(1);
   EXPECT_EQ(s->coppStaticClassPrioSize(), 1u);
}

}  // namespace
}  // namespace PolicyMapTest
