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

// Runs both reading steps, the parse of the text and the making of entities from it, and turns the
// result into a string. A fault from either step comes back as its message and a state that loads
// comes back as "no fault", so accepted and refused states can share one table. The paths are
// those of an empty root path and cell 0. An exception of a type other than InputError is not
// caught, so it fails the test that called.
std::string faultOf(std::string const& text) {
   KnownPaths const known("", 0);
   try {
      Host::entitiesFromState(Host::parseState(text, "s.json"), "s.json", known);
   } catch (InputError const& e) {
      return e.what();
   }
   return "no fault";
}

// One row of the table: a label, the state text to read and the result faultOf must give. A row
// that must load has "no fault" as its message.
struct BadState {
   // Also becomes the test's name once characters other than letters and digits are turned into
   // underscores, so two labels may not differ in punctuation alone.
   char const* what;
   char const* state;
   char const* message;  // the whole text, file and path first
};

// Rows with related values mark where a limit lies. With 17 traffic classes reported, the
// named-map key "16:0" loads; with 16 it is refused, since 16 is then the unset value; "17:0" is
// refused even when 18 are reported. The check thus needs a second entity of the same state. In
// the accepted row the maps are written before the hardware status, so the result may not hang on
// which of the two the text gives first.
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
    // What the platform never writes, refused before the agent could trip
    // over it.
    {"number beyond a double",
     R"({"qos/config": {"type": "Qos::Config", "value": {"watchdogTimeout": 1e400}}})",
     "s.json: path \"qos/config\", attribute \"watchdogTimeout\": a number beyond the range of "
     "a double"},
    {"enumeration value that names no member",
     R"({"qos/config": {"type": "Qos::Config",
         "value": {"intfConfig": {"Ethernet1": {"trustMode": 9}}}}})",
     "s.json: path \"qos/config\", attribute \"intfConfig/Ethernet1/trustMode\": Qos::TrustMode: "
     "9 names no member (0 trustCos_, 1 trustDscp_, 2 untrusted_, 3 trustModeUnset_)"},
    {"enumeration field of a value that names no member",
     R"({"qos/config": {"type": "Qos::Config",
         "value": {"intfConfig": {"Ethernet1": {"shapeRate": {"rate": 5, "unit": 7}}}}}})",
     "s.json: path \"qos/config\", attribute \"intfConfig/Ethernet1/shapeRate/unit\": "
     "Qos::ShapeRateUnit: 7 names no member (0 shapeRateKbps_, 1 shapeRatePps_)"},
    {"enumeration key that names no member",
     R"({"qos/status": {"type": "Qos::Status", "value": {"pmapType": {"5": {}}}}})",
     "s.json: path \"qos/status\", attribute \"pmapType/5\": Qos::MapType: 5 names no member (0 "
     "mapControlPlane_, 1 mapQos_, 2 mapPdp_)"},
    {"empty interface name as a key",
     R"({"qos/config": {"type": "Qos::Config", "value": {"intfConfig": {"": {}}}}})",
     "s.json: path \"qos/config\", attribute \"intfConfig\": Plexa::IntfId: the empty name names "
     "no interface and is no key"},
    // No entry is called "": an empty name as a value means none.
    {"empty policer profile name",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"policingConfig": {"profile": {"": {}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"policingConfig/profile\": "
     "InterfacePolicing::PolicerName: the empty name names no entry and is no key"},
    {"empty policer instance name",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"policingConfig": {"policerInstance": {"": {"profileName": "gold"}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"policingConfig/policerInstance\": "
     "InterfacePolicing::PolicerName: the empty name names no entry and is no key"},
    {"empty priority-group instance name",
     R"({"qos/config": {"type": "Qos::Config",
         "value": {"policingConfig": {"priorityGroupInstance": {"": {}}}}}})",
     "s.json: path \"qos/config\", attribute \"policingConfig/priorityGroupInstance\": "
     "InterfacePolicing::PolicerName: the empty name names no entry and is no key"},
    {"empty packet-size adjustment profile name",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"policingConfig": {"policerPktSizeAdjProfile": {"": {}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute "
     "\"policingConfig/policerPktSizeAdjProfile\": "
     "InterfacePolicing::PolicerPktSizeAdjProfileName: the empty name names no entry and is no "
     "key"},
    {"empty named policer name",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"namedPolicer": {"": {}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute \"namedPolicer\": Pelko::String: the empty "
     "name names no entry and is no key"},
    {"empty class-map name",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig",
         "value": {"cmapType": {"1": {"cmap": {"": {}}}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute \"cmapType/1/cmap\": Pelko::String: the "
     "empty name names no entry and is no key"},
    {"empty policy-map name",
     R"({"qos/status": {"type": "Qos::Status",
         "value": {"pmapType": {"1": {"pmap": {"": {}}}}}}})",
     "s.json: path \"qos/status\", attribute \"pmapType/1/pmap\": Pelko::String: the empty "
     "name names no entry and is no key"},
    {"service policy of the empty policy-map name",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"servicePolicyConfig": {"1:0:": {}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"servicePolicyConfig/1:0:\": "
     "Qos::ServicePolicyKey: the empty policy-map name names no entry and is no key"},
    {"empty policer name as a value",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"policingConfig": {
         "intfPolicer": {"Ethernet1": {"policerName": {"1": ""}}}}}}})",
     "no fault"},
    {"peer port as a LAG member",
     R"({"lag/input/config/cli": {"type": "Lag::Input::Config",
         "value": {"phyIntf": {"PeerEthernet1": {"lag": {"intfId": "Port-Channel1"}}}}}})",
     "s.json: path \"lag/input/config/cli\", attribute \"phyIntf/PeerEthernet1\": a LAG member is "
     "an Ethernet port: not a peer port, a sub-interface or a LAG"},
    {"sub-interface as a LAG member",
     R"({"lag/input/config/cli": {"type": "Lag::Input::Config",
         "value": {"phyIntf": {"Ethernet1.5": {"lag": {"intfId": "Port-Channel1"}}}}}})",
     "s.json: path \"lag/input/config/cli\", attribute \"phyIntf/Ethernet1.5\": a LAG member is "
     "an Ethernet port: not a peer port, a sub-interface or a LAG"},
    {"LAG as its own member",
     R"({"interface/status/eth/lag": {"type": "Interface::EthLagIntfStatusDir",
         "value": {"intfStatus": {"Port-Channel1": {"member": {"Port-Channel1": {}}}}}}})",
     "s.json: path \"interface/status/eth/lag\", attribute "
     "\"intfStatus/Port-Channel1/member/Port-Channel1\": a LAG member is an Ethernet port: not a "
     "peer port, a sub-interface or a LAG"},
    {"LAG that is an Ethernet port",
     R"({"lag/input/config/cli": {"type": "Lag::Input::Config",
         "value": {"phyIntf": {"Ethernet1": {"lag": {"intfId": "Ethernet2"}}}}}})",
     "s.json: path \"lag/input/config/cli\", attribute \"phyIntf/Ethernet1/lag/intfId\": a LAG is "
     "a Port-Channel, not a sub-interface or another kind of port"},
    {"LAG status of a sub-interface",
     R"({"interface/status/eth/lag": {"type": "Interface::EthLagIntfStatusDir",
         "value": {"intfStatus": {"Port-Channel1.2": {}}}}})",
     "s.json: path \"interface/status/eth/lag\", attribute \"intfStatus/Port-Channel1.2\": a LAG's "
     "status is a Port-Channel's, not a sub-interface's"},
    {"port status of a sub-interface",
     R"({"interface/status/eth/phy/all": {"type": "Interface::AllEthPhyIntfStatusDir",
         "value": {"intfStatus": {"Ethernet1.3": {}}}}})",
     "s.json: path \"interface/status/eth/phy/all\", attribute \"intfStatus/Ethernet1.3\": an "
     "Ethernet port's status is an Ethernet or peer port's, not a sub-interface's"},
    {"sub-interface status of a port",
     R"({"interface/status/subintf": {"type": "Interface::SubIntfStatusDir",
         "value": {"intfStatus": {"Ethernet1": {}}}}})",
     "s.json: path \"interface/status/subintf\", attribute \"intfStatus/Ethernet1\": a "
     "sub-interface status names a sub-interface (\"Ethernet1.10\")"},
    {"switched sub-interface",
     R"({"bridging/config": {"type": "Bridging::Config",
         "value": {"switchIntfConfig": {"Ethernet1.3": {}}}}})",
     "s.json: path \"bridging/config\", attribute \"switchIntfConfig/Ethernet1.3\": a switched "
     "interface is a port or a LAG, not a sub-interface"},
    {"directory entry of a type its own path refuses",
     R"({"qos/input/config": {"type": "Kiv::Dir",
         "value": {"cli": {"type": "Qos::Status", "value": {}}}}})",
     "s.json: path \"qos/input/config\", attribute \"cli\": type Qos::Status does not fit the "
     "path, which holds a Qos::Input::Config"},
    {"key given twice",
     R"({"qos/config": {"type": "Qos::Config", "value": {"dscpToTcMap": {"4": 1, "4": 2}}}})",
     "s.json: path \"qos/config\", attribute \"dscpToTcMap/4\": the key \"4\" is given twice"},
    {"path given twice",
     R"({"qos/config": {"type": "Qos::Config"}, "qos/config": {"type": "Qos::Config"}})",
     "s.json: path \"qos/config\": the key \"qos/config\" is given twice"},
    {"number key with a leading zero",
     R"({"qos/config": {"type": "Qos::Config", "value": {"dscpToTcMap": {"04": 1}}}})",
     "s.json: path \"qos/config\", attribute \"dscpToTcMap/04\": the key is written \"4\", not "
     "\"04\""},
    {"negative zero key",
     R"({"qos/config": {"type": "Qos::Config", "value": {"dscpToTcMap": {"-0": 1}}}})",
     "s.json: path \"qos/config\", attribute \"dscpToTcMap/-0\": the key is written \"0\", not "
     "\"-0\""},
    {"composite key with a leading zero",
     R"({"qos/config": {"type": "Qos::Config",
         "value": {"intfConfig": {"Ethernet1": {"txQueueConfig": {"03:0": {}}}}}}})",
     "s.json: path \"qos/config\", attribute \"intfConfig/Ethernet1/txQueueConfig/03:0\": the key "
     "is written \"3:0\", not \"03:0\""},
    {"NaN duration",
     R"({"qos/config": {"type": "Qos::Config", "value": {"watchdogTimeout": "nan"}}})",
     "s.json: path \"qos/config\", attribute \"watchdogTimeout\": expected a number of seconds "
     "from 0 on, or \"inf\", got \"nan\""},
    {"negative duration",
     R"({"qos/config": {"type": "Qos::Config", "value": {"watchdogTimeout": -1}}})",
     "s.json: path \"qos/config\", attribute \"watchdogTimeout\": expected a number of seconds "
     "from 0 on, or \"inf\", got -1"},
    {"minus infinite duration",
     R"({"qos/config": {"type": "Qos::Config", "value": {"watchdogTimeout": "-inf"}}})",
     "s.json: path \"qos/config\", attribute \"watchdogTimeout\": expected a number of seconds "
     "from 0 on, or \"inf\", got \"-inf\""},
    // A directory's entries are of the type its mount gives them.
    {"directory entry of another type, by its path",
     R"({"qos/input/config/other": {"type": "Qos::Status"}})",
     "s.json: path \"qos/input/config/other\": type Qos::Status does not fit the path, which "
     "holds a Qos::Input::Config"},
    {"directory entry of another type, in the directory",
     R"({"qos/hardware/acl/status/slice": {"type": "Kiv::Dir",
         "value": {"slice0": {"type": "Qos::Config"}}}})",
     "s.json: path \"qos/hardware/acl/status/slice\", attribute \"slice0\": type Qos::Config "
     "does not fit the path, which holds a Qos::AclSliceHwStatus"},
    {"entry of a directory whose entries the agent does not read",
     R"({"interface/status/eth/phy/all/x": {"type": "Qos::Config"}})",
     "s.json: path \"interface/status/eth/phy/all/x\": unknown path: the agent reads no entries "
     "of the directory \"interface/status/eth/phy/all\""},
    {"entry inside a directory whose entries the agent does not read",
     R"({"interface/status/eth/phy/all": {"type": "Interface::AllEthPhyIntfStatusDir",
         "value": {"x": {"type": "Qos::Config"}}}})",
     "s.json: path \"interface/status/eth/phy/all\", attribute \"x\": unknown path: the agent "
     "reads no entries of the directory \"interface/status/eth/phy/all\""},
    // Values the data model bounds.
    {"VLAN range beyond the VLAN ids",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"cmapType": {"1": {
         "cmap": {"cm": {"match": {"3": {"vlanValue": {"vlanColl": {"5000-5000": true}}}}}}}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute "
     "\"cmapType/1/cmap/cm/match/3/vlanValue/vlanColl/5000-5000\": Qos::VlanRange: 5000-5000 is "
     "not a range of values from 1 to 4094"},
    {"range that runs backwards",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"cmapType": {"1": {
         "cmap": {"cm": {"match": {"4": {"dscpEcnValue": {"dscpColl": {"9-3": true}}}}}}}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute "
     "\"cmapType/1/cmap/cm/match/4/dscpEcnValue/dscpColl/9-3\": Qos::DscpRange: 9-3 runs "
     "backwards: the lower end comes first (3-9)"},
    {"range written as an object beyond the CoS values",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"cmapType": {"1": {
         "cmap": {"cm": {"match": {"3": {"innerVlanValue": {"innerVlanColl": [
            {"minimum": 0, "maximum": 9}]}}}}}}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute "
     "\"cmapType/1/cmap/cm/match/3/innerVlanValue/innerVlanColl/0\": Qos::VlanRange: 0-9 is not "
     "a range of values from 1 to 4094"},
    {"DSCP value of a match beyond 63",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"cmapType": {"1": {
         "cmap": {"cm": {"match": {"4": {"dscpEcnValue": {"dscp": 70}}}}}}}}}})",
     "s.json: path \"qos/acl/input/cli\", attribute "
     "\"cmapType/1/cmap/cm/match/4/dscpEcnValue/dscp\": Qos::DscpVal: 70 is not from 0 to 63"},
    // A fixed table has a slot for its index's unset value; a pair key
    // with the unset traffic class names a class of a hardware with 17.
    {"slots of the unset indexes",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"cosToTcMap": {"8": 1},
         "dscpToTcMap": {"64": 2}, "tcToCosMap": {"16": 3}, "deiToDpMap": {"2": 1},
         "expToTcProfile": {"p": {"expToTcDpMap": {"8": {"tc": 16, "dp": 4}}}},
         "dscpToTcNamedMap": {"m": {"dscpToTcDpNamedMap": {"64": {"tc": 1, "dp": 0}}}}}},
         "qos/hardware/status/global": {"type": "Qos::HwStatus",
            "value": {"hwTxQueue": {"16": {}}, "defaultCosToTcMap": {"8": 0}}}})",
     "no fault"},
    {"slot of the unset DSCP in a directory's entry",
     R"({"qos/input/config": {"type": "Kiv::Dir", "value": {"other": {
         "type": "Qos::Input::Config", "value": {"dscpToTcMap": {"64": 1}}}}}})",
     "no fault"},
    {"traffic class 16 in named-map keys with 17 classes",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {
         "dscpRewriteMap": {"m": {"tcToDscpMap": {"16:0": 46}}},
         "tcDpToExpNamedMap": {"m": {"tcDpToExpMap": {"16:2": 5}}},
         "tcToCosNamedMap": {"m": {"tcToCosNamedMap": {"16:1": {"cos": 7, "dei": 0}}}}}},
         "qos/hardware/status/global": {"type": "Qos::HwStatus", "value": {"numTrafficClasses": 17}}})",
     "no fault"},
    {"traffic class 16 in a named-map key with 16 classes",
     R"({"qos/hardware/status/global": {"type": "Qos::HwStatus", "value": {"numTrafficClasses": 16}},
         "qos/config": {"type": "Qos::Config", "value": {
            "dscpRewriteMap": {"m": {"tcToDscpMap": {"16:0": 46}}}}}})",
     "s.json: path \"qos/config\", attribute \"dscpRewriteMap/m/tcToDscpMap/16:0\": "
     "Qos::TrafficClass 16 is the unset value, which names no entry (a key is from 0 to 15, or to "
     "16 "
     "where the hardware reports 17 traffic classes; it reports 16)"},
    {"unset drop precedence in a named-map key with 17 classes",
     R"({"qos/hardware/status/global": {"type": "Qos::HwStatus", "value": {"numTrafficClasses": 17}},
         "qos/status": {"type": "Qos::Status", "value": {
            "tcDpToExpNamedMap": {"m": {"tcDpToExpMap": {"16:4": 5}}}}}})",
     "s.json: path \"qos/status\", attribute \"tcDpToExpNamedMap/m/tcDpToExpMap/16:4\": "
     "Qos::DropPrecedence 4 is the unset value, which names no entry (a key is from 0 to 3)"},
    {"unset CoS in a profile's key",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {
         "cosToTcProfile": {"p": {"cosToTcDpMap": {"8:0": {"tc": 1, "dp": 0}}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"cosToTcProfile/p/cosToTcDpMap/8:0\": "
     "Qos::Cos 8 is the unset value, which names no entry (a key is from 0 to 7)"},
    {"slot beyond a table",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"dscpToTcMap": {"65": 1}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"dscpToTcMap/65\": Qos::Dscp::value < "
     "Qos::Dscp::min or > Qos::Dscp::invalid not allowed"},
    {"traffic class beyond the unset one",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"dscpToTcMap": {"4": 17}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"dscpToTcMap/4\": "
     "Qos::TrafficClass::value < Qos::TrafficClass::min or > Qos::TrafficClass::invalid not "
     "allowed"},
    {"traffic class 17 in a named-map key",
     R"({"qos/hardware/status/global": {"type": "Qos::HwStatus", "value": {"numTrafficClasses": 18}},
         "qos/input/config/cli": {"type": "Qos::Input::Config", "value": {
            "dscpRewriteMap": {"m": {"tcToDscpMap": {"17:0": 46}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"dscpRewriteMap/m/tcToDscpMap/17:0\": "
     "Qos::TrafficClass::value < Qos::TrafficClass::min or > Qos::TrafficClass::invalid not "
     "allowed"},
    {"tx-queue of the unset queue",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"intfConfig": {"Ethernet1": {"txQueueConfig": {"16:0": {}}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute "
     "\"intfConfig/Ethernet1/txQueueConfig/16:0\": Qos::TxQueueId 16 is the unset value, which "
     "names no entry (a key is from 0 to 15)"},
    {"percent shape rate without its rate",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"intfConfig": {"Ethernet1": {"shapeRate": {"percent": 25}}}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"intfConfig/Ethernet1/shapeRate\": a "
     "shape rate of 25 percent carries the percent in rate too: write {\"rate\": 25, "
     "\"percent\": 25} (percent 101 for a rate in its unit)"},
    // A record's fields are named, in the host's words.
    {"duration field of a record",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"watchdogRecoveryCfg": {"recoveryTime": -1}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"watchdogRecoveryCfg/recoveryTime\": "
     "expected a number of seconds from 0 on, or \"inf\", got -1"},
    {"flag field of a record",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"watchdogRecoveryCfg": {"forced": 1}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"watchdogRecoveryCfg/forced\": expected "
     "true or false, got 1"},
    {"unknown field of a record",
     R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"watchdogRecoveryCfg": {"recovery": 1}}}})",
     "s.json: path \"qos/input/config/cli\", attribute \"watchdogRecoveryCfg/recovery\": "
     "unknown field"},
    // What the platform writes, and so must load.
    {"peer port status", R"({"interface/status/eth/phy/all": {"type":
         "Interface::AllEthPhyIntfStatusDir", "value": {"intfStatus": {"PeerEthernet1": {}}}}})",
     "no fault"},
    {"never inside a record", R"({"qos/input/config/cli": {"type": "Qos::Input::Config",
         "value": {"watchdogRecoveryCfg": {"recoveryTime": "inf"}, "intfConfig": {"Ethernet1":
            {"pfcPortConfig": {"portTimerConfig": {"timeout": "inf"}}}}}}})",
     "no fault"},
    {"never as a load interval",
     R"({"qos/config": {"type": "Qos::Config", "value": {"loadInterval": {"val": "inf"}}}})",
     "no fault"},
    {"bounded values at their edges",
     R"({"qos/acl/input/cli": {"type": "Qos::Input::AclConfig", "value": {"cmapType": {"1": {
         "cmap": {"cm": {"match": {"3": {"vlanValue": {"vlanColl": {"1-4094": true}}},
            "4": {"dscpEcnValue": {"dscp": 63, "dscpColl": {"0-63": true}}}}}}}}}},
         "qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"cosToTcMap": {"7": 1},
            "intfConfig": {"Ethernet1": {"shapeRate": {"rate": 100, "percent": 100},
               "txQueueConfig": {"15:0": {}}}}}}})",
     "no fault"},
};

