// Clauses that do not come empty: filled by another writer before this
// machine hears of them, replaced under their option, left by an earlier
// run with other contents, keyed by an option this agent does not know;
// and handlers that find no status value to write into.
#include "Qos/ClassMap/ClassMapMatchHooks.h"
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"

namespace ClassMapTest {
namespace {

using Match = Qos::ClassMapMatch;

// A clause holding a value of every kind.
void fill(Match& m) {
   m.strValueIs("acl-x");
   m.intValueIs(4);
   m.intCollIs(1, 2);
   auto v = m.vlanValueIs();
   v->vlanIs(100);
   v->vlanMaskIs(0xff);
   v->maskValidIs(true);
   v->vlanCollIs({100, 110}, true);
   auto iv = m.innerVlanValueIs();
   iv->innerVlanIs(7);
   iv->innerVlanCollIs({7, 9});
   m.cosValueIs("1-2")->cosCollIs({1, 2}, true);
   m.innerCosValueIs("3")->innerCosCollIs({3, 3}, false);
   m.deiValueIs(Qos::DeiValue::dei1_);
   auto d = m.dscpEcnValueIs();
   d->dscpIs(Qos::DscpVal(10));
   d->ecnIs(Acl::Ecn::ect0);
   d->tosIdIs(2);
   d->dscpCollIs({10, 14}, true);
   auto p = m.mplsTrafficClassValIs("4");
   p->isValidIs(true);
   p->mplsTrafficClassCollIs({4, 4}, true);
}

class ClassMapClauseTest : public Fixture {};

TEST_F(ClassMapClauseTest, AClauseFilledBeforeTheMachineHearsOfItIsMirroredWhole) {
   auto const c = cmap("c1");
   // Another writer fills every clause as soon as it is added.
   EarlierWriter filler(*c, Qos::ClassMapConfig::Attr::match, [&](void const* key) {
      auto const option = *static_cast<Option const*>(key);
      if (auto m = c->match(option)) fill(*m);
   });
   build();
   for (Option option : {l2, dscpEcn}) {
      clause("c1", option);
      run();
      expectMirrored("c1", option);
   }
   // The reactors follow the filled clause from there on.
   c->match(l2)->vlanValue()->vlanCollIs({200, 200}, true);
   c->match(dscpEcn)->dscpEcnValue()->tosMaskIs(9);
   run();
   expectMirrored("c1", l2);
   expectMirrored("c1", dscpEcn);
}

TEST_F(ClassMapClauseTest, AClauseReplacedUnderItsOptionIsFollowedAnew) {
   auto const c = cmap("c1");
   auto const old = clause("c1", l2);
   old->vlanValueIs()->vlanIs(5);
   old->intCollIs(9, 9);
   bool replacing = false;
   // Another writer puts a new clause in the place of a removed one before
   // this machine hears of the removal.
   EarlierWriter replacer(*c, Qos::ClassMapConfig::Attr::match, [&](void const*) {
      if (!replacing || c->match(l2)) return;
      auto m = c->matchIs(l2);
      m->cosValueIs("6")->cosCollIs({6, 6}, true);
      m->intCollIs(1, 1);
   });
   buildAlone();
   auto const trackerBefore = cmapSm("c1")->cmapMatchSm(l2);
   Pelko::U32 const version = cmapStatus("c1")->version();
   replacing = true;
   c->matchDel(l2);
   replacing = false;
   run();
   auto const fresh = c->match(l2);
   ASSERT_TRUE(fresh);
   ASSERT_NE(fresh, old);
   expectMirrored("c1", l2);
   EXPECT_FALSE(statusClause("c1", l2)->vlanValue());
   EXPECT_EQ(cmapSm("c1")->cmapMatchSm(l2)->cmapMatch(), fresh);
   EXPECT_NE(cmapSm("c1")->cmapMatchSm(l2), trackerBefore);
   EXPECT_EQ(cmapSm("c1")->match(l2)->followed(), fresh);
   EXPECT_EQ(cmapStatus("c1")->version(), version);
   // The old clause reaches nothing any more, the new one does.
   old->intCollIs(3, 3);
   fresh->cosValue()->cosCollDel({6, 6});
   run();
   expectMirrored("c1", l2);
}

// What an earlier run left is brought to the configured clause: value
// objects made from other values are updated in place (vlan, dscp) or made
// afresh (a cos text), stale entries and objects go.
TEST_F(ClassMapClauseTest, StartUpMakesAnOldStatusClauseEqualToTheConfiguredOne) {
   auto const s = staleStatus("c1")->matchIs(l2);
   auto sv = s->vlanValueIs();
   sv->vlanIs(5);
   sv->vlanCollIs({1, 2}, true);
   sv->vlanCollIs({3, 4}, true);
   s->cosValueIs("1")->cosCollIs({1, 1}, true);
   s->innerVlanValueIs()->innerVlanCollIs({1, 1});
   s->deiValueIs(Qos::DeiValue::dei0_);
   s->intCollIs(8, 8);
   auto sd = s->dscpEcnValueIs();
   sd->dscpIs(Qos::DscpVal(1));
   sd->dscpCollIs({1, 1}, true);
   staleStatus("c1")->matchIs(dscpEcn)->strValueIs("gone");

   auto const c = clause("c1", l2);
   auto cv = c->vlanValueIs();
   cv->vlanIs(7);
   cv->vlanCollIs({3, 4}, false);
   cv->vlanCollIs({5, 6}, true);
   c->cosValueIs("2")->cosCollIs({2, 2}, true);
   auto cd = c->dscpEcnValueIs();
   cd->dscpIs(Qos::DscpVal(20));
   cd->dscpCollIs({20, 21}, true);
   c->intCollIs(1, 1);
   buildAlone();
   expectMirrored("c1", l2);
   EXPECT_FALSE(statusClause("c1", dscpEcn));
   EXPECT_EQ(cmapSm("c1")->cmapMatchSmSize(), 1u);
   EXPECT_EQ(cmapSm("c1")->matchSize(), 1u);
}

TEST_F(ClassMapClauseTest, AClauseOfAnUnknownOptionIsSkippedWithAnErrorTrace) {
   Option const unknown = Option(9);
   clause("c1", unknown)->strValueIs("x");
   clause("c1", dscpEcn)->dscpEcnValueIs()->dscpIs(Qos::DscpVal(3));
   staleStatus("c1")->matchIs(unknown);
   TraceCapture trace(0);
   buildAlone();
   EXPECT_TRUE(trace.has(0, "ClassMapConfigSm( c1, mapQos_ ):: unknown match option 9 skipped"));
   EXPECT_FALSE(statusClause("c1", unknown));
   expectMirrored("c1", dscpEcn);
   EXPECT_FALSE(cmapSm("c1")->cmapMatchSm(unknown));
   EXPECT_FALSE(cmapSm("c1")->match(unknown));

   trace.lines.clear();
   clause("c1", Option(0));
   run();
   EXPECT_TRUE(trace.has(0, "ClassMapConfigSm( c1, mapQos_ ):: unknown match option 0 skipped"));
   EXPECT_FALSE(statusClause("c1", Option(0)));
   EXPECT_FALSE(cmapSm("c1")->match(Option(0)));
}

// A handler whose status clause, or status value object, is missing (taken
// by another writer) writes nothing and makes nothing.
TEST_F(ClassMapClauseTest, HandlersWithoutAStatusValueToWriteIntoWriteNothing) {
   auto const c = clause("c1", l2);
   fill(*c);
   buildAlone();
   auto const s = statusClause("c1", l2);
   s->vlanValueDel();
   s->innerVlanValueDel();
   s->cosValueDel();
   s->innerCosValueDel();
   s->dscpEcnValueDel();
   s->mplsTrafficClassValDel();
   auto const m = cmapSm("c1");
   auto const& rows = Qos::Agent::ClassMapMatchHooks::rows;
   for (auto const* row : {&rows.vlan, &rows.vlanMask, &rows.vlanMaskValid, &rows.innerVlan,
                           &rows.innerVlanMask, &rows.innerVlanMaskValid, &rows.dscp, &rows.ecn,
                           &rows.dscpNameValid, &rows.tosId, &rows.tosMask, &rows.mplsIsValid})
      EXPECT_NO_THROW((*row)(*m, l2));
   EXPECT_NO_THROW(rows.vlanColl(*m, l2, {100, 110}));
   EXPECT_NO_THROW(rows.innerVlanColl(*m, l2, {7, 9}));
   EXPECT_NO_THROW(rows.cosColl(*m, l2, {1, 2}));
   EXPECT_NO_THROW(rows.innerCosColl(*m, l2, {3, 3}));
   EXPECT_NO_THROW(rows.dscpColl(*m, l2, {10, 14}));
   EXPECT_NO_THROW(rows.mplsColl(*m, l2, {4, 4}));
   EXPECT_FALSE(s->vlanValue() || s->innerVlanValue() || s->cosValue() || s->innerCosValue() ||
                s->dscpEcnValue() || s->mplsTrafficClassVal());

   cmapStatus("c1")->matchDel(l2);
   EXPECT_NO_THROW(rows.strValue(*m, l2));
   EXPECT_NO_THROW(rows.intColl(*m, l2, 1));
   EXPECT_NO_THROW(rows.vlanValue(*m, l2));
   EXPECT_NO_THROW(rows.dei(*m, l2));
   EXPECT_FALSE(statusClause("c1", l2));
}

// Each row of the handler table traces its handler's entry line in that
// handler's own shape.
TEST_F(ClassMapClauseTest, EveryRowTracesItsHandlersLine) {
   fill(*clause("c1", l2));
   buildAlone();
   auto const m = cmapSm("c1");
   auto const& rows = Qos::Agent::ClassMapMatchHooks::rows;
   TraceCapture trace(8);
   for (auto const* row :
        {&rows.strValue, &rows.intValue, &rows.builtIn, &rows.dei, &rows.vlanValue, &rows.vlan,
         &rows.innerVlanValue, &rows.cosValue, &rows.dscpEcnValue, &rows.tosId, &rows.mplsValue})
      (*row)(*m, l2);
   rows.intColl(*m, l2, 3);
   rows.vlanColl(*m, l2, {100, 110});
   rows.innerVlanColl(*m, l2, {7, 9});
   rows.cosColl(*m, l2, {1, 2});
   rows.innerCosColl(*m, l2, {3, 3});
   rows.dscpColl(*m, l2, {10, 14});
   rows.mplsColl(*m, l2, {4, 4});
   std::vector<std::string> texts;
   for (auto const& l : trace.lines) texts.push_back(l.text);
   std::string const head = "ClassMapConfigSm( c1, mapQos_ )::";
   std::string const inner = "void Qos::Agent::ClassMapConfigSm::";
   EXPECT_EQ(texts, (std::vector<std::string>{
                        head + "handleClassMapMatchStrValue( matchL2Params_ )",
                        head + "handleClassMapMatchIntValue( matchL2Params_ )",
                        head + "handleBuiltInClassMatchValue( matchL2Params_ )",
                        head + "handleClassMapMatchDeiValue ( matchL2Params_ )",
                        head + "handleClassMapMatchVlanValue( matchL2Params_ )",
                        head + "handleClassMapMatchVlan( matchL2Params_ )",
                        inner + "handleClassMapMatchInnerVlanValue(Qos::ClassMapMatchOption):  "
                                "matchL2Params_",
                        head + "handleClassMapMatchCosValue ( matchL2Params_ )",
                        head + "handleClassMapMatchDscpEcnValue( matchL2Params_ )",
                        head + "handleDscpEcnTosId( matchL2Params_ )",
                        head + "handleClassMapMatchMplsTrafficClassVal( matchL2Params_ )",
                        head + "handleClassMapMatchIntColl ( matchL2Params_, 3 ) ",
                        head + "handleClassMapMatchVlanColl( matchL2Params_ )",
                        inner + "handleClassMapMatchInnerVlanColl(Qos::ClassMapMatchOption, "
                                "Qos::VlanRange): option: matchL2Params_",
                        head + "handleClassMapMatchCosColl ( matchL2Params_ )",
                        head + "handleClassMapMatchInnerCosColl ( matchL2Params_ )",
                        head + "handleDscpColl( matchL2Params_ )",
                        head + "handleMplsTrafficClassColl( matchL2Params_ )"}));
}

// Before the start-up replay, handlers trace and write nothing; the replay
// covers what they missed.
TEST_F(ClassMapClauseTest, ValueReactorsReplayTheirFieldsWhenBoundAndNothingOfTheirCollections) {
   auto const c = clause("c1", l2);
   buildAlone();
   auto const reactor = cmapSm("c1")->match(l2);
   ASSERT_TRUE(reactor);
   TraceCapture trace(8);
   auto const v = c->vlanValueIs();
   run();
   std::vector<std::string> vlanLines;
   for (auto const& l : trace.lines)
      if (l.text.find("handleClassMapMatchVlan") != std::string::npos) vlanLines.push_back(l.text);
   EXPECT_EQ(
       vlanLines,
       (std::vector<std::string>{
           "ClassMapConfigSm( c1, mapQos_ )::handleClassMapMatchVlanValue( matchL2Params_ )",
           "ClassMapConfigSm( c1, mapQos_ )::handleClassMapMatchVlanMaskValid( matchL2Params_ )",
           "ClassMapConfigSm( c1, mapQos_ )::handleClassMapMatchVlan( matchL2Params_ )",
           "ClassMapConfigSm( c1, mapQos_ )::handleClassMapMatchVlanMask( matchL2Params_ )"}));
   ASSERT_TRUE(reactor->vlanValue());
   EXPECT_EQ(reactor->vlanValue()->followed(), v);
   // The same object again changes nothing and replays nothing.
   trace.lines.clear();
   reactor->vlanValueIs(v);
   EXPECT_TRUE(trace.lines.empty());
}

// The clause data came through their own handlers before the commit
// marker; the status then takes its new version first and its stamps after.
TEST_F(ClassMapClauseTest, TheVersionIsWrittenBeforeItsStamps) {
   acl("a", {1, 2, 3});
   clause("c1", ipAcl)->strValueIs("a");
   build();
   WriteLog log(*cmapStatus("c1"));
   cmap("c1")->uniqueIdIs(7.5);
   commit("c1");
   run();
   using A = Qos::ClassMapStatus::Attr;
   EXPECT_EQ(log.attrs(), (std::vector<Pelko::FieldId>{A::version, A::aclVersion, A::uniqueId}));
   EXPECT_EQ(cmapStatus("c1")->aclVersion(), aclVersionOf({1, 2, 3}));
   EXPECT_EQ(cmapStatus("c1")->uniqueId(), Qos::UniqueId(7.5));
}

}  // namespace
}  // namespace ClassMapTest
