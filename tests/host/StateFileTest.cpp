// Reading a state file: which paths and types it may name, and that every
// fault names the file, the path and the attribute.
#include <gtest/gtest.h>

#include <string>

#include "host/InputError.h"
#include "host/KnownPaths.h"
#include "host/StateFile.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Reflection.h"

namespace {

using Host::InputError;
using Host::KnownPaths;

std::string faultOf(std::string const& text) {
   KnownPaths const known("", 0);
   try {
      Host::entitiesFromState(Host::parseState(text, "s.json"), "s.json", known);
   } catch (InputError const& e) {
      return e.what();
   }
   return "no fault";
}

struct BadState {
   char const* what;
   char const* state;
   char const* message;  // the whole text, file and path first
};

BadState const badStates[] = {
    {"unknown path", R"({"qos/nothing": {"type": "Qos::Config"}})",
     "s.json: path \"qos/nothing\": unknown path: the agent neither mounts it nor finds it in a "
     "directory"},
    {"below an entity that is no directory", R"({"qos/config/x": {"type": "Qos::Config"}})",
     "s.json: path \"qos/config/x\": unknown path: the agent neither mounts it nor finds it in a "
     "directory"},
    {"unknown type", R"({"qos/config": {"type": "Qos::Nothing"}})",
     "s.json: path \"qos/config\": unknown type Qos::Nothing"},
    {"type the agent does not mount there", R"({"qos/config": {"type": "Qos::Status"}})",
     "s.json: path \"qos/config\": type Qos::Status does not fit the path, which holds a "
     "Qos::Config"},
    {"unknown attribute",
     R"({"qos/config": {"type": "Qos::Config",
         "value": {"intfConfig": {"Ethernet1": {"trustMood": 1}}}}})",
     "s.json: path \"qos/config\", attribute \"intfConfig/Ethernet1/trustMood\": unknown "
     "attribute"},
    {"value of the wrong type",
     R"({"qos/hardware/status/global": {"type": "Qos::HwStatus",
         "value": {"hwInitialized": 1}}})",
     "s.json: path \"qos/hardware/status/global\", attribute \"hwInitialized\": expected true or "
     "false, got 1"},
    {"value out of range",
     R"({"qos/hardware/status/global": {"type": "Qos::HwStatus",
         "value": {"numTrafficClasses": 256}}})",
     "s.json: path \"qos/hardware/status/global\", attribute \"numTrafficClasses\": expected an "
     "integer from 0 to 255, got 256"},
    {"directory entry of an unknown type",
     R"({"qos/input/config": {"type": "Kiv::Dir", "value": {"cli": {"type": "Qos::Nothing"}}}})",
     "s.json: path \"qos/input/config\", attribute \"cli\": unknown type Qos::Nothing"},
    {"entry that is no object", R"({"qos/config": 5})",
     "s.json: path \"qos/config\": expected {\"type\": ..., \"value\": {...}}"},
    {"entry without a type", R"({"qos/config": {"value": {}}})",
     "s.json: path \"qos/config\": needs a \"type\" string"},
    {"type that is a number", R"({"qos/config": {"type": 5, "value": {}}})",
     "s.json: path \"qos/config\": needs a \"type\" string"},
    {"type that is null", R"({"qos/config": {"type": null}})",
     "s.json: path \"qos/config\": needs a \"type\" string"},
    {"type that is a list", R"({"qos/config": {"type": ["Qos::Config"]}})",
     "s.json: path \"qos/config\": needs a \"type\" string"},
    {"directory entry whose type is no string",
     R"({"qos/input/config": {"type": "Kiv::Dir", "value": {"cli": {"type": {"name": 1}}}}})",
     "s.json: path \"qos/input/config\", attribute \"cli\": a directory entry needs a "
     "\"type\" string"},
    {"misspelt key of an entry", R"({"qos/config": {"type": "Qos::Config", "valeu": {}}})",
     "s.json: path \"qos/config\": unknown key \"valeu\" (an entry holds type and value)"},
    {"state that is no object", "[]",
     "s.json: expected one JSON object of paths to {\"type\", \"value\"}"},
};

class BadStateTest : public testing::TestWithParam<BadState> {};

