// qos-agent as a user runs it: the example state through the real agent
// plug-in, and bad input stopping it with a message and status 2 before the
// agent starts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Result {
   int status = -1;
   std::string out;
   std::string err;
};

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

   static std::string quoted(std::string const& s) {
      std::string out = "'";
      for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
      return out + "'";
   }

   // Runs qos-agent with its binary trace file kept in the test's folder.
   Result run(std::string const& args) const {
      auto const err = dir / "stderr";
      std::string const cmd = "ZEPHLOGDIR=" + quoted(dir.string()) + " " + quoted(QOS_AGENT_EXE) +
                              " " + args + " 2>" + quoted(err.string());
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

std::string const example = std::string(QOS_SOURCE_DIR) + "/examples/basic.json";
std::string const agentLib = QOS_AGENT_LIB;

TEST_F(EndToEnd, BasicExampleBootsAndAsksForTimeStamping) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   auto const r = run("--state " + quoted(example) +
                      " --dump qos/status --dump ptpTimeSync/featureConfig/Qos"
                      " --dump /stageAgentStatus/boot/Qos --agent-lib " +
                      quoted(agentLib));
   ASSERT_EQ(r.status, 0) << r.err;
   auto const dump = nlohmann::json::parse(r.out);

   auto const& stage = dump.at("/stageAgentStatus/boot/Qos");
   EXPECT_EQ(stage.at("type"), "Stage::AgentStatus");
   auto const& steps = stage.at("value").at("completedStep");
   EXPECT_NE(std::find(steps.begin(), steps.end(), "QosStatusUpdate"), steps.end()) << steps;

   auto const& request = dump.at("ptpTimeSync/featureConfig/Qos");
   EXPECT_EQ(request.at("type"), "PtpTimeSync::TimestampFeatureConfig");
   EXPECT_EQ(request.at("value").at("featureEnabled"), true) << request;

   auto const& status = dump.at("qos/status");
   EXPECT_EQ(status.at("type"), "Qos::Status");
   // The configuration state machine copies the global maps and the
   // configuration-version time of the example's qos/config.
   EXPECT_EQ(status.at("value").at("dscpToTcMap").at("46"), 5) << status;
   EXPECT_EQ(status.at("value").at("cosToTcMap").at("6"), 6) << status;
   EXPECT_EQ(status.at("value").at("configVersionUpdateTime"), 12.5) << status;

   // Interfaces and their queues resolved from the configuration: a port
   // shaped to a percent of its link, its sub-interface to a percent of the
   // port, and LAG members carrying their LAG's settings and queues.
   auto const& intfs = status.at("value").at("intfStatus");
   auto rate = [&](char const* intf) { return intfs.at(intf).at("shapeRate").at("rate"); };
   EXPECT_EQ(rate("Ethernet3"), 25'000'000) << intfs;
   EXPECT_EQ(rate("Ethernet3.10"), 12'500'000) << intfs;
   EXPECT_EQ(intfs.at("Ethernet3").at("trustMode"), 1) << intfs;
   auto const& queues = intfs.at("Ethernet3").at("txQueueStatus");
   EXPECT_EQ(queues.at("0:0").at("bandwidth"), 30) << queues;
   EXPECT_EQ(queues.at("1:0").at("bandwidth"), 20) << queues;
   EXPECT_EQ(queues.at("7:0").at("priority"), 1) << queues;
   EXPECT_EQ(queues.at("7:0").at("shapeRate").at("rate"), 10'000'000) << queues;
   for (char const* member : {"Ethernet1", "Ethernet2"}) {
      EXPECT_EQ(rate(member), 20'000'000) << intfs;
      EXPECT_EQ(intfs.at(member).at("defaultCos"), 3) << intfs;
      EXPECT_EQ(intfs.at(member).at("txQueueStatus").at("0:0").at("bandwidth"), 60) << intfs;
   }

   // The dump is a state of its own.
   auto const again = run("--state " + quoted(write("dump.json", r.out).string()) +
                          " --agent-lib " + quoted(agentLib));
   EXPECT_EQ(again.status, 0) << again.err;
}

// Each example dumps the paths of its expected output exactly as they stand
// there.
TEST_F(EndToEnd, ExamplesProduceTheirExpectedOutput) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   for (std::string const name : {"basic", "twoinputs"}) {
      SCOPED_TRACE(name);
      std::string const base = std::string(QOS_SOURCE_DIR) + "/examples/" + name;
      std::ifstream in(base + ".expected.json");
      ASSERT_TRUE(in) << "no expected output";
      auto const expected = nlohmann::json::parse(in);
      std::string args = "--state " + quoted(base + ".json") + " --agent-lib " + quoted(agentLib);
      for (auto const& item : expected.items()) args += " --dump " + quoted(item.key());
      auto const r = run(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(nlohmann::json::parse(r.out), expected);
   }
}

TEST_F(EndToEnd, MalformedStateStopsWithLineAndColumn) {
   auto const state = write("bad.json", "{\n  \"qos/config\": {\"type\": \"Qos::Config\",}\n}\n");
   auto const r = run("--state " + quoted(state.string()) + " --agent-lib /nonexistent.so");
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
   auto const r = run("--state " + quoted(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(r.status, 2);
   EXPECT_TRUE(r.err.starts_with("qos-agent: " + state.string() +
                                 ": path \"qos/config\", attribute "
                                 "\"intfConfig/Ethernet1/trustMode\": "))
       << r.err;
   EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one message";
}

TEST_F(EndToEnd, MissingPluginAndMissingStateOption) {
   auto const state = write("ok.json", "{}");
   auto const noLib = run("--state " + quoted(state.string()) + " --agent-lib /nonexistent.so");
   EXPECT_EQ(noLib.status, 1);
   EXPECT_TRUE(noLib.err.starts_with("qos-agent: cannot load the agent /nonexistent.so: "))
       << noLib.err;

   auto const usage = run("--dump qos/status");
   EXPECT_EQ(usage.status, 2);
   EXPECT_TRUE(usage.err.starts_with("qos-agent: --state FILE is required\nusage: qos-agent"))
       << usage.err;
}

}  // namespace
