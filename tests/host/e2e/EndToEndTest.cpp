// qos-agent as a user runs it: every example through the real agent plug-in,
// its dump compared whole with the expected output beside it, and bad input
// stopping it with a message and status 2 before the agent starts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/e2e/AgentProcess.h"

namespace {

namespace fs = std::filesystem;
using QosTest::readFile;
using QosTest::shellWord;

// GoogleTest builds a new fixture object for each test, so each gets its own folder and several
// tests can write a bad.json without meeting each other's files.
class EndToEnd : public testing::Test {
protected:
   QosTest::AgentFolder folder;

   fs::path write(std::string const& name, std::string const& text) const {
      return folder.write(name, text);
   }
   QosTest::AgentResult run(std::string const& args) const { return folder.run(args); }
};

using QosTest::examplesDir;
using QosTest::extraArguments;
std::string const agentLib = QOS_AGENT_LIB;

// EndToEnd already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ExampleRun : public EndToEnd, public testing::WithParamInterface<std::string> {};

// Runs the agent twice: the first dump must equal the expected output, then that dump is fed back
// as the starting state.
TEST_P(ExampleRun, DumpIsTheExpectedOutput) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   auto const base = examplesDir() / GetParam();
   // The suffix is appended to the whole name, so basic gives basic.expected.json and a dot within
   // a name does no harm.
   auto const expectedFile = fs::path(base.string() + ".expected.json");
   ASSERT_TRUE(fs::exists(expectedFile))
       << "every example has its expected output beside it: " << expectedFile.string();
   auto const expected = nlohmann::json::parse(readFile(expectedFile));
   // An empty object would add no --dump option below, leaving nothing to compare.
   ASSERT_TRUE(expected.is_object() && !expected.empty()) << expectedFile.string();

   // Exactly the paths the expected output holds are dumped.
   std::string args = "--state " + shellWord(base.string() + ".json");
   for (auto const& [path, _] : expected.items()) args += " --dump " + shellWord(path);
   // extraArguments returns either nothing or text that starts with a space, so it can be joined
   // on directly.
   auto const r = run(args + extraArguments(base) + " --agent-lib " + shellWord(agentLib));
   // A fatal check, since parsing the output of a failed run would only hide the message on
   // stderr.
   ASSERT_EQ(r.status, 0) << r.err;
   auto const dump = nlohmann::json::parse(r.out);
   // Comparing inside EXPECT_TRUE keeps GoogleTest from printing both documents whole; a failure
   // shows just the JSON patch between them.
   EXPECT_TRUE(dump == expected) << "from the expected output to the dump: "
                                 << nlohmann::json::diff(expected, dump).dump(2);

   // The dump is a state of its own.
   auto const again = run("--state " + shellWord(write("dump.json", r.out).string()) +
                          " --agent-lib " + shellWord(agentLib));
   // Only acceptance is checked here: the second run gets no changes or further arguments, and its
   // output is not compared.
   EXPECT_EQ(again.status, 0) << again.err;
}

// The names are read from the examples folder when the tests are registered, so a new example
// becomes a test without an edit here, and fails until its expected output exists.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, testing::ValuesIn(QosTest::exampleNames()),
                         [](auto const& info) {
                            std::string name;
                            // GoogleTest allows only letters, digits and underscores in these
                            // names and needs them unique: a-b becomes a_b, so examples must not
                            // differ in punctuation alone. The cast is there because isalnum is
                            // undefined for negative char values.
                            for (char c : info.param)
                               name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                            return name;
                         });

TEST_F(EndToEnd, MalformedStateStopsWithLineAndColumn) {
   // The comma before the closing brace is the error. On the second line the value "Qos::Config"
   // ends at column 38, the comma is 39 and the brace is 40, the column the message must name, so
   // editing this text moves the expected position.
   auto const state = write("bad.json", "{\n  \"qos/config\": {\"type\": \"Qos::Config\",}\n}\n");
   auto const r = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(r.status, 2);
   EXPECT_EQ(r.out, "");
   EXPECT_EQ(r.err, "qos-agent: " + state.string() +
                        ": malformed JSON: parse error at line 2, column 40: syntax error while "
                        "parsing object key - unexpected '}'; expected string literal\n");
}

TEST_F(EndToEnd, BadAttributeStopsBeforeTheAgentLoads) {
   auto const state = write("bad.json", R"({"qos/config": {"type": "Qos::Config",
      "value": {"intfConfig": {"Ethernet1": {"trustMode": "dscp"}}}}})");
   // A missing plug-in would be status 1: the state is refused first.
   auto const r = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(r.status, 2);
   // Only the start of the message is fixed, up to the path of the attribute within the value; the
   // wording of the reason may change.
   EXPECT_TRUE(r.err.starts_with("qos-agent: " + state.string() +
                                 ": path \"qos/config\", attribute "
                                 "\"intfConfig/Ethernet1/trustMode\": "))
       << r.err;
   // With the reason left open above, counting newlines is what shows that nothing follows the
   // first message.
   EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message";
}

