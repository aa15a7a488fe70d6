// Feature toggles: where the file is found, what a missing or bad file does,
// reading once, overrides and reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/CaptureSink.h"

namespace {

namespace fs = std::filesystem;

struct ToggleTest : testing::Test {
   fs::path dir;
   Kiv::LogCapture log;
   Trace::CaptureSink trace{"Toggle/0"};

   // mkdtemp replaces the six X in place, so pattern holds the real name only after the call. The
   // variable is unset so that the environment of the test run cannot point the lookups at another
   // file.
   void SetUp() override {
      std::string pattern = (fs::temp_directory_path() / "toggle-test-XXXXXX").string();
      ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
      dir = pattern;
      ::unsetenv("QOS_TOGGLE_FILE");
   }
   void TearDown() override {
      ::unsetenv("QOS_TOGGLE_FILE");
      fs::remove_all(dir);
   }
   // Replaces a file of the same name. The stream is a temporary and closes at the end of its
   // statement, so the content is on disk before the path is returned.
   std::string file(std::string const& content, std::string const& name = "Qos.json") {
      auto path = (dir / name).string();
      std::ofstream(path) << content;
      return path;
   }
};

// The third argument is the default and is true when left out. It counts only for a toggle the
// file does not name: TxQueueShapeRateAdaptive stays false even with a default of true.
TEST_F(ToggleTest, ValidFileSetsNamedTogglesOthersKeepTheirDefault) {
   Toggle::fileIs(file(R"({"TxQueueShapeRateAdaptive": false, "PmapVersionQueue": true})"));
   EXPECT_FALSE(getToggleState("TxQueueShapeRateAdaptive"));
   EXPECT_FALSE(getToggleState("TxQueueShapeRateAdaptive", "Qos.json", true));
   EXPECT_TRUE(getToggleState("PmapVersionQueue", "Qos.json", false));
   EXPECT_TRUE(getToggleState("SharedShapingOnLagSubIntf"));
   EXPECT_FALSE(getToggleState("SharedShapingOnLagSubIntf", "Qos.json", false));
   EXPECT_TRUE(log.records().empty());
   EXPECT_TRUE(trace.lines().empty());
}

// Three lookups leave one trace line, as the file is looked for once. The default passed by the
// caller still applies, so C is false.
TEST_F(ToggleTest, MissingFileLeavesDefaultsAndSaysSoOnce) {
   auto const path = (dir / "Qos.json").string();
   Toggle::fileIs(path);
   EXPECT_TRUE(getToggleState("A"));
   EXPECT_TRUE(getToggleState("B"));
   EXPECT_FALSE(getToggleState("C", "Qos.json", false));
   EXPECT_EQ(
       trace.lines(),
       (std::vector<Trace::Line>{
           {"Toggle", 0, "toggle file " + path + " not found; every toggle keeps its default"}}));
   EXPECT_TRUE(log.records().empty()) << "a missing file is no error";
}

TEST_F(ToggleTest, InvalidFileLeavesEveryToggleOnAndLogsOnce) {
   struct Case {
      char const* content;
      char const* reason;
   } const cases[] = {
       {R"({"A": false)", "it is not JSON"},
       {"", "it is not JSON"},
       {R"([{"A": false}])", "it is not a JSON object"},
       {R"({"B": false, "A": 0})", "the value of A is not true or false"},
   };
   for (auto const& c : cases) {
      // Without the reset the result of the previous case would still be in use; clearing the log
      // makes the count of one record hold per case.
      Toggle::reset();
      log.clear();
      auto const path = file(c.content);
      Toggle::fileIs(path);
      EXPECT_TRUE(getToggleState("A")) << c.content;
      EXPECT_TRUE(getToggleState("B")) << c.content << ": nothing of a bad file is used";
      ASSERT_EQ(log.records().size(), 1u) << c.content;
      EXPECT_EQ(log.records()[0].name, "TOGGLE_FILE_INVALID");
      EXPECT_EQ(log.records()[0].severity, 4u);
      EXPECT_EQ(log.records()[0].text, "Toggle file " + path + " is not valid (" + c.reason +
                                           "); every toggle keeps its default");
   }
}

TEST_F(ToggleTest, FileIsReadOnceUntilReset) {
   Toggle::fileIs(file(R"({"A": false})"));
   EXPECT_FALSE(getToggleState("A"));
   // Writes over the same path, so a lookup that read the file again would give true.
   auto const path = file(R"({"A": true})");
   EXPECT_FALSE(getToggleState("A")) << "cached";
   Toggle::reset();
   Toggle::fileIs(path);
   EXPECT_TRUE(getToggleState("A"));
}

TEST_F(ToggleTest, OverrideWinsUntilRemovedOrReset) {
   Toggle::fileIs(file(R"({"A": false})"));
   Toggle::overrideIs("A", true);
   // Z is not in the file: an override needs no entry there. Once the reset drops it, Z is back at
   // its default of true.
   Toggle::overrideIs("Z", false);
   EXPECT_TRUE(getToggleState("A"));
   EXPECT_FALSE(getToggleState("Z"));
   Toggle::overrideDel("A");
   // Removing an override that was never set does nothing.
   Toggle::overrideDel("never set");
   EXPECT_FALSE(getToggleState("A"));
   Toggle::reset();
   EXPECT_TRUE(getToggleState("Z"));
}

TEST_F(ToggleTest, LookupOrderExplicitPathThenEnvironmentThenCurrentDirectory) {
   EXPECT_EQ(Toggle::location("Qos.json"), "Qos.json");
   auto const fromEnv = file(R"({"A": false})", "env.json");
   ::setenv("QOS_TOGGLE_FILE", fromEnv.c_str(), 1);
   EXPECT_EQ(Toggle::location("Qos.json"), fromEnv);
   EXPECT_FALSE(getToggleState("A"));
   // The variable is still set here, so this shows the explicit path winning over it. Only the
   // location is asked for, and the file need not exist.
   Toggle::fileIs("/explicit/Qos.json");
   EXPECT_EQ(Toggle::location("Qos.json"), "/explicit/Qos.json");
   ::setenv("QOS_TOGGLE_FILE", "", 1);
   // An empty path takes the explicit one back, which lets the lookup fall through to the variable
   // and then to the plain name.
   Toggle::fileIs("");
   EXPECT_EQ(Toggle::location("Qos.json"), "Qos.json") << "an empty variable counts as unset";
}

TEST_F(ToggleTest, DefaultLookupReadsTheCurrentDirectory) {
   file(R"({"A": false})");
   auto const previous = fs::current_path();
   // The current directory belongs to the whole process. It is put back before the check, so that
   // a failure cannot leave later tests in a directory that TearDown removes.
   fs::current_path(dir);
   bool const a = getToggleState("A");
   fs::current_path(previous);
   EXPECT_FALSE(a);
}

}  // namespace
