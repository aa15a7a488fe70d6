// Timed changes: reading and checking a change file, removing entries by
// their attribute path, and applying changes at their times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Changes.h"
#include "host/InputError.h"
#include "host/KnownPaths.h"
#include "host/Run.h"
#include "host/StateFile.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Stage/StageEntities.h"

namespace {

using Host::InputError;
using Json = nlohmann::json;

// Builds the typed key that the intfConfig accessors take, so the tests can name a port as plain
// text.
Plexa::IntfId intf(char const* name) {
   return Plexa::IntfId(name);
}

// A configuration (or an input, which holds the same) with two ports (one
// named with a slash), queues, a table slot and an optional value.
template <class T = Qos::Config>
Pelko::Ptr<T> sampleConfig() {
   // Works for both model classes because each has a static ConfigIs and the attributes named in
   // the JSON below.
   auto config = T::ConfigIs("config");
   // Ethernet1 is a prefix of Ethernet1/2, so the path intfConfig/Ethernet1/2 could also be read
   // as something called 2 inside Ethernet1. The pairs (two queues, two priorities, two profiles)
   // let a test delete one and see that the other stays. Removing or adding an entry here changes
   // the sizes the delete tests expect.
   Kiv::entityFromJson(*config, Json::parse(R"({
      "intfConfig": {
         "Ethernet1": {"trustMode": 1, "txQueueConfig": {"3:0": {}, "4:0": {}}},
         "Ethernet1/2": {"trustMode": 0}
      },
      "dscpToTcMap": {"46": 5},
      "globalEcnConfig": {"minThreshold": 10, "maxThreshold": 20},
      "hwMonitoredPri": {"3": true, "4": false},
      "policingConfig": {"profile": {"gold": {}, "silver": {}}}
   })"));
   return config;
}

// Turns the outcome of a delete into one string to compare: the place, a colon and the reason, or
// "no fault". A delete that succeeds has really changed the entity, so later checks in the same
// test see its effect. Exceptions other than JsonError pass through and fail the test.
std::string deleteFault(Kiv::Entity& e, std::string const& path) {
   try {
      Host::deleteEntry(e, path);
   } catch (Kiv::JsonError const& err) {
      // The place is the part of the path that the delete had reached when it failed, which can be
      // shorter than the path given. For an empty path it is empty too, and the text then begins
      // with the colon.
      return err.where() + ": " + err.reason();
   }
   return "no fault";
}

TEST(DeleteEntry, RemovesEntriesWhoseKeysHoldSlashes) {
   auto config = sampleConfig();
   // The rest of the path after intfConfig has to match as one key. Cut at the slash it would lead
   // into Ethernet1, which is present as well, so both ports are checked afterwards.
   Host::deleteEntry(*config, "intfConfig/Ethernet1/2");
   EXPECT_FALSE(config->intfConfig(intf("Ethernet1/2")));
   EXPECT_TRUE(config->intfConfig(intf("Ethernet1"))) << "the longer key was meant";

   // Goes through the entry Ethernet1 into its own collection. Of the queues 3:0 and 4:0 one is
   // left, hence the size of 1 below.
   Host::deleteEntry(*config, "intfConfig/Ethernet1/txQueueConfig/3:0");
   auto e1 = config->intfConfig(intf("Ethernet1"));
   ASSERT_TRUE(e1);
   EXPECT_EQ(e1->txQueueConfigSize(), 1u);
   EXPECT_EQ(e1->trustMode(), Qos::TrustMode::trustDscp_) << "the rest of the entry stays";
}

// The deletes act on one configuration, one after another, and later expectations count on the
// earlier ones, so the order of the steps matters.
TEST(DeleteEntry, RemovesOptionalValuesTableSlotsAndWholeCollections) {
   auto config = sampleConfig();
   Host::deleteEntry(*config, "globalEcnConfig");
   EXPECT_FALSE(config->globalEcnConfig());
   // A table slot is not taken away as a map entry is: deleting it puts the slot back to the
   // table's default, which is what reading DSCP 46 then gives.
   Host::deleteEntry(*config, "dscpToTcMap/46");
   EXPECT_EQ(config->dscpToTcMap(Qos::Dscp(46)), Qos::Config::dscpToTcMapDefault());
   // A path that ends at the collection's name, with no key after it, empties the whole
   // collection: both ports go at once.
   Host::deleteEntry(*config, "intfConfig");
   EXPECT_EQ(config->intfConfigSize(), 0u);
   // Two priorities were set, 3 and 4. The one with the value false still counts as an entry, so
   // the size goes from 2 to 1.
   Host::deleteEntry(*config, "hwMonitoredPri/3");
   EXPECT_EQ(config->hwMonitoredPriSize(), 1u);
   // Slot 46 was deleted above, so a second delete is refused rather than passing as a change that
   // does nothing.
   EXPECT_EQ(deleteFault(*config, "dscpToTcMap/46"), "dscpToTcMap/46: nothing there to delete")
       << "a slot back at its default holds nothing";

   // Inside a nested entity, and the nested entity itself.
   Host::deleteEntry(*config, "policingConfig/profile/gold");
   // Deleting gold must leave its parent in place, with silver as the single profile.
   ASSERT_TRUE(config->policingConfig());
   EXPECT_EQ(config->policingConfig()->profileSize(), 1u);
   Host::deleteEntry(*config, "policingConfig");
   EXPECT_FALSE(config->policingConfig());
   // The nested entity is already gone, so the fault names policingConfig, the first step of the
   // path that leads nowhere, and not the full path.
   EXPECT_EQ(deleteFault(*config, "policingConfig/profile"),
             "policingConfig: nothing there to delete");
}

// Each refused delete must leave the configuration as it was. Walking a path may look entries up
// but must not make them on the way.
TEST(DeleteEntry, RefusesWhatCannotBeRemovedAndCreatesNothing) {
   auto config = sampleConfig();
   EXPECT_EQ(deleteFault(*config, "intfConfig/Ethernet9"),
             "intfConfig/Ethernet9: nothing there to delete");
   // A lookup that created the missing port would still give the right message above, so the
   // absence is checked separately.
   EXPECT_FALSE(config->intfConfig(intf("Ethernet9")));
   // Ethernet1 exists here and just the queue is missing, so the place runs down to the queue's
   // key.
   EXPECT_EQ(deleteFault(*config, "intfConfig/Ethernet1/txQueueConfig/7:0"),
             "intfConfig/Ethernet1/txQueueConfig/7:0: nothing there to delete");
   // trustMode is a plain attribute with no state of being absent, unlike the optional
   // globalEcnConfig, so it can be overwritten but not deleted.
   EXPECT_EQ(deleteFault(*config, "intfConfig/Ethernet1/trustMode"),
             "intfConfig/Ethernet1/trustMode: a value is set, not deleted: write it whole in "
             "\"value\"");
   // The sample sets trustMode to 1, which is trustDscp_. The refused delete must not have reset
   // it.
   EXPECT_EQ(config->intfConfig(intf("Ethernet1"))->trustMode(), Qos::TrustMode::trustDscp_);
   EXPECT_EQ(deleteFault(*config, ""), ": nothing to delete: the path is empty");

   // Another entity type is used here for its set attribute. The step is added first, so the
   // refusal is about sets and not about a missing member.
   auto stage = Stage::AgentStatus::AgentStatusIs("Qos");
   stage->completedStepIs("QosStatusUpdate");
   // The place stops at completedStep and leaves the member out, because the refusal concerns the
   // attribute as a whole.
   EXPECT_EQ(deleteFault(*stage, "completedStep/QosStatusUpdate"),
             "completedStep: the members of a set cannot be deleted one by one");
}

// The first part of the path is a directory entry's name and the rest is a path inside the entity
// it holds, so one delete crosses from the directory into the entity.
TEST(DeleteEntry, ReachesIntoDirectoryEntries) {
   auto dir = Kiv::Dir::DirIs("config");
   auto cli = Qos::Input::Config::ConfigIs("cli");
   Kiv::entityFromJson(*cli, Json::parse(R"({"intfConfig": {"Ethernet1": {}, "Ethernet2": {}}})"));
   dir->entryIs("cli", cli);

   // The directory holds the same entity that cli points to, not a copy, so the delete made
   // through the directory shows in cli: two ports become one.
   Host::deleteEntry(*dir, "cli/intfConfig/Ethernet1");
   EXPECT_EQ(cli->intfConfigSize(), 1u);
   EXPECT_EQ(deleteFault(*dir, "cli/intfConfig/Ethernet1"),
             "cli/intfConfig/Ethernet1: nothing there to delete");
   // With nothing after the entry's name the delete takes the entry out of the directory instead
   // of reaching into the entity.
   Host::deleteEntry(*dir, "cli");
   EXPECT_EQ(dir->entries(), 0u);
}

// Runs only the parse and its checks. No entity is made or changed, so each call stands alone and
// starts from the state it is given. The default state is empty, which leaves the path, the
// change's own type and earlier changes in the text to say what an entity is. Exceptions other
// than InputError pass through and fail the test.
std::string changeFault(std::string const& text, Json const& state = Json::object()) {
   try {
      Host::parseChanges(text, "c.txt", Host::KnownPaths("", 0), state);
   } catch (InputError const& e) {
      return e.what();
   }
   return "no fault";
}

// One row of the table below. The field what describes the case and becomes the test's name, text
// is the content of the change file, and message is the full result expected from changeFault,
// which is "no fault" for a text that must be accepted.
struct BadChange {
   char const* what;
   char const* text;
   char const* message;
};

// Messages are compared whole, so a rewording in the parser needs the same change here. Blank
// lines count towards the place: in the row where time goes back, the second change follows an
// empty line and is reported as c.txt:3. Changes are also checked in the light of those before
// them: the key 16:0 is refused on its own, while the hardware reports 0 traffic classes, but
// accepted after a change that sets numTrafficClasses to 17.
BadChange const badChanges[] = {
    {"malformed line", "{\"at\": 1,",
     "c.txt:1: malformed JSON: parse error at line 1, column 10: syntax error while parsing "
     "object key - unexpected end of input; expected string literal"},
    {"no object", "[1]", "c.txt:1: expected a JSON object"},
    {"unknown key", R"({"at": 1, "path": "qos/input/config/cli", "vlaue": {}})",
     "c.txt:1: unknown key \"vlaue\" (a change holds at, path, type, value, delete)"},
    {"no time", R"({"path": "qos/input/config/cli", "value": {}})",
     "c.txt:1: \"at\" must be a number of seconds from 0 to 1000000"},
    {"negative time", R"({"at": -1, "path": "qos/input/config/cli", "value": {}})",
     "c.txt:1: \"at\" must be a number of seconds from 0 to 1000000"},
    {"time going back",
     "{\"at\": 2, \"path\": \"qos/input/config/cli\", \"value\": {}}\n\n"
     "{\"at\": 1.5, \"path\": \"qos/input/config/cli\", \"value\": {}}",
     "c.txt:3: \"at\" 1.5 is before the change above it (2.0)"},
    {"no path", R"({"at": 1, "value": {}})", "c.txt:1: needs a \"path\" string"},
    {"unknown path", R"({"at": 1, "path": "qos/nothing", "value": {}})",
     "c.txt:1: path \"qos/nothing\": unknown path: the agent neither mounts it nor finds it in a "
     "directory"},
    {"nothing to do", R"({"at": 1, "path": "qos/input/config/cli"})",
     "c.txt:1: a change needs a \"value\" or a \"delete\""},
    {"unknown attribute in a value",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"intfConfig": {"Ethernet1": {"trust": 1}}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"intfConfig/Ethernet1/trust\": unknown "
     "attribute"},
    {"value out of range",
     R"({"at": 1, "path": "qos/hardware/status/global", "value": {"numHwTxQueues": -1}})",
     "c.txt:1: path \"qos/hardware/status/global\", attribute \"numHwTxQueues\": expected an "
     "integer from 0 to 255, got -1"},
    {"unknown attribute in a delete",
     R"({"at": 1, "path": "qos/input/config/cli", "delete": ["intfConfigs/Ethernet1"]})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"intfConfigs\": unknown attribute"},
    {"delete that is no list",
     R"({"at": 1, "path": "qos/input/config/cli", "delete": "intfConfig"})",
     "c.txt:1: \"delete\" must be an array of attribute paths (\"intfConfig/Ethernet1\")"},
    {"type that does not fit",
     R"({"at": 1, "path": "qos/input/config/cli", "type": "Qos::Status", "value": {}})",
     "c.txt:1: path \"qos/input/config/cli\": type Qos::Status does not fit the path, which holds "
     "a Qos::Input::Config"},
    {"type that is no string",
     R"({"at": 1, "path": "qos/input/config/other", "type": 5, "value": {}})",
     "c.txt:1: path \"qos/input/config/other\": needs a \"type\" string"},
    {"entry of a directory whose entries the agent does not read",
     R"({"at": 1, "path": "qos/profile/other", "type": "Qos::Config", "value": {}})",
     "c.txt:1: path \"qos/profile/other\": unknown path: the agent reads no entries of the "
     "directory \"qos/profile\""},
    {"directory entry of another type",
     R"({"at": 1, "path": "qos/hardware/acl/status/slice/slice0", "type": "Qos::Config",)"
     R"( "value": {}})",
     "c.txt:1: path \"qos/hardware/acl/status/slice/slice0\": type Qos::Config does not fit the "
     "path, which holds a Qos::AclSliceHwStatus"},
    {"directory entry of another type, in the directory",
     R"({"at": 1, "path": "acl/config/input", "value": {"x": {"type": "Qos::Config"}}})",
     "c.txt:1: path \"acl/config/input\", attribute \"x\": type Qos::Config does not fit the "
     "path, which holds a Acl::Input::Config"},
    // The agent owns what it writes: a change of it while it runs would
    // break what its machines rely on.
    {"delete of the agent's own status",
     R"({"at": 1, "path": "qos/status", "delete": ["cmapType/1/cmap/cm-a"]})",
     "c.txt:1: path \"qos/status\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"value of the agent's own configuration",
     R"({"at": 1, "path": "qos/config", "value": {"pfcGlobalEnabled": true}})",
     "c.txt:1: path \"qos/config\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"delete of the policing status itself",
     R"({"at": 1, "path": "qos/status", "delete": ["policingStatus"]})",
     "c.txt:1: path \"qos/status\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"policing status beside another status",
     R"({"at": 1, "path": "qos/status", "value": {"policingStatus": {}, "pfcGlobalEnabled": true}})",
     "c.txt:1: path \"qos/status\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"policing status, which the agent's request task applies",
     R"({"at": 1, "path": "qos/status", "value": {"policingStatus": {"profile": {"p2": {}}}}})",
     "c.txt:1: path \"qos/status\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"delete inside the policing status",
     R"({"at": 1, "path": "qos/status", "delete": ["policingStatus/profile/p1"]})",
     "c.txt:1: path \"qos/status\": the agent writes this path: no timed change may write it "
     "while the agent runs (a state may hold what an earlier run left there)"},
    {"time-stamping request, which the agent makes",
     R"({"at": 1, "path": "ptpTimeSync/featureConfig/Qos", "value": {}})",
     "c.txt:1: path \"ptpTimeSync/featureConfig/Qos\": the agent writes this path: no timed "
     "change may write it while the agent runs (a state may hold what an earlier run left "
     "there)"},
    // Values the data model bounds, as in a state.
    {"range that runs backwards",
     R"({"at": 1, "path": "qos/acl/input/cli", "value": {"cmapType": {"1": {"cmap": {"cm": {)"
     R"( "match": {"5": {"mplsTrafficClassVal": {"mplsTrafficClassColl": {"5-2": true}}}}}}}}}})",
     "c.txt:1: path \"qos/acl/input/cli\", attribute "
     "\"cmapType/1/cmap/cm/match/5/mplsTrafficClassVal/mplsTrafficClassC...\": "
     "Qos::MplsTrafficClassRange: 5-2 runs backwards: the lower end comes first (2-5)"},
    {"percent shape rate without its rate",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"intfConfig": {"Ethernet1": {)"
     R"( "txQueueConfig": {"3:0": {"shapeRate": {"rate": 5000, "percent": 40}}}}}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute "
     "\"intfConfig/Ethernet1/txQueueConfig/3:0/shapeRate\": a shape rate of 40 percent carries "
     "the percent in rate too: write {\"rate\": 40, \"percent\": 40} (percent 101 for a rate in "
     "its unit)"},
    {"slot of the unset DSCP",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"dscpToTcMap": {"64": 1}}})",
     "no fault"},
    {"traffic class 16 in a named-map key",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"tcToCosNamedMap": {"m": {)"
     R"( "tcToCosNamedMap": {"16:0": {"cos": 1, "dei": 0}}}}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute "
     "\"tcToCosNamedMap/m/tcToCosNamedMap/16:0\": "
     "Qos::TrafficClass 16 is the unset value, which names no entry (a key is from 0 to 15, or to "
     "16 "
     "where the hardware reports 17 traffic classes; it reports 0)"},
    {"traffic class 16 in a named-map key once the hardware reports 17",
     "{\"at\": 1, \"path\": \"qos/hardware/status/global\", \"value\": {\"numTrafficClasses\": "
     "17}}\n"
     R"({"at": 2, "path": "qos/input/config/cli", "value": {"tcToCosNamedMap": {"m": {)"
     R"( "tcToCosNamedMap": {"16:0": {"cos": 1, "dei": 0}}}}}})",
     "no fault"},
    {"service policy of the empty policy-map name",
     R"({"at": 1, "path": "qos/input/config/qosProfile", "type": "Qos::Input::Config",)"
     R"( "value": {"servicePolicyConfig": {"1:0:": {}}}})",
     "c.txt:1: path \"qos/input/config/qosProfile\", attribute \"servicePolicyConfig/1:0:\": "
     "Qos::ServicePolicyKey: the empty policy-map name names no entry and is no key"},
    {"duration field of a record",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"watchdogRecoveryCfg": {)"
     R"( "recoveryTime": "never"}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"watchdogRecoveryCfg/recoveryTime\": "
     "expected a number of seconds from 0 on, or \"inf\", got \"never\""},
    // What must be accepted.
    {"change timed at the longest run",
     R"({"at": 1000000, "path": "qos/input/config/cli", "value": {}})", "no fault"},
    {"directory entry of the type its directory holds",
     R"({"at": 1, "path": "qos/input/config/other", "value": {"configPriority": 3}})", "no fault"},
    {"never inside a record",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"watchdogRecoveryCfg": {)"
     R"( "recoveryTime": "inf"}}})",
     "no fault"},
    // What the platform never writes, refused before the agent runs.
    {"time beyond the longest run", R"({"at": 1e7, "path": "qos/input/config/cli", "value": {}})",
     "c.txt:1: \"at\" must be a number of seconds from 0 to 1000000"},
    {"number beyond a double",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"watchdogTimeout": 1e400}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"watchdogTimeout\": a number beyond the "
     "range of a "
     "double"},
    {"time beyond a double", R"({"at": 1e400, "path": "qos/input/config/cli", "value": {}})",
     "c.txt:1: key \"at\": a number beyond the range of a double"},
    {"enumeration value that names no member",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"intfConfig": {"Ethernet1": {"trustMode": 9}}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"intfConfig/Ethernet1/trustMode\": "
     "Qos::TrustMode: "
     "9 names no member (0 trustCos_, 1 trustDscp_, 2 untrusted_, 3 trustModeUnset_)"},
    {"key given twice",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"dscpToTcMap": {"4": 1, "4": 2}}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"dscpToTcMap/4\": the key \"4\" is given "
     "twice"},
    {"NaN duration",
     R"({"at": 1, "path": "qos/input/config/cli", "value": {"watchdogTimeout": "nan"}})",
     "c.txt:1: path \"qos/input/config/cli\", attribute \"watchdogTimeout\": expected a number of "
     "seconds "
     "from 0 on, or \"inf\", got \"nan\""},
    {"LAG as its own member",
     R"({"at": 1, "path": "lag/input/config/cli", "value": {"phyIntf": {"Port-Channel1": {}}}})",
     "c.txt:1: path \"lag/input/config/cli\", attribute \"phyIntf/Port-Channel1\": a LAG member "
     "is an Ethernet port: not a peer port, a sub-interface or a LAG"},
    {"directory entry of a type its own path refuses",
     R"({"at": 1, "path": "qos/input/config", "value": {"cli": {"type": "Qos::Status"}}})",
     "c.txt:1: path \"qos/input/config\", attribute \"cli\": type Qos::Status does not fit the "
     "path, which holds a Qos::Input::Config"},
};

