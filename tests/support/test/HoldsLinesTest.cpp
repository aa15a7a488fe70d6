// The trace-capture matcher: the expected lines, each a text or a string
// matcher, stand in the capture in this order, others around them; a line
// of the capture serves one expected line only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "platform/Trace/Facility.h"
#include "tests/support/HoldsLines.h"

namespace {

using QosTest::holdsLines;
using testing::StartsWith;
using Texts = std::vector<std::string>;

TEST(HoldsLines, MatchesTheLinesInOrderWithOthersAround) {
   // After "c" there is just "b2", so {"c", "a"} and {"c", "c"} find nothing for their second
   // line. The text "b" fails because it must equal a whole line, while StartsWith("b") takes "b1"
   // and leaves "b2" for the next expected line.
   Texts const capture{"a", "b1", "c", "b2"};
   struct Case {
      char const* name;
      std::vector<QosTest::HoldsLines::Line> lines;
      bool holds;
   } const cases[] = {
       {"none", {}, true},
       {"in order, one between", {"a", "c"}, true},
       {"a matcher", {"a", StartsWith("b"), "b2"}, true},
       {"out of order", {"c", "a"}, false},
       {"one line for two", {"c", "c"}, false},
       {"missing", {"d"}, false},
       {"a part of a line", {"b"}, false},
   };
   for (auto const& c : cases)
      EXPECT_EQ(testing::Matches(holdsLines(c.lines))(capture), c.holds) << c.name;
}

TEST(HoldsLines, ExplainsWhichLineIsMissingAndListsTheCapture) {
   testing::StringMatchResultListener listener;
   // "c" is matched by the second line of the capture; the search for "a" goes on from there and
   // finds nothing, though "a" stands before it.
   EXPECT_FALSE(testing::ExplainMatchResult(holdsLines({"c", "a"}), Texts{"a", "c"}, &listener));
   EXPECT_EQ(listener.str(),
             "expected line 2 (is equal to \"a\") is missing after the line that matched line 1; "
             "the lines are:\n  1. a\n  2. c");
}

TEST(HoldsLines, ReadsACaptureOfEveryFacility) {
   // One sink takes both facilities at level 8, so their lines share one capture in the order
   // written and the reversed list must fail.
   Trace::CaptureSink capture("HoldsLinesOne/8,HoldsLinesTwo/8");
   Trace::facility("HoldsLinesOne").text(8, "first {}", 1);
   Trace::facility("HoldsLinesTwo").text(8, "second");
   EXPECT_THAT(capture, holdsLines({"first 1", "second"}));
   EXPECT_THAT(capture, testing::Not(holdsLines({"second", "first 1"})));
}

}  // namespace
