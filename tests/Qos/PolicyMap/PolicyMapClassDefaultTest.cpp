// The class-default class-map of a policy-map mirrored into its status
// class-default: the class-map itself, its plain attributes and every kind
// of match value by value; at start-up, as it is edited and when it is
// replaced; none of it moves the policy-map status version.
#include <nlohmann/json.hpp>

#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"
#include "tests/Qos/ClassMap/MatchKinds.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {
namespace {

using nlohmann::json;
using Option = Qos::ClassMapMatchOption;

using ClassMapTest::WriteLog;

// The tests change the configured class-default and then compare it as a whole with the one in the
// status. As in any test here, what is written before build() is read at start-up and what comes
// later is an edit.
class PolicyMapClassDefaultTest : public Fixture {
protected:
   Pelko::Ptr<Qos::PolicyMapConfig> config = configIs(Qos::mapQos_, "p");

   Pelko::Ptr<Qos::PolicyMapStatus> st() { return statusOf(Qos::mapQos_, "p"); }
   // Asking for a name other than the current one replaces the class-map with a new, empty one,
   // which the replacement test uses.
   Pelko::Ptr<Qos::ClassMapConfig> classDefaultIs(std::string const& name = "class-default") {
      return config->classDefaultIs(name, Qos::mapQos_);
   }
   static json valueJson(Pelko::Ptr<Kiv::Entity const> const& e) {
      return e ? Kiv::entityValueJson(*e) : json();
   }
   // What the status class-default must show of the configured one.
   static json mirrored(Pelko::Ptr<Kiv::Entity const> const& classMap) {
      json j = valueJson(classMap);
      if (j.is_null()) return j;
      // These three are left out on both sides, because the status does not take them from the
      // configuration: with a configured version of 9, the status one stays 0.
      for (auto const* key : {"version", "uniqueId", "aclVersion"}) j.erase(key);
      return j;
   }
   void expectMirrored(std::string const& what) {
      EXPECT_EQ(mirrored(st()->classDefault()), mirrored(config->classDefault())) << what;
   }
   // A class-default with matches of several kinds, each holding values.
   void filledClassDefault(std::string const& name = "class-default") {
      // Adds four matches in all; the test that counts the match reactors expects exactly that
      // number.
      auto c = classDefaultIs(name);
      c->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
      c->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
      c->isDisabledIs(true);
      auto l2 = c->matchIs(Option::matchL2Params_);
      auto v = l2->vlanValueIs();
      v->vlanIs(100);
      v->vlanMaskIs(4095);
      v->vlanCollIs({10, 20}, false);
      l2->innerVlanValueIs()->innerVlanCollIs({3, 4});
      l2->cosValueIs("1-3")->cosCollIs({1, 3}, true);
      l2->deiValueIs(Qos::DeiValue::dei1_);
      auto d = c->matchIs(Option::matchDscpEcn_)->dscpEcnValueIs();
      d->dscpIs(Qos::DscpVal(46));
      d->tosMaskIs(7);
      d->dscpCollIs({8, 9}, true);
      auto ip = c->matchIs(Option::matchIpAccessGroup_);
      ip->strValueIs("acl-a");
      ip->intCollIs(7, 3);
      c->matchIs(Option::matchMplsTrafficClass_)
          ->mplsTrafficClassValIs("3-5")
          ->mplsTrafficClassCollIs({3, 5}, true);
   }
};

// Runs the test below once for each match kind of the shared table, each with its own list of
// edits.
class PolicyMapClassDefaultKindTest : public PolicyMapClassDefaultTest,
                                      public testing::WithParamInterface<MatchKinds::Kind> {};

TEST_P(PolicyMapClassDefaultKindTest, EachChangeReachesTheStatusMatchAndNoVersionMoves) {
   auto const& kind = GetParam();
   classDefaultIs();
   build();
   Pelko::U32 const version = st()->version();
   // Added after build() and without any value, so the status match must appear before there is
   // anything to copy into it.
   auto const match = config->classDefault()->matchIs(kind.option);
   ASSERT_TRUE(st()->classDefault()->match(kind.option));
   expectMirrored("match added");
   // The edits accumulate on one match, and the comparison after each of them points to the first
   // one that was not mirrored.
   for (auto const& step : kind.steps) {
      step.edit(*match);
      expectMirrored(step.what);
   }
   config->classDefault()->matchDel(kind.option);
   EXPECT_FALSE(st()->classDefault()->match(kind.option));
   // The reactor of the deleted match must go as well, not only the status entry.
   EXPECT_EQ(sm(Qos::mapQos_, "p")->classDefault()->matchSize(), 0u);
   EXPECT_EQ(st()->version(), version);

   // The version has not moved through all the edits, so the commit raises it by exactly one.
   commit(*config);
   EXPECT_EQ(st()->version(), version + 1) << "the policy-map's commit carries it";
}

// The kind's name becomes part of the test name, so it has to be unique and made of characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Kinds, PolicyMapClassDefaultKindTest, testing::ValuesIn(MatchKinds::kinds),
                         [](auto const& info) { return info.param.name; });