// Carries no state of its own; it exists to give each row of the table to the test as a parameter.
class BadChangeTest : public testing::TestWithParam<BadChange> {};

TEST_P(BadChangeTest, NamesFileLineAndPlace) {
   // Accepted and refused rows go through the same comparison, since changeFault answers "no
   // fault" when the parse succeeds. The state is left at its empty default, so a row has to bring
   // along what it depends on.
   EXPECT_EQ(changeFault(GetParam().text), GetParam().message);
}

// The last argument names each test after its row, so a failure shows the case in words and not
// just an index.
INSTANTIATE_TEST_SUITE_P(Changes, BadChangeTest, testing::ValuesIn(badChanges),
                         [](auto const& info) {
                            // GoogleTest wants parameter names that are unique and made of
                            // letters, digits and underscores. Two descriptions that differ only
                            // in punctuation would therefore collide.
                            std::string name;
                            // Each character that is not a letter or digit becomes one underscore,
                            // so "no path" gives no_path, and a comma followed by a space gives
                            // two. The cast to unsigned char is needed because isalnum is
                            // undefined for negative values, which a plain char can hold.
                            for (char c : std::string(info.param.what))
                               name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                            return name;
                         });

// The values named by the first two deletes are present in the state, so they are refused for what
// they are and not for being absent. The parse alone finds this, before any change is applied.
TEST(Changes, DeletingAValueIsRefusedBeforeTheRun) {
   auto const state =
       Json::parse(R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {
      "intfConfig": {"Ethernet1": {"shapeRate": {"rate": 5}}},
      "ecnDelayThreshold": {"unit": 1, "threshold": 10}}}})");
   // shapeRate is a record that is set as one value. It gets the same answer as a plain number
   // such as trustMode would, although it has fields inside.
   EXPECT_EQ(
       changeFault(
           R"({"at": 1, "path": "qos/input/config/cli", "delete": ["intfConfig/Ethernet1/shapeRate"]})",
           state),
       "c.txt:1: path \"qos/input/config/cli\", attribute \"intfConfig/Ethernet1/shapeRate\": a "
       "value is "
       "set, not deleted: write it whole in \"value\"");
   // This path goes one step further, to a field within a record, and has a message of its own:
   // the field can change only by writing the whole record again.
   EXPECT_EQ(
       changeFault(
           R"({"at": 1, "path": "qos/input/config/cli", "delete": ["ecnDelayThreshold/unit"]})",
           state),
       "c.txt:1: path \"qos/input/config/cli\", attribute \"ecnDelayThreshold/unit\": a part of a "
       "value "
       "is set with the whole value, not deleted: write the value whole in \"value\"");
   // The counterpart that must pass: Ethernet1 is an entry of a collection, so it can be deleted
   // along with the shape rate inside it.
   EXPECT_EQ(changeFault(
                 R"({"at": 1, "path": "qos/input/config/cli", "delete": ["intfConfig/Ethernet1"]})",
                 state),
             "no fault");
}