// Holds nothing of its own; it only ties the row type to the parameterized test. Each row runs as
// a separate test, so one wrong message does not hide the rows after it.
class BadStateTest : public testing::TestWithParam<BadState> {};

TEST_P(BadStateTest, NamesFilePathAndAttribute) {
   // The whole text must match, not a part of it. Changing the wording of a message, the order of
   // its file, path and attribute, or the list of members it quotes means changing the rows that
   // expect it.
   EXPECT_EQ(faultOf(GetParam().state), GetParam().message);
}

// Makes one test for each row of the table, so a new row needs no code besides the row itself. The
// function at the end names each test by its label instead of by its index, which makes a failing
// row easy to find and to run alone.
INSTANTIATE_TEST_SUITE_P(StateFile, BadStateTest, testing::ValuesIn(badStates),
                         [](auto const& info) {
                            std::string name;
                            // GoogleTest takes only letters, digits and underscores in these names
                            // and refuses two equal ones. "empty priority-group instance name"
                            // becomes "empty_priority_group_instance_name". The cast to unsigned
                            // char is needed because isalnum is undefined for a negative char.
                            for (char c : std::string(info.param.what))
                               name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                            return name;
                         });

// Covers a key that is not empty but has no valid form as an interface name. Here the attribute
// path runs on to the key itself, "intfConfig/Ethernet-x", whereas for the empty name in the table
// it stops at the collection, as there is no key to show.
TEST(StateFile, KeyThatDoesNotParseNamesTheKey) {
   auto fault = faultOf(R"({"qos/config": {"type": "Qos::Config",
                            "value": {"intfConfig": {"Ethernet-x": {}}}}})");
   // Only the start is compared, so the reason given after the path may change its wording without
   // failing here. The full text is streamed so that a failure shows what came instead.
   EXPECT_TRUE(
       fault.starts_with("s.json: path \"qos/config\", attribute \"intfConfig/Ethernet-x\": "))
       << fault;
}

