// A change line as the platform's writers make it (data first, the commit
// counter or readiness flag after it) ends where a fresh start on the
// inputs it leaves ends.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

#include "tests/host/e2e/AgentProcess.h"

namespace {

using Json = nlohmann::json;
using QosTest::shellWord;

std::string const agentLib = QOS_AGENT_LIB;

// Ports 1 and 2 in Port-Channel1, which polices its input with `gold`; the
// hardware has not reported readiness yet.
constexpr char const* lagPolicing = R"({
   "interface/status/eth/phy/all": {"type": "Interface::AllEthPhyIntfStatusDir",
      "value": {"intfStatus": {"Ethernet1": {"speed": 10}, "Ethernet2": {"speed": 10}}}},
   "lag/input/config/cli": {"type": "Lag::Input::Config", "value": {"phyIntf": {
      "Ethernet1": {"lag": {"intfId": "Port-Channel1"}},
      "Ethernet2": {"lag": {"intfId": "Port-Channel1"}}}}},
   "interface/status/eth/lag": {"type": "Interface::EthLagIntfStatusDir", "value": {"intfStatus": {
      "Port-Channel1": {"speed": 10, "member": {"Ethernet1": {"speed": 10},
                                                "Ethernet2": {"speed": 10}}}}}},
   "qos/hardware/status/global": {"type": "Qos::HwStatus", "value": {}},
   "qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"policingConfig": {
      "profile": {"gold": {"profileConfig": {"cir": 100000, "cirUnit": 2}, "uniqueId": 11}},
      "intfPolicer": {"Port-Channel1": {"policerName": {"1": "gold"}, "uniqueId": 42}}}}}
})";

constexpr char const* namedPolicer = R"({
   "qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"namedPolicer": {
      "np": {"cir": 700, "cirUnit": 2, "uniqueId": 52, "version": 1}}}}
})";

struct OrderedLine {
   char const* what;
   char const* state;
   char const* path;
   char const* value;     // the line's value, in the writer's order
   char const* compared;  // the part of the qos/status dump both runs must agree on
};

OrderedLine const lines[] = {
    {"identity before the parameter commit", namedPolicer, "qos/acl/input/cli",
     R"({"namedPolicer": {"np": {"cir": 800, "uniqueId": 99, "paramChangeVersion": 1}}})",
     "/qos~1status/value/namedPolicer"},
    {"rate and unit before the parameter commit", namedPolicer, "qos/acl/input/cli",
     R"({"namedPolicer": {"np": {"pir": 1200, "pirUnit": 2, "paramChangeVersion": 1}}})",
     "/qos~1status/value/namedPolicer"},
    {"LAG mode before readiness", lagPolicing, "qos/hardware/status/global",
     R"({"intfPolicingAggregateLag": true, "hwInitialized": true})",
     "/qos~1status/value/policingStatus"},
};

// Versions are history: a commit raises them, a fresh start writes its own.
void dropVersions(Json& j) {
   if (!j.is_object()) return;
   j.erase("version");
   j.erase("paramChangeVersion");
   for (auto& [_, v] : j.items()) dropVersions(v);
}

class ChangeOrder : public testing::TestWithParam<OrderedLine> {
protected:
   QosTest::AgentFolder folder;

   Json statusOf(std::string const& args) const {
      auto const r =
          folder.run(args + " --run-for 2 --dump qos/status --agent-lib " + shellWord(agentLib));
      EXPECT_EQ(r.status, 0) << r.err;
      auto part = Json::parse(r.out).at(Json::json_pointer(GetParam().compared));
      dropVersions(part);
      return part;
   }
};

TEST_P(ChangeOrder, EndsWhereAFreshStartEnds) {
   if (agentLib.empty()) GTEST_SKIP() << "the agent plug-in is not part of this build";
   auto const& line = GetParam();
   auto const before = folder.write("before.json", line.state);
   // The change is written as given: the JSON library would sort its keys.
   auto const changes =
       folder.write("line.changes", R"({"at": 1, "path": ")" + std::string(line.path) +
                                        R"(", "value": )" + line.value + "}\n");
   Json after = Json::parse(line.state);
   after[line.path]["value"].merge_patch(Json::parse(line.value));
   auto const fresh = folder.write("after.json", after.dump());

   auto const changed = statusOf("--state " + shellWord(before.string()) + " --changes " +
                                 shellWord(changes.string()));
   EXPECT_EQ(changed, statusOf("--state " + shellWord(fresh.string())));
}

INSTANTIATE_TEST_SUITE_P(Lines, ChangeOrder, testing::ValuesIn(lines), [](auto const& info) {
   std::string name;
   for (char c : std::string(info.param.what))
      name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
   return name;
});

}  // namespace