// A change may leave out its type when the entity at its path is already known, from the state or
// from an earlier change. The tests use a wrong attribute name as a probe: it can be reported as
// unknown only if the parser has found the type.
TEST(Changes, TypeComesFromTheStateOrAnEarlierChange) {
   auto const state =
       Json::parse(R"({"qos/input/config/other": {"type": "Qos::Input::Config", "value": {}}})");
   EXPECT_EQ(changeFault(R"({"at": 1, "path": "qos/input/config/other", "value": {"priority": 3}})",
                         state),
             "c.txt:1: path \"qos/input/config/other\", attribute \"priority\": unknown attribute")
       << "checked against the state's type";
   // The same change without the wrong attribute passes, which shows that the missing type was not
   // itself a fault.
   EXPECT_EQ(changeFault(R"({"at": 1, "path": "qos/input/config/other", "value": {}})", state),
             "no fault");
   // No state is passed here, so the type can come only from the first change. The second omits
   // it, and its fault is reported at c.txt:2.
   EXPECT_EQ(
       changeFault(
           R"({"at": 1, "path": "qos/input/config/new", "type": "Qos::Input::Config", "value": {}})"
           "\n"
           R"({"at": 2, "path": "qos/input/config/new", "value": {"nope": 1}})"),
       "c.txt:2: path \"qos/input/config/new\", attribute \"nope\": unknown attribute");
}