TEST_F(PolicyMapClassDefaultTest, TheClassDefaultAndItsPlainAttributesFollowTheConfiguration) {
   build();
   EXPECT_FALSE(st()->classDefault());
   Pelko::U32 const version = st()->version();

   auto c = classDefaultIs();
   auto s = st()->classDefault();
   ASSERT_TRUE(s);
   EXPECT_EQ(s->cmapName(), "class-default");
   EXPECT_EQ(s->type(), Qos::mapQos_);

   // Attached once the status class-default exists, so the writes of its creation are not counted.
   // Six edits follow but only four writes are expected, in the order of the edits.
   WriteLog log(*s);
   c->isDisabledIs(true);
   c->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
   c->cpStaticTypeIs(Qos::ClassMapCpStaticType(4));
   c->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   c->versionIs(9);
   c->uniqueIdIs(Qos::UniqueId(3.0));
   using A = Qos::ClassMapStatus::Attr;
   EXPECT_EQ(log.attrs(), (std::vector<Pelko::FieldId>{A::isDisabled, A::cpType, A::cpStaticType,
                                                       A::matchCondition}))
       << "one write per change; the class-map's own version and id are not followed";
   expectMirrored("attributes");
   EXPECT_EQ(s->version(), 0u);

   // Holding the reactor keeps it alive after the machine has dropped it, so that its link to the
   // machine can still be checked.
   auto const reactor =
       Pelko::Ptr<PolicyMapConfigSm::KivClassDefault>(sm(Qos::mapQos_, "p")->classDefault());
   config->classDefaultDel();
   EXPECT_FALSE(st()->classDefault());
   EXPECT_FALSE(sm(Qos::mapQos_, "p")->classDefault());
   EXPECT_FALSE(reactor->owner()) << "the dropped reactor reaches the machine no more";
   // The test still holds the removed class-map. Editing it must neither bring the status
   // class-default back nor move the version.
   c->matchIs(Option::matchDscpEcn_);
   c->isDisabledIs(false);
   EXPECT_FALSE(st()->classDefault());
   EXPECT_EQ(st()->version(), version);
}

TEST_F(PolicyMapClassDefaultTest, AClassDefaultReplacedByAnotherClassMapIsMirroredAfresh) {
   filledClassDefault();
   build();
   expectMirrored("start-up");

   auto other = classDefaultIs("cd-other");
   auto s = st()->classDefault();
   ASSERT_TRUE(s);
   EXPECT_EQ(s->cmapName(), "cd-other");
   // The replaced class-map had four matches, and none of them may show under the new name.
   EXPECT_EQ(s->matchSize(), 0u) << "nothing of the class-map it replaced";
   other->matchIs(Option::matchDscpEcn_)->dscpEcnValueIs()->ecnIs(Acl::Ecn::ce);
   expectMirrored("the new class-map built up");
   EXPECT_EQ(sm(Qos::mapQos_, "p")->classDefault()->matchSize(), 1u);

   // Here the class-default is absent for a while between the two class-maps, whereas above one
   // took the place of the other directly.
   config->classDefaultDel();
   filledClassDefault("cd-third");
   expectMirrored("removed, then a third one built up");
}