// Two kinds of oversized input, one very deep and one very long. Both must end in an ordinary
// InputError with a short message, since faultOf lets nothing else through, and neither may put
// the whole input into the text.
TEST(StateFile, HugeInputIsRefusedInShort) {
   // Five thousand opening brackets closed by as many form well-formed JSON, so the refusal has to
   // come from the limit on depth and not from a syntax error. The list stands where an object of
   // interfaces is expected, but the depth is what must be reported.
   auto const deep = std::string(5000, '[') + std::string(5000, ']');
   auto const fault =
       faultOf(R"({"qos/config": {"type": "Qos::Config", "value": {"intfConfig": )" + deep + "}}}");
   // Each list holds just one element, so every level adds a "/0" to the attribute path. That is
   // where the run of zeros after "intfConfig" comes from.
   EXPECT_TRUE(fault.starts_with("s.json: path \"qos/config\", attribute \"intfConfig/0/0/0/"))
       << fault;
   // Written out in full, the path would grow by two characters a level. The dots before the
   // closing quote show that it was cut, while the reason after it must still be there complete.
   EXPECT_TRUE(fault.ends_with("...\": nested deeper than 200 levels")) << fault;

   // 1 << 20 is 1048576, so the name is over a million characters long. It has the look of an
   // Ethernet port, letters and then digits, and so gets as far as the parser of interface names,
   // which must refuse it as malformed.
   auto const name = "Ethernet" + std::string(1 << 20, '1');
   auto const longName =
       faultOf(R"({"qos/config": {"type": "Qos::Config", "value": {"intfConfig": {")" + name +
               R"(": {}}}}})");
   // The name turns up twice in the message, in the attribute path and in the reason. The limit of
   // 400 characters holds for the whole text, so both places have to shorten it.
   EXPECT_LT(longName.size(), 400u) << "a name is quoted by its first characters";
   // "Ethernet" is 8 characters and 56 digits follow, so the quote keeps the first 64 characters
   // of the name and then puts the dots. A change to that length has to be made here as well.
   EXPECT_TRUE(longName.ends_with("Plexa::IntfId: malformed interface name \"Ethernet" +
                                  std::string(56, '1') + "...\""))
       << longName;
}