// Records when the configuration published which attribute.
struct Watch {
   // Static because the callback captures nothing and so cannot reach a particular Watch. The list
   // outlives each watcher and is shared by all of them, so a test has to clear it before it
   // subscribes.
   static inline std::vector<std::pair<Pelko::Duration, Pelko::FieldId>> seen;
   // Notes the loop's time at the moment of publishing together with the attribute's id, so a test
   // can check both when a change was applied and what it touched.
   Pelko::Subscriber sub{
       nullptr, [](Pelko::Publisher const*, Pelko::Subscriber*, Pelko::FieldId attr, void const*,
                   void const*) { seen.emplace_back(Kiv::EventLoop::instance().now(), attr); }};
};

TEST(Changes, AppliedAtTheirTimesThenTheClockRunsOn) {
   // The loop is a single instance shared with other tests in the process, so its clock need not
   // stand at zero here. That is why the times below are measured from start.
   auto& loop = Kiv::EventLoop::instance();
   auto em = Vantor::EntityManager::EntityManagerIs();
   auto config = sampleConfig<Qos::Input::Config>();
   em->entityIs("qos/input/config/cli", config);
   Watch watch;
   Watch::seen.clear();
   // Subscribing after the sample has been filled keeps the writes that built it out of the list.
   config->publisher().subscriberAdd(&watch.sub);

   // Two changes share the time 2, which is allowed: a time may repeat but not go back. The third
   // names a path that holds no entity yet and so brings its type with it.
   auto const changes = Host::parseChanges(
       "{\"at\": 0.5, \"path\": \"qos/input/config/cli\", \"value\": {\"pfcGlobalEnabled\": "
       "true}}\n"
       "{\"at\": 2, \"path\": \"qos/input/config/cli\", \"delete\": [\"intfConfig/Ethernet1/2\"]}\n"
       "{\"at\": 2, \"path\": \"qos/input/config/x\", \"type\": \"Qos::Input::Config\", "
       "\"value\": {\"configPriority\": 9}}\n",
       "c.txt", Host::KnownPaths("", 0), Json::object());
   // Times in a change file count from the moment the run begins, so this is read right before
   // runChanges.
   auto const start = loop.now();
   // The last change is due at 2 and the run lasts 3 seconds, which leaves one second for the
   // clock to run on with no change to apply.
   Host::runChanges(*em, changes, 3.0, "c.txt");

   using Attr = Qos::Input::Config::Attr;
   // Exactly two events are expected. Removing the port is published as a change of the collection
   // attribute intfConfig, and the third change does not show because it writes another entity,
   // which has no watcher.
   EXPECT_EQ(Watch::seen,
             (std::vector<std::pair<Pelko::Duration, Pelko::FieldId>>{
                 {start + 0.5, Attr::pfcGlobalEnabled}, {start + 2, Attr::intfConfig}}));
   EXPECT_FALSE(config->intfConfig(intf("Ethernet1/2")));
   // The entity was never registered by the test, so finding it here means that the run created it
   // at its path.
   auto made = em->lookup<Qos::Input::Config>("qos/input/config/x");
   ASSERT_TRUE(made) << "a change with a type makes the entity";
   EXPECT_EQ(made->configPriority(), 9u);
   // The clock has to stop at the end of the run time, start plus 3, and not at the last change,
   // start plus 2.
   EXPECT_EQ(loop.now(), start + 3);
}