TEST_F(PolicyMapClassDefaultTest, StartUpReconcilesWhatAnEarlierRunLeft) {
   filledClassDefault();
   // The status as an earlier run left it: a match the configuration no
   // longer holds, stale entries and value objects, other values.
   auto s =
       status->pmapType(Qos::mapQos_)->pmapIs("p")->classDefaultIs("class-default", Qos::mapQos_);
   // The configuration has no match of this option, so the whole match has to go.
   s->matchIs(Option::matchBuiltIn_)->builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(3));
   auto l2 = s->matchIs(Option::matchL2Params_);
   // These objects exist on both sides with different contents, so start-up must replace entries
   // inside them and not just add what is missing. The mplsTrafficClass value on this match, in
   // contrast, is not configured at all.
   l2->vlanValueIs()->vlanCollIs({30, 30}, true);
   l2->innerVlanValueIs()->innerVlanCollIs({8, 8});
   l2->cosValueIs("1-3")->cosCollIs({6, 6}, true);
   l2->mplsTrafficClassValIs("1");
   auto ip = s->matchIs(Option::matchIpAccessGroup_);
   // The configured entry has the key 7, so the entry under 5 must be removed and not merely
   // overwritten.
   ip->intCollIs(5, 1);
   ip->dscpEcnValueIs()->dscpCollIs({1, 1}, true);
   s->matchIs(Option::matchDscpEcn_)->dscpEcnValueIs()->dscpCollIs({60, 60}, true);
   s->matchIs(Option::matchMplsTrafficClass_)
       ->mplsTrafficClassValIs("3-5")
       ->mplsTrafficClassCollIs({6, 7}, true);

   build();
   expectMirrored("start-up over a stale status");

   // The machines are let go before the class-default is deleted. A running machine would remove
   // it from the status as an edit, and the second build() would have nothing stale to clean up.
   sm(Qos::mapQos_, "p")->hasNotificationActiveIs(false);
   typeSms.clear();
   config->classDefaultDel();
   build();
   EXPECT_FALSE(st()->classDefault()) << "a status class-default without configuration goes";
}

TEST_F(PolicyMapClassDefaultTest, AMachineMadeOnAFilledClassDefaultWritesItOnlyThroughTheReplay) {
   filledClassDefault();
   build();
   expectMirrored("start-up");
   // The class-map was complete before the machine was made, so its match and value reactors must
   // all come from construction; no notification announced them.
   auto const reactor = sm(Qos::mapQos_, "p")->classDefault();
   ASSERT_TRUE(reactor);
   EXPECT_EQ(reactor->matchSize(), 4u);
   auto const l2 = reactor->match(Option::matchL2Params_);
   ASSERT_TRUE(l2);
   EXPECT_TRUE(l2->vlanValue());

   // Edits reach the status through the reactors the constructor made.
   auto const c = config->classDefault();
   // One edit in each of three matches, at different depths: a collection inside a value object, a
   // plain value, and the removal of an entry held by the match itself.
   c->match(Option::matchL2Params_)->vlanValue()->vlanCollIs({40, 41}, true);
   c->match(Option::matchDscpEcn_)->dscpEcnValue()->tosIdIs(2);
   c->match(Option::matchIpAccessGroup_)->intCollDel(7);
   expectMirrored("edited");
}

TEST_F(PolicyMapClassDefaultTest, HandlersTraceTheirEntryInTheirForms) {
   build();
   // Started after build(), so that only lines caused by the edits below are captured.
   ClassMapTest::TraceCapture trace(8);
   auto const m = classDefaultIs()->matchIs(Option::matchL2Params_);
   m->vlanValueIs();
   m->innerVlanValueIs();
   m->cosValueIs("1");
   // The trace line shows the key 3 and not the value 4.
   m->intCollIs(3, 4);
   // handleClassDefaultDisabled is expected although the flag is never set here: adding the
   // class-default runs that handler too. The inner VLAN handler writes its full signature instead
   // of the short form of the others.
   for (auto const* line :
        {"PolicyMapConfigSm( p, mapQos_ )::handleClassDefault",
         "PolicyMapConfigSm( p, mapQos_ )::handleClassDefaultDisabled",
         "PolicyMapConfigSm( p, mapQos_ )::handleClassDefaultMatch( matchL2Params_ )",
         "PolicyMapConfigSm( p, mapQos_ )::handleClassDefMatchVlanValue( matchL2Params_ )",
         "void Qos::Agent::PolicyMapConfigSm::handleClassDefMatchInnerVlanValue("
         "Qos::ClassMapMatchOption):  matchL2Params_",
         "PolicyMapConfigSm( p, mapQos_ )::handleClassDefMatchCosValue ( matchL2Params_ )",
         "PolicyMapConfigSm( p, mapQos_ )::handleClassDefMatchIntColl( matchL2Params_, 3 )"})
      EXPECT_TRUE(trace.has(8, line)) << line;
}

}  // namespace
}  // namespace PolicyMapTest
