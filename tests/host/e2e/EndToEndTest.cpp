// qos-agent as a user runs it: every example through the real agent plug-in,
// its dump compared whole with the expected output beside it, and bad input
// stopping it with a message and status 2 before the agent starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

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

namespace {

namespace fs = std::filesystem;

struct Result {
   int status = -1;
   std::string out;
   std::string err;
};

// One shell word.
std::string shellWord(std::string const& s) {
   std::string out = "'";
   for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
   return out + "'";
}

class EndToEnd : public testing::Test {
protected:
   fs::path dir;

   void SetUp() override {
      std::string templ = (fs::temp_directory_path() / "qos-agent-e2e-XXXXXX").string();
      ASSERT_TRUE(mkdtemp(templ.data()));
      dir = templ;
   }
   void TearDown() override { fs::remove_all(dir); }

   fs::path write(std::string const& name, std::string const& text) const {
      std::ofstream(dir / name) << text;
      return dir / name;
   }

   // Runs qos-agent with its binary trace file kept in the test's folder.
   Result run(std::string const& args) const {
      auto const err = dir / "stderr";
      std::string const cmd = "ZEPHLOGDIR=" + shellWord(dir.string()) + " " +
                              shellWord(QOS_AGENT_EXE) + " " + args + " 2>" +
                              shellWord(err.string());
      Result r;
      FILE* pipe = popen(cmd.c_str(), "r");
      if (!pipe) return r;
      char buf[4096];
      for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
      int const raw = pclose(pipe);
      r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      std::ifstream in(err);
      std::stringstream text;
      text << in.rdbuf();
      r.err = text.str();
      return r;
   }
};

fs::path const examplesDir = fs::path(QOS_SOURCE_DIR) / "examples";
std::string const agentLib = QOS_AGENT_LIB;

std::string readFile(fs::path const& path) {
   std::ifstream in(path);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

// Every examples/<name>.json but the expected outputs beside them.
std::vector<std::string> exampleNames() {
   std::vector<std::string> names;
   for (auto const& entry : fs::directory_iterator(examplesDir)) {
      auto const file = entry.path().filename().string();
      if (file.ends_with(".json") && !file.ends_with(".expected.json"))
         names.push_back(file.substr(0, file.size() - 5));
   }
   std::sort(names.begin(), names.end());
   return names;
}

// The example's extra arguments: its changes file and the words of its
// .args file, when they exist.
std::string extraArguments(fs::path const& base) {
   std::string args;
   if (auto const changes = fs::path(base.string() + ".changes"); fs::exists(changes))
      args += " --changes " + shellWord(changes.string());
   std::istringstream words(readFile(base.string() + ".args"));
   for (std::string word; words >> word;) args += " " + shellWord(word);
   return args;
}

class ExampleRun : public EndToEnd, public testing::WithParamInterface<std::string> {};

TEST_P(ExampleRun, DumpIsTheExpectedOutput) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   auto const base = examplesDir / GetParam();
   auto const expectedFile = fs::path(base.string() + ".expected.json");
   ASSERT_TRUE(fs::exists(expectedFile))
       << "every example has its expected output beside it: " << expectedFile.string();
   auto const expected = nlohmann::json::parse(readFile(expectedFile));
   ASSERT_TRUE(expected.is_object() && !expected.empty()) << expectedFile.string();

   // Exactly the paths the expected output holds are dumped.
   std::string args = "--state " + shellWord(base.string() + ".json");
   for (auto const& [path, _] : expected.items()) args += " --dump " + shellWord(path);
   auto const r = run(args + extraArguments(base) + " --agent-lib " + shellWord(agentLib));
   ASSERT_EQ(r.status, 0) << r.err;
   auto const dump = nlohmann::json::parse(r.out);
   EXPECT_TRUE(dump == expected) << "from the expected output to the dump: "
                                 << nlohmann::json::diff(expected, dump).dump(2);

   // The dump is a state of its own.
   auto const again = run("--state " + shellWord(write("dump.json", r.out).string()) +
                          " --agent-lib " + shellWord(agentLib));
   EXPECT_EQ(again.status, 0) << again.err;
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRun, testing::ValuesIn(exampleNames()),
                         [](auto const& info) {
                            std::string name;
                            for (char c : info.param)
                               name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                            return name;
                         });

TEST_F(EndToEnd, MalformedStateStopsWithLineAndColumn) {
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
   EXPECT_TRUE(r.err.starts_with("qos-agent: " + state.string() +
                                 ": path \"qos/config\", attribute "
                                 "\"intfConfig/Ethernet1/trustMode\": "))
       << r.err;
   EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message";
}

TEST_F(EndToEnd, TypeThatIsNoStringStopsBeforeTheAgentLoads) {
   auto const state = write("bad.json", R"({"qos/config": {"type": 5, "value": {}}})");
   auto const r = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(r.status, 2);
   EXPECT_EQ(r.out, "");
   EXPECT_EQ(r.err,
             "qos-agent: " + state.string() + ": path \"qos/config\": needs a \"type\" string\n");
}

TEST_F(EndToEnd, MissingPluginAndMissingStateOption) {
   auto const state = write("ok.json", "{}");
   auto const noLib = run("--state " + shellWord(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(noLib.status, 1);
   EXPECT_TRUE(noLib.err.starts_with("qos-agent: cannot load the agent /nonexistent.so: "))
       << noLib.err;

   auto const usage = run("--dump qos/status");
   EXPECT_EQ(usage.status, 2);
   EXPECT_TRUE(usage.err.starts_with("qos-agent: --state FILE is required\nusage: qos-agent"))
       << usage.err;
}

}  // namespace
