// Text trace facilities: exact lines, the cost of disabled levels, level
// settings from text and their restoration.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "platform/Trace/Trace.h"

namespace {

// Formatting it counts, so a test sees whether a line was formatted.
struct Counted {
   // A pointer, so that every copy made on the way to the formatter adds to the same count.
   int* formatted;
};

}  // namespace

// A specialization has to stand in a namespace that encloses the template's own, so the unnamed
// namespace is closed before it and opened again after it.
template <>
struct fmt::formatter<Counted> : fmt::formatter<int> {
   // Counts first and then prints the new count, so the first formatting of an object gives "1".
   auto format(Counted const& c, fmt::format_context& ctx) const {
      return fmt::formatter<int>::format(++*c.formatted, ctx);
   }
};

namespace {

using Trace::Line;

TEST(TraceTest, CaptureSinkGetsExactLinesOfEnabledLevelsOnly) {
   // Turns on levels 6 and 8 only; the lines at 7 and 9 must be missing below. The width in {:>3}
   // pads the 5 with two blanks, which join the one in the format text.
   Trace::CaptureSink capture("TraceExact/6,8");
   auto& f = Trace::facility("TraceExact");
   f.trace(8, "ConfigSm::handleTrustMode ( {} )", "Ethernet1");
   f.trace(7, "not enabled {}", 1);
   f.trace(6, "{}::{} {:>3}", "QosSm", 17u, 5);
   // A user-supplied name is an argument: braces and percents in it stay as they are.
   f.text(8, "{}", "odd{}name%s");
   TRACE_AT(f, 8, "macro {}", 2);
   TRACE_AT(f, 9, "macro {}", 3);
   EXPECT_EQ(capture.lines(), (std::vector<Line>{
                                  {"TraceExact", 8, "ConfigSm::handleTrustMode ( Ethernet1 )"},
                                  {"TraceExact", 6, "QosSm::17   5"},
                                  {"TraceExact", 8, "odd{}name%s"},
                                  {"TraceExact", 8, "macro 2"},
                              }));
}

TEST(TraceTest, DisabledLevelsFormatNothing) {
   Trace::CaptureSink capture("TraceCost/8");
   auto& f = Trace::facility("TraceCost");
   int formatted = 0;
   // A plain call still builds its arguments, but a disabled level does not format them. TRACE_AT
   // goes further and does not even evaluate them, which the second counter checks.
   f.trace(9, "{}", Counted{&formatted});
   f.text(7, "{}", Counted{&formatted});
   f.record(0, "{}", Counted{&formatted});
   EXPECT_EQ(formatted, 0);
   int evaluated = 0;
   auto sideEffect = [&] { return ++evaluated; };
   TRACE_AT(f, 9, "{}", sideEffect());
   EXPECT_EQ(evaluated, 0) << "the macro must not evaluate arguments of a disabled level";
   f.trace(8, "{}", Counted{&formatted});
   TRACE_AT(f, 8, "{}", sideEffect());
   EXPECT_EQ(formatted, 1);
   EXPECT_EQ(evaluated, 1);
   // Both lines read "1" because each counter was touched for the first time by its enabled line.
   EXPECT_EQ(capture.texts(), (std::vector<std::string>{"1", "1"}));
}

TEST(TraceTest, LevelSettingsFromText) {
   using Trace::LevelSetting;
   constexpr Trace::LevelMask all = Trace::allLevels;
   struct Case {
      char const* text;
      std::vector<LevelSetting> expected;
   } const cases[] = {
       {"QosSm/0-9", {{"QosSm", all}}},
       {"QosSm/8", {{"QosSm", 0x100}}},
       {"QosSm/0-3,8,QosAgent/9", {{"QosSm", 0x10F}, {"QosAgent", 0x200}}},
       {"QosSm/5  6\tQosAgent", {{"QosSm", 0x60}, {"QosAgent", all}}},
       {"QosSm/", {{"QosSm", 0}}},
       {"*/0", {{"*", 1}}},
       {"", {}},
       {" , ", {}},
   };
   for (auto const& c : cases)
      EXPECT_EQ(Trace::levelSettingsFromText(c.text), c.expected) << c.text;
   // Refused are levels above 9, a range that runs backwards or has no end, and a level without a
   // facility name before it.
   for (char const* bad : {"QosSm/10", "QosSm/5-3", "QosSm/x", "QosSm/1-", "8", "/3", "QosSm/3-12"})
      EXPECT_THROW(Trace::levelSettingsFromText(bad), Trace::LevelTextError) << bad;
}

TEST(TraceTest, LevelTextReplacesLevelsAndReachesLaterFacilities) {
   // Made without a level text, for its destructor: it puts back the levels and defaults that the
   // test changes.
   Trace::CaptureSink capture;
   auto& a = Trace::facility("TraceTextA");
   a.levelsIs(Trace::allLevels);
   Trace::levelsFromText("TraceTextA/2");
   EXPECT_EQ(a.levels(), Trace::levelBit(2));

   // The star sets the facilities that exist and also the default for those made later.
   Trace::levelsFromText("*/3");
   EXPECT_EQ(a.levels(), Trace::levelBit(3));
   EXPECT_TRUE(Trace::facility("TraceTextMadeLater").enabled(3));

   // A bad item anywhere leaves every level as it was.
   EXPECT_THROW(Trace::levelsFromText("TraceTextA/0-9,TraceTextB/11"), Trace::LevelTextError);
   EXPECT_EQ(a.levels(), Trace::levelBit(3));
}

TEST(TraceTest, LevelSettersAndTheirRange) {
   Trace::CaptureSink capture;
   auto& f = Trace::facility("TraceSetters");
   // Levels 0 to 4 give 0x1F. Clearing level 2 takes away 0x04 and setting level 9 adds 0x200,
   // which makes 0x21B. A maximum of -1 is allowed and means no level at all. The setters throw
   // outside their range, while enabled() just answers false.
   f.maxLevelIs(4);
   EXPECT_EQ(f.levels(), 0x1F);
   f.levelIs(2, false);
   f.levelIs(9, true);
   EXPECT_EQ(f.levels(), 0x21B);
   f.maxLevelIs(-1);
   EXPECT_EQ(f.levels(), 0);
   EXPECT_THROW(f.levelIs(10, true), std::out_of_range);
   EXPECT_THROW(f.maxLevelIs(-2), std::out_of_range);
   EXPECT_FALSE(f.enabled(-1));
   EXPECT_FALSE(f.enabled(10));
   EXPECT_THROW(Trace::facility(""), std::invalid_argument);
}

TEST(TraceTest, CaptureSinkPutsBackSinkAndLevels) {
   auto& f = Trace::facility("TraceRestore");
   f.levelsIs(Trace::levelBit(1));
   Trace::LevelMask const defaults = Trace::defaultLevels();
   {
      Trace::CaptureSink outer;
      {
         // Nested captures end in reverse order, each putting back what it found: the line "inner"
         // must not reach the outer sink.
         Trace::CaptureSink inner("TraceRestore/0-9,*/5");
         EXPECT_EQ(Trace::facility("TraceRestoreLater").levels(), Trace::levelBit(5));
         f.trace(4, "inner");
      }
      f.trace(1, "outer");
      EXPECT_EQ(outer.texts(), std::vector<std::string>{"outer"});
   }
   EXPECT_EQ(f.levels(), Trace::levelBit(1));
   // This facility was first made while the inner capture had changed the defaults. It has no
   // earlier levels to return to, so it gets the restored defaults.
   EXPECT_EQ(Trace::facility("TraceRestoreLater").levels(), defaults);
   EXPECT_EQ(Trace::defaultLevels(), defaults);
}

TEST(TraceTest, FacilityIsOneObjectPerName) {
   auto& a = Trace::facility("TraceSame");
   // The name is compared by content, so a literal and a std::string lead to the same object.
   EXPECT_EQ(&a, &Trace::facility(std::string("TraceSame")));
   EXPECT_NE(&a, &Trace::facility("TraceOther"));
}

}  // namespace
