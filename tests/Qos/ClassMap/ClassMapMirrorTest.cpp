// Every kind of match clause reaches the class-map's status value by value:
// added empty and filled change by change, changed, emptied and removed;
// none of it moves the status version, which only the configuration's
// commit marker does.
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"

namespace ClassMapTest {
namespace {

using Match = Qos::ClassMapMatch;

struct Step {
   std::string what;
   std::function<void(Match&)> edit;
};
struct Kind {
   std::string name;
   Option option;
   std::vector<Step> steps;
};

Qos::VlanRange vlans(Pelko::U16 lo, Pelko::U16 hi) {
   return {lo, hi};
}

std::vector<Kind> const kinds{
    {"ipAccessGroup",
     ipAcl,
     {{"acl name", [](Match& m) { m.strValueIs("acl-a"); }},
      {"integer", [](Match& m) { m.intValueIs(5); }},
      {"integer entry", [](Match& m) { m.intCollIs(7, 3); }},
      {"integer entry changed", [](Match& m) { m.intCollIs(7, 4); }},
      {"second integer entry", [](Match& m) { m.intCollIs(9, 0); }},
      {"integer entry removed", [](Match& m) { m.intCollDel(7); }},
      {"dscp value under another option",
       [](Match& m) { m.dscpEcnValueIs()->dscpIs(Qos::DscpVal(8)); }},
      {"acl name emptied, integer zeroed",
       [](Match& m) {
          m.strValueIs("");
          m.intValueIs(0);
       }}}},
    {"ipv6AccessGroup",
     ipv6Acl,
     {{"acl name", [](Match& m) { m.strValueIs("v6"); }},
      {"acl name changed", [](Match& m) { m.strValueIs("v6-b"); }}}},
    {"macAccessGroup", macAcl, {{"acl name", [](Match& m) { m.strValueIs("mac-1"); }}}},
    {"vlan",
     l2,
     {{"value", [](Match& m) { m.vlanValueIs(); }},
      {"fields",
       [](Match& m) {
          m.vlanValue()->vlanIs(10);
          m.vlanValue()->vlanMaskIs(0xfff);
          m.vlanValue()->maskValidIs(true);
       }},
      {"ranges, one false",
       [](Match& m) {
          m.vlanValue()->vlanCollIs(vlans(10, 20), true);
          m.vlanValue()->vlanCollIs(vlans(30, 30), false);
       }},
      {"range changed and one removed",
       [](Match& m) {
          m.vlanValue()->vlanCollIs(vlans(30, 30), true);
          m.vlanValue()->vlanCollDel(vlans(10, 20));
       }},
      {"value removed with everything in it", [](Match& m) { m.vlanValueDel(); }}}},
    {"innerVlan",
     l2,
     {{"value and fields",
       [](Match& m) {
          auto v = m.innerVlanValueIs();
          v->innerVlanIs(5);
          v->innerVlanMaskIs(0xff);
          v->maskValidIs(true);
       }},
      {"ranges as members",
       [](Match& m) {
          m.innerVlanValue()->innerVlanCollIs(vlans(1, 4));
          m.innerVlanValue()->innerVlanCollIs(vlans(8, 8));
       }},
      {"range removed", [](Match& m) { m.innerVlanValue()->innerVlanCollDel(vlans(1, 4)); }},
      {"value removed", [](Match& m) { m.innerVlanValueDel(); }}}},
    {"cos",
     l2,
     {{"value from text", [](Match& m) { m.cosValueIs("1-3"); }},
      {"ranges",
       [](Match& m) {
          m.cosValue()->cosCollIs({1, 3}, true);
       }},
      {"value of another text replaces it", [](Match& m) { m.cosValueIs("5"); }},
      {"range of the new value",
       [](Match& m) {
          m.cosValue()->cosCollIs({5, 5}, false);
       }},
      {"value removed", [](Match& m) { m.cosValueDel(); }}}},
    {"innerCos",
     l2,
     {{"value and range",
       [](Match& m) {
          m.innerCosValueIs("2")->innerCosCollIs({2, 2}, true);
       }},
      {"range removed",
       [](Match& m) {
          m.innerCosValue()->innerCosCollDel({2, 2});
       }},
      {"value removed", [](Match& m) { m.innerCosValueDel(); }}}},
    {"dei",
     l2,
     {{"value", [](Match& m) { m.deiValueIs(Qos::DeiValue::dei1_); }},
      {"value changed", [](Match& m) { m.deiValueIs(Qos::DeiValue::dei0_); }},
      {"value removed", [](Match& m) { m.deiValueDel(); }}}},
    {"dscpEcn",
     dscpEcn,
     {{"value", [](Match& m) { m.dscpEcnValueIs(); }},
      {"fields",
       [](Match& m) {
          auto v = m.dscpEcnValue();
          v->dscpIs(Qos::DscpVal(46));
          v->ecnIs(Acl::Ecn::ce);
          v->dscpNameValidIs(true);
          v->tosIdIs(3);
          v->tosMaskIs(7);
       }},
      {"ranges, one false",
       [](Match& m) {
          m.dscpEcnValue()->dscpCollIs({10, 12}, true);
          m.dscpEcnValue()->dscpCollIs({20, 20}, false);
       }},
      {"range removed",
       [](Match& m) {
          m.dscpEcnValue()->dscpCollDel({10, 12});
       }},
      {"value removed", [](Match& m) { m.dscpEcnValueDel(); }}}},
    {"mplsTrafficClass",
     mpls,
     {{"value, flag and range",
       [](Match& m) {
          auto v = m.mplsTrafficClassValIs("3-5");
          v->isValidIs(true);
          v->mplsTrafficClassCollIs({3, 5}, true);
       }},
      {"value of another text", [](Match& m) { m.mplsTrafficClassValIs("6"); }},
      {"value removed", [](Match& m) { m.mplsTrafficClassValDel(); }}}},
    {"builtIn",
     builtIn,
     {{"value", [](Match& m) { m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(3)); }},
      {"value reset", [](Match& m) { m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(0)); }}}},
};

