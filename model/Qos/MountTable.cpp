/*
 * Holds the agent's mounts and its local entities as constant tables and hands them out as
 * read-only views. The paths are stored with their markers still in them, so a caller passes each
 * one through mountPath, with its own root path and cell, before using it as a real path. The
 * tables themselves are never altered, so the same rows serve any root path and cell.
 */
#include "model/Qos/MountTable.h"

namespace Qos {

namespace {

// Every directory is mounted "ri" and names the type of its entries; what
// the agent's machines write has a "w". The stage and time-stamping paths end in the fixed word
// "Qos".
constexpr MountRow mounts[] = {
    {"hardware/tm/mapping", "Qos::TmMapping", "r"},
    {"hwEpoch/status", "HwEpoch::Status", "r"},
    {"qos/config", "Qos::Config", "w"},
    {"qos/profile", "Qos::QosProfileConfigDir", "r"},
    {"qos/scheduler/config", "Qos::QosSchedulerConfig", "r"},
    {"qos/input/config", "Kiv::Dir", "ri", "Qos::Input::Config"},
    {"qos/input/config/cli", "Qos::Input::Config", "r"},
    {"qos/input/config/qosProfile", "Qos::Input::Config", "r"},
    {"qos/acl/input/zelSdkConfig", "Kiv::Dir", "ri", "Qos::Input::AclConfig"},
    {"qos/acl/input/cli", "Qos::Input::AclConfig", "r"},
    {"qos/hardware/config", "Qos::HwConfig", "r"},
    {"qos/hardware/coppCounter", "Kiv::Dir", "ri", "Qos::CoppCounterWriterConfig"},
    {"qos/counterConfig/qos", "Qos::CounterConfig", "w"},
    {"qos/cliCounterConfig", "Qos::CounterConfig", "r"},
    {"qos/status", "Qos::Status", "w"},
    {"@/qos/intfToLagMap", "Qos::IntfToLagMap", "w"},
    {"@/qos/lagToLagSubIntfMap", "Qos::LagPortToLagSubIntfNumMap", "w"},
    {"@/qos/intfToSubIntfMap", "Qos::IntfToSubIntfNumMapping", "w"},
    {"qos/qosMapConfig/cosToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {"qos/qosMapConfig/dscpToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {"qos/qosMapConfig/expToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {"cell/#/qos/hardware/status/slice", "Kiv::Dir", "ri", "Qos::SliceHwStatus"},
    {"qos/hardware/counter", "Qos::HwCounter", "r"},
    {"qos/shadow", "Qos::Shadow", "cw"},
    {"qos/hardware/status/global", "Qos::HwStatus", "r"},
    {"qos/hardware/acl/status/slice", "Kiv::Dir", "ri", "Qos::AclSliceHwStatus"},
    {"qos/hardware/acl/status/global", "Qos::AclHwStatus", "r"},
    {"dcb/pfc/config", "Pfc::Config", "w"},
    {"lag/input/config/cli", "Lag::Input::Config", "r"},
    {"acl/config/input", "Kiv::Dir", "ri", "Acl::Input::Config"},
    {"acl/config/cli", "Acl::Input::Config", "r"},
    {"bridging/config", "Bridging::Config", "r"},
    {"@/stageInput/boot/Qos", "Stage::AgentConfig", "r"},
    {"@/stageAgentStatus/boot/Qos", "Stage::AgentStatus", "wcf"},
    {"qos/hardware/policing/status", "Kiv::Dir", "ri", "Qos::InterfacePolicingHwStatus"},
    {"interface/config/global", "Interface::GlobalIntfConfig", "r"},
    {"ptpTimeSync/featureConfig/Qos", "PtpTimeSync::TimestampFeatureConfig", "wc"},
    {"Vantor/status", "Vantor::Status", "r"},
    {"interface/status/subintf", "Interface::SubIntfStatusDir", "r"},
    {"qos/global/config", "Qos::GlobalConfig", "r"},
};
// Adding or removing a row fails to compile until this count is changed with it, so a row cannot
// be lost or doubled unnoticed in an edit.
static_assert(std::size(mounts) == 40);

// Kept by path only: mount completion finds them again like the mounts.
constexpr LocalEntityRow locals[] = {
    {"EthLagIntfStatusDir", "Interface::EthLagIntfStatusDir", "interface/status/eth/lag"},
    {"AllEthPhyIntfStatusDir", "Interface::AllEthPhyIntfStatusDir", "interface/status/eth/phy/all"},
};

}  // namespace

// The view points into a constant array of static lifetime, so callers may keep it. It runs in the
// order of the rows above, which is the mount order.
std::span<MountRow const> mountTable() {
   return mounts;
}

std::span<LocalEntityRow const> localEntityTable() {
   return locals;
}

// Works in one pass over the path, replacing every marker. With cell 2,
// "cell/#/qos/hardware/status/slice" becomes "cell/2/qos/hardware/status/slice"; a path without
// markers comes back unchanged.
std::string mountPath(std::string_view path, std::string_view rootPath, Pelko::U16 cell) {
   auto const cellText = std::to_string(cell);
   std::string out;
   // Only the characters of `path` are examined, so an '@' or '#' inside the root path is copied
   // as it is. The slash after "@" comes from the table: root "a/b" turns "@/qos/intfToLagMap"
   // into "a/b/qos/intfToLagMap", and a root path ending in a slash would give two in a row.
   for (char c : path) {
      if (c == '@')
         out += rootPath;
      else if (c == '#')
         out += cellText;
      else
         out += c;
   }
   return out;
}

}  // namespace Qos