// Records the names of the attributes an entity publishes, in order.
struct Writes {
   // Shared by all watchers, as in Watch, so it is cleared before use.
   static inline std::vector<std::string> seen;
   Pelko::Subscriber sub{
       nullptr, [](Pelko::Publisher const*, Pelko::Subscriber*, Pelko::FieldId attr, void const*,
                   void const*) {
          // The callback receives an id only, so the name is looked up in the type information of
          // NamedPolicerConfig. The watcher therefore suits that type alone; an id that matches
          // none of its attributes adds nothing to the list.
          for (auto const& a : Qos::NamedPolicerConfig::typeInfoStatic().allAttrs())
             if (a.id == attr) seen.emplace_back(a.name);
       }};
};

// A writer raises a commit counter after the data it commits: a line is
// written in its own order, down into the entries it names, with a new
// entry's creation arguments first.
TEST(Changes, ALineIsWrittenInItsOwnOrder) {
   auto acl = Qos::Input::AclConfig::AclConfigIs("cli");
   // This first read creates np. It comes before the subscription, so its write of cir is not
   // among those recorded.
   Host::readEntity(*acl, Host::parseJson(R"({"namedPolicer": {"np": {"cir": 700}}})", "s"));
   auto np = acl->namedPolicer("np");
   ASSERT_TRUE(np);
   Writes watch;
   Writes::seen.clear();
   np->publisher().subscriberAdd(&watch.sub);

   // The attributes of np are deliberately not in alphabetical order: sorted, paramChangeVersion
   // would come first and not last, so a reader that loses the written order fails. For np2 the
   // name, which it is created with, stands after cir, so it has to be picked out before the entry
   // can be made.
   Host::readEntity(*acl, Host::parseJson(R"({"namedPolicer": {
      "np": {"pir": 1200, "uniqueId": 99, "pirUnit": 2, "paramChangeVersion": 1},
      "np2": {"cir": 5, "policerName": "np2", "version": 1}}})",
                                          "c"));
   // Lists the writes to np alone. The new entry np2 publishes through itself and is checked by
   // its final values below.
   EXPECT_EQ(Writes::seen,
             (std::vector<std::string>{"pir", "uniqueId", "pirUnit", "paramChangeVersion"}));
   auto np2 = acl->namedPolicer("np2");
   ASSERT_TRUE(np2);
   EXPECT_EQ(np2->cir(), 5u);
   EXPECT_EQ(np2->version(), 1u);

   // The key np already fixes the policer's name, so a policerName of x contradicts it and has to
   // be refused instead of renaming the entry.
   try {
      Host::readEntity(*acl,
                       Host::parseJson(R"({"namedPolicer": {"np": {"policerName": "x"}}})", "c"));
      // Reached only if the read went through; without it a missing exception would let the test
      // pass.
      FAIL() << "no fault";
   } catch (Kiv::JsonError const& e) {
      EXPECT_EQ(e.where(), "namedPolicer/np/policerName") << "a key argument names its entry";
   }
}