class ClassMapMirrorTest : public Fixture, public testing::WithParamInterface<Kind> {};

TEST_P(ClassMapMirrorTest, EachChangeReachesTheStatusClauseAndNoVersionMoves) {
   Kind const& kind = GetParam();
   cmap("c1");
   build();
   auto const cmapSmBefore = cmapSm("c1");
   ASSERT_TRUE(cmapSmBefore);
   Pelko::U32 const version = cmapStatus("c1")->version();

   auto const c = clause("c1", kind.option);
   run();
   expectMirrored("c1", kind.option);
   EXPECT_TRUE(cmapSm("c1")->cmapMatchSm(kind.option));
   EXPECT_TRUE(cmapSm("c1")->match(kind.option));
   for (auto const& step : kind.steps) {
      SCOPED_TRACE(step.what);
      step.edit(*c);
      run();
      expectMirrored("c1", kind.option);
   }
   EXPECT_EQ(cmapStatus("c1")->version(), version);

   cmap("c1")->matchDel(kind.option);
   run();
   EXPECT_FALSE(statusClause("c1", kind.option));
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(kind.option));
   EXPECT_FALSE(cmapSm("c1")->match(kind.option));
   EXPECT_EQ(cmapStatus("c1")->version(), version);

   commit("c1");
   run();
   EXPECT_EQ(cmapStatus("c1")->version(), version + 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ClassMapMirrorTest, testing::ValuesIn(kinds),
                         [](auto const& info) { return info.param.name; });

class ClassMapScalarTest : public Fixture {};

TEST_F(ClassMapScalarTest, ScalarsAreCopiedAtStartUpAndOnEveryWriteAlsoOfTheSameValue) {
   auto const c = cmap("c1");
   c->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
   c->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAll_);
   build();
   auto const s = cmapStatus("c1");
   EXPECT_EQ(s->cpType(), Qos::ClassMapCpType::cpTypeStatic_);
   EXPECT_EQ(s->matchCondition(), Qos::ClassMapMatchCondition::matchConditionAll_);

   WriteLog log(*s);
   c->cpTypeIs(Qos::ClassMapCpType::cpTypeStatic_);
   c->cpStaticTypeIs(Qos::ClassMapCpStaticType(4));
   c->matchConditionIs(Qos::ClassMapMatchCondition::matchConditionAny_);
   run();
   using A = Qos::ClassMapStatus::Attr;
   EXPECT_EQ(log.attrs(),
             (std::vector<Pelko::FieldId>{A::cpType, A::cpStaticType, A::matchCondition}));
   EXPECT_EQ(s->cpStaticType(), Qos::ClassMapCpStaticType(4));
   EXPECT_EQ(s->matchCondition(), Qos::ClassMapMatchCondition::matchConditionAny_);
}

}  // namespace
}  // namespace ClassMapTest
