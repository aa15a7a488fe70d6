#include "host/KnownPaths.h"

#include "platform/Kiv/Reflection.h"

namespace Host {

namespace {

// What the agent mounts at start-up, then its two local directories. "@"
// stands for the root path, "#" for the cell identifier.
struct Row {
   char const* path;
   char const* type;
};

constexpr Row rows[] = {
    {"hardware/tm/mapping", "Qos::TmMapping"},
    {"hwEpoch/status", "HwEpoch::Status"},
    {"qos/config", "Qos::Config"},
    {"qos/profile", "Qos::QosProfileConfigDir"},
    {"qos/scheduler/config", "Qos::QosSchedulerConfig"},
    {"qos/input/config", "Kiv::Dir"},
    {"qos/input/config/cli", "Qos::Input::Config"},
    {"qos/input/config/qosProfile", "Qos::Input::Config"},
    {"qos/acl/input/zelSdkConfig", "Kiv::Dir"},
    {"qos/acl/input/cli", "Qos::Input::AclConfig"},
    {"qos/hardware/config", "Qos::HwConfig"},
    {"qos/hardware/coppCounter", "Kiv::Dir"},
    {"qos/counterConfig/qos", "Qos::CounterConfig"},
    {"qos/cliCounterConfig", "Qos::CounterConfig"},
    {"qos/status", "Qos::Status"},
    {"@/qos/intfToLagMap", "Qos::IntfToLagMap"},
    {"@/qos/lagToLagSubIntfMap", "Qos::LagPortToLagSubIntfNumMap"},
    {"@/qos/intfToSubIntfMap", "Qos::IntfToSubIntfNumMapping"},
    {"qos/qosMapConfig/cosToTcMap/intf", "QosLib::QosMapAssociationConfig"},
    {"qos/qosMapConfig/dscpToTcMap/intf", "QosLib::QosMapAssociationConfig"},
    {"qos/qosMapConfig/expToTcMap/intf", "QosLib::QosMapAssociationConfig"},
    {"cell/#/qos/hardware/status/slice", "Kiv::Dir"},
    {"qos/hardware/counter", "Qos::HwCounter"},
    {"qos/shadow", "Qos::Shadow"},
    {"qos/hardware/status/global", "Qos::HwStatus"},
    {"qos/hardware/acl/status/slice", "Kiv::Dir"},
    {"qos/hardware/acl/status/global", "Qos::AclHwStatus"},
    {"dcb/pfc/config", "Pfc::Config"},
    {"lag/input/config/cli", "Lag::Input::Config"},
    {"acl/config/input", "Kiv::Dir"},
    {"acl/config/cli", "Acl::Input::Config"},
    {"bridging/config", "Bridging::Config"},
    {"@/stageInput/boot/Qos", "Stage::AgentConfig"},
    {"@/stageAgentStatus/boot/Qos", "Stage::AgentStatus"},
    {"qos/hardware/policing/status", "Kiv::Dir"},
    {"interface/config/global", "Interface::GlobalIntfConfig"},
    {"ptpTimeSync/featureConfig/Qos", "PtpTimeSync::TimestampFeatureConfig"},
    {"Vantor/status", "Vantor::Status"},
    {"interface/status/subintf", "Interface::SubIntfStatusDir"},
    {"qos/global/config", "Qos::GlobalConfig"},
    {"interface/status/eth/lag", "Interface::EthLagIntfStatusDir"},
    {"interface/status/eth/phy/all", "Interface::AllEthPhyIntfStatusDir"},
};

std::string substituted(std::string_view text, std::string const& rootPath,
                        std::string const& cell) {
   std::string out;
   for (char c : text) {
      if (c == '@')
         out += rootPath;
      else if (c == '#')
         out += cell;
      else
         out += c;
   }
   return out;
}

}  // namespace

bool typeIsA(std::string_view type, std::string_view base) {
   for (auto const* t = Kiv::TypeRegistry::instance().find(type); t; t = t->base)
      if (t->name == base) return true;
   return false;
}

KnownPaths::KnownPaths(std::string const& rootPath, Pelko::U16 cellId) {
   auto const cell = std::to_string(cellId);
   for (auto const& r : rows) paths_.push_back({substituted(r.path, rootPath, cell), r.type});
}

KnownPath const* KnownPaths::find(std::string_view path) const {
   for (auto const& p : paths_)
      if (p.path == path) return &p;
   return nullptr;
}

std::optional<std::string> KnownPaths::expectedType(std::string_view path) const {
   if (auto const* known = find(path)) return known->type;
   auto slash = path.rfind('/');
   if (slash == std::string_view::npos || slash + 1 == path.size()) return std::nullopt;
   auto const* parent = find(path.substr(0, slash));
   if (parent && typeIsA(parent->type, "Kiv::Dir")) return std::string();
   return std::nullopt;
}

std::string KnownPaths::refusal(std::string_view path, std::string_view type) const {
   auto expected = expectedType(path);
   if (!expected) return "unknown path: the agent neither mounts it nor finds it in a directory";
   if (!Kiv::TypeRegistry::instance().find(type)) return "unknown type " + std::string(type);
   if (!expected->empty() && !typeIsA(type, *expected))
      return "type " + std::string(type) + " does not fit the path, which holds a " + *expected;
   return {};
}

}  // namespace Host