// JSON has no number for infinity, so a duration without end is written as the string "inf". It is
// the one string accepted here: the table has rows that refuse "nan" and "-inf" for the same
// attribute, and -1 as a number.
TEST(StateFile, InfiniteDurationIsNever) {
   EXPECT_EQ(faultOf(R"({"qos/config": {"type": "Qos::Config",
                         "value": {"watchdogTimeout": "inf"}}})"),
             "no fault");
}

// Calls parseJson directly, as the fault lies in the text and arises before any path or type is
// looked at. For that reason the message names a place in the file and no path.
TEST(StateFile, MalformedJsonNamesLineAndColumn) {
   try {
      Host::parseJson("{\n  \"qos/config\": \n}", "s.json");
      FAIL() << "no fault";
   } catch (InputError const& e) {
      // What follows the position is the JSON library's own wording, so the comparison stops at
      // the colon and a newer library may phrase it differently.
      EXPECT_TRUE(std::string(e.what()).starts_with(
          "s.json: malformed JSON: parse error at line 3, column 1: "))
          << e.what();
   }
}

TEST(StateFile, UnreadableFileIsNamed) {
   // Two checks in one: the inner handler compares the message and EXPECT_THROW checks that an
   // InputError arrives at all. If nothing were thrown, the inner handler would not run, and the
   // outer check would be the one to fail.
   EXPECT_THROW(
       {
          try {
             Host::readJsonFile("/nonexistent/state.json");
          } catch (InputError const& e) {
             EXPECT_STREQ(e.what(), "/nonexistent/state.json: cannot be read");
             // Passes the same exception on. Without it the inner handler would swallow the fault
             // and EXPECT_THROW would report that nothing was thrown.
             throw;
          }
       },
       InputError);
}

