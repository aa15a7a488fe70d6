#pragma once
// A matcher of captured trace lines: "holds these lines in this order",
// other lines allowed before, between and after. Each expected line is a
// text (equal) or a string matcher. Matches a Trace::CaptureSink (the texts
// of every facility) or the texts of one facility:
//
//    EXPECT_THAT(capture.texts("QosSm"),
//                holdsLines({"ConfigSm::handleLagForTxQueues ( Ethernet1 )",
//                            testing::StartsWith("IntfConfigSm( Ethernet1 )::")}));
#include <gmock/gmock.h>

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Trace/CaptureSink.h"

namespace QosTest {

class HoldsLines {
public:
   using Line = testing::Matcher<std::string const&>;

   explicit HoldsLines(std::vector<Line> lines) : lines_(std::move(lines)) {}

   bool MatchAndExplain(std::vector<std::string> const& texts,
                        testing::MatchResultListener* listener) const {
      std::size_t next = 0;
      for (std::size_t i = 0; i < lines_.size(); ++i) {
         while (next < texts.size() && !lines_[i].Matches(texts[next])) ++next;
         if (next == texts.size()) {
            *listener << "expected line " << i + 1 << " (" << describe(lines_[i]) << ") is missing"
                      << (i ? " after the line that matched line " + std::to_string(i) : "")
                      << "; the lines are:" << listing(texts);
            return false;
         }
         ++next;
      }
      return true;
   }
   bool MatchAndExplain(Trace::CaptureSink const& capture,
                        testing::MatchResultListener* listener) const {
      return MatchAndExplain(capture.texts(), listener);
   }

   void DescribeTo(std::ostream* os) const { describeLines(os, "holds"); }
   void DescribeNegationTo(std::ostream* os) const { describeLines(os, "does not hold"); }

private:
   static std::string describe(Line const& line) {
      std::ostringstream os;
      line.DescribeTo(&os);
      return os.str();
   }
   static std::string listing(std::vector<std::string> const& texts) {
      std::string out;
      for (std::size_t i = 0; i < texts.size(); ++i)
         out += "\n  " + std::to_string(i + 1) + ". " + texts[i];
      return texts.empty() ? " (none)" : out;
   }
   void describeLines(std::ostream* os, char const* verb) const {
      *os << verb << " these lines in this order:";
      for (std::size_t i = 0; i < lines_.size(); ++i)
         *os << "\n  " << i + 1 << ". " << describe(lines_[i]);
   }

   std::vector<Line> lines_;
};

inline testing::PolymorphicMatcher<HoldsLines> holdsLines(std::vector<HoldsLines::Line> lines) {
   return testing::MakePolymorphicMatcher(HoldsLines(std::move(lines)));
}

}  // namespace QosTest