// Some faults depend on what exists when a change is due, so the parse lets both of these deletes
// through and applyChange reports them. Each message must still lead back to the change's own
// place in the file.
TEST(Changes, FaultsWhenTheyRunNameTheLine) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   // The sample has Ethernet1 and Ethernet1/2 but no Ethernet7, and nothing is registered at the
   // qosProfile path, which sets up one fault for each change below.
   em->entityIs("qos/input/config/cli", sampleConfig<Qos::Input::Config>());
   auto const changes = Host::parseChanges(
       "{\"at\": 0, \"path\": \"qos/input/config/cli\", \"delete\": [\"intfConfig/Ethernet7\"]}\n"
       "{\"at\": 0, \"path\": \"qos/input/config/qosProfile\", \"delete\": "
       "[\"intfConfig/Ethernet7\"]}\n",
       "c.txt", Host::KnownPaths("", 0), Json::object());
   try {
      // Applies the change directly, with no event loop or waiting for its time. The file name is
      // passed again because the message needs it.
      Host::applyChange(*em, changes.at(0), "c.txt");
      FAIL() << "no fault";
   } catch (InputError const& e) {
      EXPECT_STREQ(
          e.what(),
          "c.txt:1: path \"qos/input/config/cli\", attribute \"intfConfig/Ethernet7\": nothing "
          "there to delete");
   }
   try {
      Host::applyChange(*em, changes.at(1), "c.txt");
      FAIL() << "no fault";
   } catch (InputError const& e) {
      // The entity itself is missing, so the message names the path and no attribute: the delete
      // never gets as far as looking for the port.
      EXPECT_STREQ(e.what(),
                   "c.txt:2: path \"qos/input/config/qosProfile\": holds no entity at this time");
   }
}

// The run time is compared with the changes up front, so a change that could never be reached is
// reported before anything runs. The one change at 5 seconds is tried with no limit, a limit equal
// to it and a lower one.
TEST(Changes, ChangeAfterTheRunTimeIsRefusedBeforehand) {
   auto const changes =
       Host::parseChanges("{\"at\": 5, \"path\": \"qos/input/config/cli\", \"value\": {}}", "c.txt",
                          Host::KnownPaths("", 0), Json::object());
   // Without a run time there is no end for a change to fall after, so the check has nothing to
   // refuse.
   EXPECT_NO_THROW(Host::checkRunFor(changes, std::nullopt, "c.txt"));
   // The limit is inclusive: a change due at exactly the end of the run still belongs to it.
   EXPECT_NO_THROW(Host::checkRunFor(changes, 5.0, "c.txt"));
   try {
      Host::checkRunFor(changes, 4.0, "c.txt");
      FAIL() << "no fault";
   } catch (InputError const& e) {
      // The message gives both times, 5 and 4, as whole numbers without decimals, although the
      // limit is passed as 4.0.
      EXPECT_STREQ(e.what(), "c.txt:1: the change at 5 s comes after --run-for 4 s");
   }
}

}  // namespace