// Follows a state from its text to the lookups that find the entities by path and type, and reads
// back values at several depths: an attribute, a directory's entry and a member of a collection.
TEST(StateFile, LoadsEntitiesWhereTheAgentFindsThem) {
   // The cli entry is written before the directory it belongs to. It must still end up inside that
   // directory, so whoever writes a state need not put directories first.
   auto const state = Host::parseJson(R"({
      "qos/input/config/cli": {"type": "Qos::Input::Config", "value": {"configPriority": 7}},
      "qos/input/config": {"type": "Kiv::Dir"},
      "qos/config": {"type": "Qos::Config",
                     "value": {"intfConfig": {"Ethernet1/2": {"trustMode": 1}}}}
   })",
                                      "s.json");
   auto em = Vantor::EntityManager::EntityManagerIs();
   // Entities are placed by entityIs alone, without placeState. That is enough here because the
   // state itself gives the directory "qos/input/config", so none has to be made for the entry.
   for (auto const& [path, e] : Host::entitiesFromState(state, "s.json", KnownPaths("", 0)))
      em->entityIs(path, e);

   auto cli = em->lookup<Qos::Input::Config>("qos/input/config/cli");
   // The asserts on the lookups stop the test at a missing entity, because the lines after them
   // read through the pointer.
   ASSERT_TRUE(cli);
   EXPECT_EQ(cli->configPriority(), 7u);
   // The state gives no name. It comes from the last segment of the path, here the "cli" of
   // "qos/input/config/cli".
   EXPECT_EQ(cli->name(), "cli");
   auto dir = em->lookup<Kiv::Dir>("qos/input/config");
   ASSERT_TRUE(dir);
   EXPECT_EQ(dir->entry("cli"), cli) << "an entry below a directory is the directory's entry";
   auto config = em->lookup<Qos::Config>("qos/config");
   ASSERT_TRUE(config);
   // The slash in "Ethernet1/2" is part of the interface's name and not a path separator. The key
   // in the state and the one built here must parse to the same identifier for the entry to be
   // found.
   auto intf = config->intfConfig(Plexa::IntfId("Ethernet1/2"));
   ASSERT_TRUE(intf);
   // The state holds the number 1, which has to arrive as the enumeration member trustDscp_.
   // Numbers that name no member are refused, as the table shows with trustMode 9.
   EXPECT_EQ(intf->trustMode(), Qos::TrustMode::trustDscp_);
}

