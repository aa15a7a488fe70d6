// Every kind of match clause reaches the class-map's status value by value:
// added empty and filled change by change, changed, emptied and removed;
// none of it moves the status version, which only the configuration's
// commit marker does.
#include "tests/Qos/ClassMap/ClassMapTestSupport.h"
#include "tests/Qos/ClassMap/MatchKinds.h"

namespace ClassMapTest {
namespace {

using MatchKinds::Kind;
using MatchKinds::kinds;

// The test body runs once per Kind, each time on a fixture of its own. A Kind brings the option
// its clause is keyed by and the list of edits to make on that clause.
class ClassMapMirrorTest : public Fixture, public testing::WithParamInterface<Kind> {};

TEST_P(ClassMapMirrorTest, EachChangeReachesTheStatusClauseAndNoVersionMoves) {
   Kind const& kind = GetParam();
   cmap("c1");
   // The machines are built while the class-map has no clause, so what reaches the status below
   // comes through change handling, not the start-up copy. `cmapSm` also needs this build, as it
   // reads `alone`.
   buildAlone();
   auto const cmapSmBefore = cmapSm("c1");
   ASSERT_TRUE(cmapSmBefore);
   Pelko::U32 const version = cmapStatus("c1")->version();

   auto const c = clause("c1", kind.option);
   run();
   expectMirrored("c1", kind.option);
   EXPECT_TRUE(cmapSm("c1")->cmapMatchSm(kind.option));
   EXPECT_TRUE(cmapSm("c1")->match(kind.option));
   // The steps edit one and the same clause and build on each other, so their order matters.
   // Comparing after each lets the trace name the step that broke the mirror.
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

   // The marker moves the configured version by one, and the status version must follow by exactly
   // one, despite all the uncommitted edits before it.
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

   // The log starts after the build, so start-up writes stay out of it. The first write below
   // repeats the value already held and must still be logged.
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