TEST_F(EndToEnd, TypeThatIsNoStringStopsBeforeTheAgentLoads) {
   // The text is well-formed JSON, so it gets past the parser, and the message names the state
   // path instead of a line and column.
   auto const state = write("bad.json", R"({"qos/config": {"type": 5, "value": {}}})");
   auto const r = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(r.status, 2);
   EXPECT_EQ(r.out, "");
   EXPECT_EQ(r.err,
             "qos-agent: " + state.string() + ": path \"qos/config\": needs a \"type\" string\n");
}

// Each refusal of the command line or of a file it names: status 2, one
// message, nothing on stdout. "@" stands for the test's folder.
TEST_F(EndToEnd, EveryBadArgumentGetsItsOwnMessage) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   // A good state under a known name, so that in the cases using it the other argument is the only
   // thing wrong.
   write("ok.json", readFile(examplesDir() / "basic.json"));
   // 1e400 is a valid JSON number, but a double ends near 1.8e308.
   write("toggles.json", R"({"TxQueueShapeRateAdaptive": 1e400})");
   std::filesystem::create_directory(folder.dir() / "sub");
   struct Bad {
      std::string args;
      std::string message;
   };
   Bad const bad[] = {
       {"--state @/sub", "@/sub: is a directory"},
       {"--state @/ok.json --changes @/sub", "@/sub: is a directory"},
       {"--state @/ok.json --dump qos/statsu",
        "--dump \"qos/statsu\": the state holds nothing at or below this path"},
       {"--state @/ok.json --trace Qos/0-9",
        "--trace Qos/0-9: no facility \"Qos\" (the agent's: InterfacePolicingCodef, QosAgent, "
        "QosMapStatusSm, QosSm, QosTimestampConfigSm, RunningCmapCounter; the platform's: Tobrin, "
        "Toggle; or *)"},
       {"--state @/ok.json --toggles @/toggles.json",
        "@/toggles.json: at \"TxQueueShapeRateAdaptive\": a number beyond the range of a double"},
   };
   // The folder's name is known only at run time, so it is filled into both texts: with /tmp/x,
   // "@/sub: is a directory" becomes "/tmp/x/sub: is a directory". The checks are non-fatal and
   // print the arguments, so one failing case is identified and the rest still run.
   for (auto const& b : bad) {
      auto args = b.args;
      for (auto at = args.find('@'); at != std::string::npos; at = args.find('@'))
         args.replace(at, 1, folder.dir().string());
      auto message = b.message;
      for (auto at = message.find('@'); at != std::string::npos; at = message.find('@'))
         message.replace(at, 1, folder.dir().string());
      auto const r = run(args + " --agent-lib " + shellWord(agentLib));
      EXPECT_EQ(r.status, 2) << args;
      EXPECT_EQ(r.out, "") << args;
      EXPECT_EQ(r.err, "qos-agent: " + message + "\n") << args;
   }
}

// Unlike an out-of-range number in the same kind of file, which ends the run with status 2, an
// unknown name costs only a warning.
TEST_F(EndToEnd, UnknownToggleIsReportedAndTheRunGoesOn) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   auto const toggles = write("toggles.json", R"({"SomeNewerToggle": true})");
   auto const r =
       run("--state " + shellWord((examplesDir() / "basic.json").string()) + " --toggles " +
           shellWord(toggles.string()) + " --agent-lib " + shellWord(agentLib));
   EXPECT_EQ(r.status, 0) << r.err;
   EXPECT_TRUE(r.err.starts_with("qos-agent: warning: " + toggles.string() +
                                 ": toggle \"SomeNewerToggle\" is none the agent reads"))
       << r.err;
}

TEST_F(EndToEnd, HelpListsEveryExitStatus) {
   auto const r = run("--help");
   EXPECT_EQ(r.status, 0);
   // The newline and two spaces tie each number to the start of an indented line, so a digit
   // elsewhere in the help does not count. 134 is 128 + 6, the shell's status for a process ended
   // by SIGABRT.
   for (auto const* status : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  134 "})
      EXPECT_NE(r.out.find(status), std::string::npos) << status << " in\n" << r.out;
}

TEST_F(EndToEnd, MissingPluginAndMissingStateOption) {
   // An empty object is accepted as a state, so the run gets as far as loading the plug-in and
   // fails there with status 1.
   auto const state = write("ok.json", "{}");
   auto const noLib = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(noLib.status, 1);
   // The text after the colon is left unchecked, as only the part up to the plug-in's path is
   // fixed here.
   EXPECT_TRUE(noLib.err.starts_with("qos-agent: cannot load the agent /nonexistent.so: "))
       << noLib.err;

   // Without --state the run stops as a usage error, and the usage text must follow the message
   // directly on stderr.
   auto const usage = run("--dump qos/status");
   EXPECT_EQ(usage.status, 2);
   EXPECT_TRUE(usage.err.starts_with("qos-agent: --state FILE is required\nusage: qos-agent"))
       << usage.err;
}

}  // namespace
