// The agent's start-up: the trace file, the mounts and the local entities.
#include <cstdlib>
#include <string>

#include "Qos/Agent/QosAgent.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"
#include "platform/Vantor/Mount.h"
#include "platform/Vantor/MountGroup.h"
#include "platform/Zephlog/Zephlog.h"

namespace Qos::Agent {

namespace {

// Where a mount's path lives: as it stands, under the agent's root path, or
// under its cell ("cell/<cell>" before the path).
enum class Place { plain, underRoot, inCell };

// One mount as plain constant text. Types are given by name, so the table needs none of the entity
// headers.
struct MountRow {
   Place place;
   // Begins with a slash when the place is underRoot or inCell, and without one when it is plain,
   // because pathOf joins the parts without adding a separator.
   char const* path;
   char const* type;
   // Handed to the mount's handleFlags as it stands; nothing here interprets the letters.
   char const* mode;
};

// Every directory is mounted "ri"; what the agent's machines write has a
// "w". The stage and time-stamping paths end in the fixed word "Qos".
constexpr MountRow mountTable[] = {
    {Place::plain, "hardware/tm/mapping", "Qos::TmMapping", "r"},
    {Place::plain, "hwEpoch/status", "HwEpoch::Status", "r"},
    {Place::plain, "qos/config", "Qos::Config", "w"},
    {Place::plain, "qos/profile", "Qos::QosProfileConfigDir", "r"},
    {Place::plain, "qos/scheduler/config", "Qos::QosSchedulerConfig", "r"},
    {Place::plain, "qos/input/config", "Kiv::Dir", "ri"},
    {Place::plain, "qos/input/config/cli", "Qos::Input::Config", "r"},
    {Place::plain, "qos/input/config/qosProfile", "Qos::Input::Config", "r"},
    {Place::plain, "qos/acl/input/zelSdkConfig", "Kiv::Dir", "ri"},
    {Place::plain, "qos/acl/input/cli", "Qos::Input::AclConfig", "r"},
    {Place::plain, "qos/hardware/config", "Qos::HwConfig", "r"},
    {Place::plain, "qos/hardware/coppCounter", "Kiv::Dir", "ri"},
    {Place::plain, "qos/counterConfig/qos", "Qos::CounterConfig", "w"},
    {Place::plain, "qos/cliCounterConfig", "Qos::CounterConfig", "r"},
    {Place::plain, "qos/status", "Qos::Status", "w"},
    {Place::underRoot, "/qos/intfToLagMap", "Qos::IntfToLagMap", "w"},
    {Place::underRoot, "/qos/lagToLagSubIntfMap", "Qos::LagPortToLagSubIntfNumMap", "w"},
    {Place::underRoot, "/qos/intfToSubIntfMap", "Qos::IntfToSubIntfNumMapping", "w"},
    {Place::plain, "qos/qosMapConfig/cosToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {Place::plain, "qos/qosMapConfig/dscpToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {Place::plain, "qos/qosMapConfig/expToTcMap/intf", "QosLib::QosMapAssociationConfig", "w"},
    {Place::inCell, "/qos/hardware/status/slice", "Kiv::Dir", "ri"},
    {Place::plain, "qos/hardware/counter", "Qos::HwCounter", "r"},
    {Place::plain, "qos/shadow", "Qos::Shadow", "cw"},
    {Place::plain, "qos/hardware/status/global", "Qos::HwStatus", "r"},
    {Place::plain, "qos/hardware/acl/status/slice", "Kiv::Dir", "ri"},
    {Place::plain, "qos/hardware/acl/status/global", "Qos::AclHwStatus", "r"},
    {Place::plain, "dcb/pfc/config", "Pfc::Config", "w"},
    {Place::plain, "lag/input/config/cli", "Lag::Input::Config", "r"},
    {Place::plain, "acl/config/input", "Kiv::Dir", "ri"},
    {Place::plain, "acl/config/cli", "Acl::Input::Config", "r"},
    {Place::plain, "bridging/config", "Bridging::Config", "r"},
    {Place::underRoot, "/stageInput/boot/Qos", "Stage::AgentConfig", "r"},
    {Place::underRoot, "/stageAgentStatus/boot/Qos", "Stage::AgentStatus", "wcf"},
    {Place::plain, "qos/hardware/policing/status", "Kiv::Dir", "ri"},
    {Place::plain, "interface/config/global", "Interface::GlobalIntfConfig", "r"},
    {Place::plain, "ptpTimeSync/featureConfig/Qos", "PtpTimeSync::TimestampFeatureConfig", "wc"},
    {Place::plain, "Vantor/status", "Vantor::Status", "r"},
    {Place::plain, "interface/status/subintf", "Interface::SubIntfStatusDir", "r"},
    {Place::plain, "qos/global/config", "Qos::GlobalConfig", "r"},
};
// A row added or dropped by accident stops the build; a deliberate change must update the count
// too.
static_assert(std::size(mountTable) == 40);

// Builds the full path of a row. In cell 1 the row "/qos/hardware/status/slice" becomes
// "cell/1/qos/hardware/status/slice"; with the root path "top", "/qos/intfToLagMap" becomes
// "top/qos/intfToLagMap". The cell number matters to inCell rows alone, the root path to underRoot
// rows alone.
Pelko::String pathOf(MountRow const& row, Pelko::String const& rootPath, Pelko::U16 cell) {
   switch (row.place) {
      case Place::underRoot:
         return rootPath + row.path;
      case Place::inCell:
         return "cell/" + std::to_string(cell) + row.path;
      // Leaves the switch for the return below it. With no default label, a compiler can warn when
      // a new Place has no case.
      case Place::plain:
         break;
   }
   return row.path;
}

}  // namespace

// For an agent named "Qos" the result is "Qos-%d.zl" when ZEPHLOGDIR is unset and "Qos.zl" when it
// is set. The test looks at the pointer from getenv, not at the text behind it.
Pelko::String traceFileName(Pelko::String const& agentName) {
   // Set counts, also when empty: the file then goes where the variable says.
   return agentName + (std::getenv("ZEPHLOGDIR") ? "" : "-%d") + ".zl";
}

void Agent::doInit() {
   Zephlog::SizeSpec sizes;
   sizes.fill(32);
   // Runs before the first trace statement of this function, so that the trace file is already set
   // up when that statement is reached.
   Zephlog::initialize(traceFileName(name()), sizes, nullptr, 0, 24, Zephlog::MultiThreading(0),
                       true, 512);
   TRACE_AT(Trace::facility("QosAgent"), 8, "Agent::doInit");

   // The next statement calls through this pointer, so a missing entity manager must stop the
   // start-up here.
   PELKO_ASSERT(entityManager());
   auto const group = entityManager()->getMountGroup(this);
   for (auto const& row : mountTable) {
      // The path is worked out per agent at run time: the root path and the cell belong to the
      // agent, while the table is a compile-time constant.
      Vantor::Mount mount(pathOf(row, rootPath(), cellId()), row.type);
      mount.handleFlags(row.mode);
      group->doMount(mount);
   }
   // Kept by path only: mount completion finds them again like the mounts.
   createLocalEntity("EthLagIntfStatusDir", "Interface::EthLagIntfStatusDir",
                     "interface/status/eth/lag");
   createLocalEntity("AllEthPhyIntfStatusDir", "Interface::AllEthPhyIntfStatusDir",
                     "interface/status/eth/phy/all");
   // Set only after both local directories have been created, so whoever sees the flag can count
   // on finding them.
   localEntitiesCreatedIs(true);
   // Closing comes last: by now the group has every mount of the table, and the local directories
   // that mount completion looks up by path exist. A row mounted after this point would not be
   // part of the group as closed.
   group->doClose(false, "", 0);
}

}  // namespace Qos::Agent
