// Trace settings and toggle files: names the agent does not know are
// refused (a trace facility) or reported (a toggle), and the lists of names
// are the ones the agent's sources use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/InputError.h"
#include "host/Settings.h"
#include "model/Qos/AgentSwitches.h"

namespace {

namespace fs = std::filesystem;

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

TEST(Settings, TraceOfAFacilityTheAgentDoesNotUseIsRefused) {
   EXPECT_EQ(traceFault("QosAgent/0-9"), "no fault");
   EXPECT_EQ(traceFault("*/0"), "no fault");
   EXPECT_TRUE(traceFault("QosAgent/99").starts_with("usage: --trace QosAgent/99: "));
   EXPECT_EQ(traceFault("QosAgnet/0-9"),
             "--trace QosAgnet/0-9: no facility \"QosAgnet\" (the agent's: "
             "InterfacePolicingCodef, QosAgent, QosSm, QosTimestampConfigSm, RunningCmapCounter, "
             "Toggle, or *)");
   EXPECT_LT(traceFault(std::string(300, 'Q') + "/1").size(), 300u)
       << "the setting and the name are quoted in short";
}

class ToggleFile : public testing::Test {
protected:
   fs::path file = fs::temp_directory_path() / ("qos-toggles-" + std::to_string(::getpid()));
   void TearDown() override { fs::remove(file); }

   std::string faultOf(std::string const& text) {
      std::ofstream(file) << text;
      try {
         Host::useToggleFile(file.string());
      } catch (Host::InputError const& e) {
         return std::string(e.what()).substr(file.string().size());
      }
      return "no fault";
   }
};

TEST_F(ToggleFile, UnknownTogglesAreReportedAndBadFilesRefused) {
   std::ofstream(file) << R"({"TxQueueShapeRateAdaptive": true, "SomeNewerToggle": false})";
   auto const warnings = Host::useToggleFile(file.string());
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

// The quoted first arguments of every call of `call` in the agent's sources.
std::set<std::string> namesUsed(std::string const& call) {
   std::set<std::string> out;
   std::regex const re(call + R"(\("([^"]+)\"\))");
   for (auto const& entry : fs::recursive_directory_iterator(fs::path(QOS_SOURCE_DIR) / "Qos")) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      auto const s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it)
         out.insert((*it)[1]);
   }
   return out;
}

TEST(AgentSwitches, ListTheNamesTheAgentsSourcesUse) {
   auto const toggles = Qos::toggleNames();
   EXPECT_EQ(namesUsed("Toggle::getToggleState"),
             std::set<std::string>(toggles.begin(), toggles.end()));
   auto facilities = namesUsed("Trace::facility");
   facilities.insert("Toggle");  // the platform reports on the toggle file there
   auto const listed = Qos::traceFacilityNames();
   EXPECT_EQ(facilities, std::set<std::string>(listed.begin(), listed.end()));
}

}  // namespace
