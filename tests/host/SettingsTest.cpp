// Trace settings and toggle files: names the agent's run does not know are
// refused (a trace facility) or reported (a toggle), and the lists of names
// are the ones the agent's and the platform's sources use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "host/InputError.h"
#include "host/Settings.h"
#include "model/Qos/AgentSwitches.h"

namespace {

namespace fs = std::filesystem;

// Turns the outcome into text. The "usage: " mark tells a setting that is refused as a
// command-line mistake from one that is well formed but names an unknown facility, as
// "QosAgent/99" and "QosAgnet/0-9" do below.
std::string traceFault(std::string const& setting) {
   try {
      Host::applyTraces({setting});
   } catch (Host::UsageError const& e) {
      return std::string("usage: ") + e.what();
   } catch (Host::InputError const& e) {
      return e.what();
   }
   return "no fault";
}

TEST(Settings, TraceOfAFacilityTheAgentsRunDoesNotWriteIsRefused) {
   EXPECT_EQ(traceFault("QosAgent/0-9"), "no fault");
   EXPECT_EQ(traceFault("*/0"), "no fault");
   // The platform's facilities that the run writes, and the agent's debug
   // handler.
   EXPECT_EQ(traceFault("Tobrin/0-5"), "no fault");
   EXPECT_EQ(traceFault("Toggle/0"), "no fault");
   EXPECT_EQ(traceFault("QosMapStatusSm/8-9"), "no fault");
   EXPECT_TRUE(traceFault("QosAgent/99").starts_with("usage: --trace QosAgent/99: "));
   EXPECT_EQ(traceFault("QosAgnet/0-9"),
             "--trace QosAgnet/0-9: no facility \"QosAgnet\" (the agent's: "
             "InterfacePolicingCodef, QosAgent, QosMapStatusSm, QosSm, QosTimestampConfigSm, "
             "RunningCmapCounter; the platform's: Tobrin, Toggle; or *)");
   // The name has 300 letters. Finding not even 100 of them in a row shows that both places that
   // quote it, the setting and the facility, cut it off.
   EXPECT_EQ(traceFault(std::string(300, 'Q') + "/1").find(std::string(100, 'Q')),
             std::string::npos)
       << "the setting and the name are quoted in short";
}

class ToggleFile : public testing::Test {
protected:
   // The process id in the name keeps test processes that run at the same time from overwriting
   // each other's file.
   fs::path file = fs::temp_directory_path() / ("qos-toggles-" + std::to_string(::getpid()));
   void TearDown() override { fs::remove(file); }

   std::string faultOf(std::string const& text) {
      // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
      // the file before useToggleFile reads it.
      std::ofstream(file) << text;
      try {
         Host::useToggleFile(file.string());
      } catch (Host::InputError const& e) {
         // The file's name changes with the process id, so it is cut from the front and the
         // expected texts start at the colon after it.
         return std::string(e.what()).substr(file.string().size());
      }
      return "no fault";
   }
};

TEST_F(ToggleFile, UnknownTogglesAreReportedAndBadFilesRefused) {
   std::ofstream(file) << R"({"TxQueueShapeRateAdaptive": true, "SomeNewerToggle": false})";
   auto const warnings = Host::useToggleFile(file.string());
   // An assertion and not an expectation, because the next line reads the first element. The known
   // toggle in the same file must not add a warning.
   ASSERT_EQ(warnings.size(), 1u);
   EXPECT_EQ(warnings[0], file.string() +
                              ": toggle \"SomeNewerToggle\" is none the agent reads "
                              "(ColorAwareAndCouplingPolicer, PmapVersionQueue, "
                              "QosPMapJvdPriorityGroupPolicer, "
                              "SharedShapingOnLagSubIntf, TxQueueShapeRateAdaptive, "
                              "jvdPriorityGroupPolicer); it is ignored");

   EXPECT_EQ(faultOf(R"({"TxQueueShapeRateAdaptive": 1e400})"),
             ": at \"TxQueueShapeRateAdaptive\": a number beyond the range of a double");
   EXPECT_EQ(faultOf(R"({"TxQueueShapeRateAdaptive": 1})"),
             ": toggle \"TxQueueShapeRateAdaptive\": expected true or false");
   EXPECT_EQ(faultOf(R"({"a": true, "a": false})"), ": at \"a\": the key \"a\" is given twice");
   EXPECT_EQ(faultOf("[]"), ": expected one JSON object of toggles");
}

// The quoted first arguments of every call of `call` in the sources below
// `folder`.
std::set<std::string> namesUsed(std::string const& call, std::string const& folder) {
   std::set<std::string> out;
   // Matches only when a quoted literal directly follows the opening parenthesis and a comma or
   // closing parenthesis follows the quote. A call with a space or line break before the literal,
   // or with a name built at run time, is not found. The call's text goes into the pattern
   // unescaped, so it must hold no characters special to a regex.
   std::regex const re(call + R"(\("([^"]+)\"[,)])");
   for (auto const& entry : fs::recursive_directory_iterator(fs::path(QOS_SOURCE_DIR) / folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // The text needs a variable of its own: the regex iterators keep pointing into it while the
      // loop runs.
      auto const s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it)
         out.insert((*it)[1]);
   }
   return out;
}

std::set<std::string> setOf(std::span<std::string_view const> names) {
   return {names.begin(), names.end()};
}

TEST(AgentSwitches, ListTheNamesTheAgentsSourcesUse) {
   // Set equality fails in both directions: for a name the sources use but the list lacks, and for
   // a listed name that no source uses any more. Adding or removing a toggle therefore means
   // changing the list too.
   EXPECT_EQ(namesUsed("Toggle::getToggleState", "Qos"), setOf(Qos::toggleNames()));
   auto facilities = namesUsed("Trace::facility", "Qos");
   // The debug handler's names count as facilities, so they join the same set; a name found by
   // both searches stays there once.
   facilities.merge(namesUsed("_getRawDebugHandler", "Qos"));
   EXPECT_EQ(facilities, setOf(Qos::traceFacilityNames()));
   EXPECT_EQ(namesUsed("Trace::facility", "platform"), setOf(Host::platformTraceFacilityNames()))
       << "the platform's units that trace run in the agent's process";
}

}  // namespace