TEST_P(BadStateTest, NamesFilePathAndAttribute) {
   EXPECT_EQ(faultOf(GetParam().state), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(StateFile, BadStateTest, testing::ValuesIn(badStates),
                         [](auto const& info) {
                            std::string name;
                            for (char c : std::string(info.param.what))
                               name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                            return name;
                         });

TEST(StateFile, KeyThatDoesNotParseNamesTheKey) {
   auto fault = faultOf(R"({"qos/config": {"type": "Qos::Config",
                            "value": {"intfConfig": {"Ethernet-x": {}}}}})");
   EXPECT_TRUE(
       fault.starts_with("s.json: path \"qos/config\", attribute \"intfConfig/Ethernet-x\": "))
       << fault;
}

TEST(StateFile, MalformedJsonNamesLineAndColumn) {
   try {
      Host::parseJson("{\n  \"qos/config\": \n}", "s.json");
      FAIL() << "no fault";
   } catch (InputError const& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(
          "s.json: malformed JSON: parse error at line 3, column 1: "))
          << e.what();
   }
}

TEST(StateFile, UnreadableFileIsNamed) {
   EXPECT_THROW(
       {
          try {
             Host::readJsonFile("/nonexistent/state.json");
          } catch (InputError const& e) {
             EXPECT_STREQ(e.what(), "/nonexistent/state.json: cannot be read");
             throw;
          }
       },
       InputError);
}

TEST(StateFile, LoadsEntitiesWhereTheAgentFindsThem) {
   auto const state = Host::parseJson(R"({
      "qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"configPriority": 7}},
      "qos/input/config": {"type": "Kiv::Dir"},
      "qos/config": {"type": "Qos::Config",
                     "value": {"intfConfig": {"Ethernet1/2": {"trustMode": 1}}}}
   })",
                                      "s.json");
   auto em = Vantor::EntityManager::EntityManagerIs();
   for (auto const& [path, e] : Host::entitiesFromState(state, "s.json", KnownPaths("", 0)))
      em->entityIs(path, e);

   auto cli = em->lookup<Qos::Input::Config>("qos/input/config/cli");
   ASSERT_TRUE(cli);
   EXPECT_EQ(cli->configPriority(), 7u);
   EXPECT_EQ(cli->name(), "cli");
   auto dir = em->lookup<Kiv::Dir>("qos/input/config");
   ASSERT_TRUE(dir);
   EXPECT_EQ(dir->entry("cli"), cli) << "an entry below a directory is the directory's entry";
   auto config = em->lookup<Qos::Config>("qos/config");
   ASSERT_TRUE(config);
   auto intf = config->intfConfig(Plexa::IntfId("Ethernet1/2"));
   ASSERT_TRUE(intf);
   EXPECT_EQ(intf->trustMode(), Qos::TrustMode::trustDscp_);
}

TEST(KnownPaths, EveryMountedTypeIsRegistered) {
   KnownPaths const known("", 0);
   EXPECT_EQ(known.paths().size(), 42u) << "forty mounts and two local directories";
   for (auto const& p : known.paths())
      EXPECT_TRUE(Kiv::TypeRegistry::instance().find(p.type)) << p.path << ": " << p.type;
}

TEST(KnownPaths, RootPathAndCellAreSubstituted) {
   KnownPaths const known("agent/Qos", 65535);
   EXPECT_TRUE(known.find("agent/Qos/qos/intfToLagMap"));
   EXPECT_TRUE(known.find("agent/Qos/stageAgentStatus/boot/Qos"));
   EXPECT_FALSE(known.find("/qos/intfToLagMap"));
   EXPECT_EQ(
       known.refusal("cell/65535/qos/hardware/status/slice/FixedSystem", "Qos::SliceHwStatus"), "")
       << "an entry of a mounted directory takes any type";
   EXPECT_NE(known.refusal("cell/0/qos/hardware/status/slice/FixedSystem", "Qos::SliceHwStatus"),
             "");

   KnownPaths const noRoot("", 0);
   EXPECT_TRUE(noRoot.find("/qos/intfToLagMap")) << "an empty root path leaves the slash";
}

TEST(KnownPaths, DerivedTypesFitTheirBase) {
   KnownPaths const known("", 0);
   EXPECT_EQ(known.refusal("qos/input/config", "Kiv::Dir"), "");
   EXPECT_EQ(known.refusal("qos/input/config", "Interface::AllEthPhyIntfStatusDir"), "");
   EXPECT_NE(known.refusal("interface/status/eth/lag", "Kiv::Dir"), "")
       << "a plain directory lacks what the agent reads there";
}

}  // namespace