// Ties two lists together that are kept apart: the paths the agent is served and the types a state
// can create. A path whose type is not registered could not be filled from a state file.
TEST(KnownPaths, EveryMountedTypeIsRegistered) {
   KnownPaths const known("", 0);
   // The exact count catches a mount that is added or dropped without a look at this test, so it
   // has to move along with the list. A loop over the paths alone would pass over one that is
   // missing.
   EXPECT_EQ(known.paths().size(), 42u) << "forty mounts and two local directories";
   for (auto const& p : known.paths()) {
      EXPECT_TRUE(Kiv::TypeRegistry::instance().find(p.type)) << p.path << ": " << p.type;
      // A path without an entry type has no second name to look up, so only its own type is
      // checked. Where there is one, entries of that type must be creatable too.
      if (!p.entryType.empty()) {
         EXPECT_TRUE(Kiv::TypeRegistry::instance().find(p.entryType))
             << p.path << " entries: " << p.entryType;
      }
   }
}

// Uses a root path and a cell that both differ from the defaults, so a path that had them fixed to
// the empty string or to 0 would be caught.
TEST(KnownPaths, RootPathAndCellAreSubstituted) {
   KnownPaths const known("agent/Qos", 65535);
   EXPECT_TRUE(known.find("agent/Qos/qos/intfToLagMap"));
   EXPECT_TRUE(known.find("agent/Qos/stageAgentStatus/boot/Qos"));
   // This is the form the path takes under an empty root. With "agent/Qos" as the root it must be
   // unknown, because the root replaces the start of the path and does not add a second way to
   // name it.
   EXPECT_FALSE(known.find("/qos/intfToLagMap"));
   EXPECT_EQ(
       known.refusal("cell/65535/qos/hardware/status/slice/FixedSystem", "Qos::SliceHwStatus"), "")
       << "an entry of a mounted directory takes any type";
   // The same path with cell 0 must be refused, since the cell given above is 65535. A state
   // written for one cell is thereby not taken for another.
   EXPECT_NE(known.refusal("cell/0/qos/hardware/status/slice/FixedSystem", "Qos::SliceHwStatus"),
             "");

   KnownPaths const noRoot("", 0);
   // Root and path are joined by a slash that stays when the root is empty, giving
   // "/qos/intfToLagMap". The dumps show the same effect in "/stageAgentStatus/boot/Qos".
   EXPECT_TRUE(noRoot.find("/qos/intfToLagMap")) << "an empty root path leaves the slash";
}

// The fit runs one way only. A path that holds a Kiv::Dir accepts that type and one derived from
// it, but a path that holds a derived directory type does not accept the plain base.
TEST(KnownPaths, DerivedTypesFitTheirBase) {
   KnownPaths const known("", 0);
   EXPECT_EQ(known.refusal("qos/input/config", "Kiv::Dir"), "");
   // A more specific directory can stand in for a plain one, as it still offers what the agent
   // reads through the base type. The type's name has nothing to do with this path; only its
   // descent counts.
   EXPECT_EQ(known.refusal("qos/input/config", "Interface::AllEthPhyIntfStatusDir"), "");
   EXPECT_NE(known.refusal("interface/status/eth/lag", "Kiv::Dir"), "")
       << "a plain directory lacks what the agent reads there";
}

}  // namespace
