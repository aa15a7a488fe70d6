// The paths of the root's entities and of those the agent reads itself.
#include "Qos/Agent/RootMounts.h"

#include <type_traits>

#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Vantor/EntityManager.h"

namespace Qos::Agent {

namespace {

// Left undefined on purpose of the match below: a field that is not a Pelko::Ptr, such as the raw
// servicePolicyScheduler, fails to compile if it is given a row.
template <class Holder>
struct Pointee;
// Constness is part of T, so Pelko::Ptr<Kiv::Dir const> yields Kiv::Dir const and a read-only
// field is looked up as read-only.
template <class T>
struct Pointee<Pelko::Ptr<T>> {
   using type = T;
};

// The field is a template argument, so each instantiation is a plain function of one common
// signature, and fields of different types can share a table. Fields of RootInputs and
// RootLaterInputs work on the same RootMounts object because it derives from both.
template <auto Field>
void find(Vantor::EntityManager const& em, std::string const& path, RootMounts& out) {
   auto& slot = out.*Field;
   // The looked-up type follows from the field, so the two cannot disagree. For &In::config, slot
   // is a Pelko::Ptr<Qos::Config>&; the reference is stripped so that Pointee matches, and the
   // call becomes lookup<Qos::Config>("qos/config"). The result replaces the field's old value and
   // is not checked here.
   slot = em.lookup<typename Pointee<std::remove_reference_t<decltype(slot)>>::type>(path);
}

using In = RootInputs;
using Later = RootLaterInputs;

// A new root attribute needs its row added by hand, since nothing here ties the table to
// QOS_ROOT_ATTRIBUTES. The inputs qosAclConfig, aclConfig and servicePolicyScheduler have no row,
// so walking the table leaves them as they were. The two ACL configurations go to fields of
// RootMounts itself, not to the root's inputs.
constexpr RootMountRow rows[] = {
    {"hardware/tm/mapping", find<&In::qosTmMapping>},
    {"hwEpoch/status", find<&In::hwEpochStatus>},
    {"qos/config", find<&In::config>},
    {"qos/global/config", find<&RootMounts::globalConfig>},
    {"qos/input/config", find<&In::inputDir>},
    {"qos/input/config/cli", find<&In::cliConfig>},
    {"qos/input/config/qosProfile", find<&In::profileConfig>},
    {"dcb/pfc/config", find<&In::pfcConfig>},
    {"qos/acl/input/zelSdkConfig", find<&In::inputAclConfigDir>},
    {"qos/acl/input/cli", find<&In::inputCliAclConfig>},
    {"qos/hardware/config", find<&In::hwConfig>},
    {"qos/hardware/coppCounter", find<&In::hwCoppCounterWriterConfigDir>},
    {"qos/counterConfig/qos", find<&In::qosCounterConfig>},
    {"qos/cliCounterConfig", find<&In::cliCounterConfig>},
    {"qos/status", find<&In::status>},
    {"@/qos/intfToLagMap", find<&Later::intfToLagMap>},
    {"@/qos/lagToLagSubIntfMap", find<&Later::lagPortToLagSubIntfNumMap>},
    {"@/qos/intfToSubIntfMap", find<&Later::intfToSubIntfNumMap>},
    {"qos/qosMapConfig/cosToTcMap/intf", find<&Later::cosToTcMapConfig>},
    {"qos/qosMapConfig/dscpToTcMap/intf", find<&Later::dscpToTcMapConfig>},
    {"qos/qosMapConfig/expToTcMap/intf", find<&Later::expToTcMapConfig>},
    {"qos/hardware/status/global", find<&In::hwStatus>},
    {"cell/#/qos/hardware/status/slice", find<&In::sliceHwStatusDir>},
    {"qos/hardware/counter", find<&In::hwCounter>},
    {"qos/hardware/acl/status/global", find<&In::aclHwStatus>},
    {"qos/shadow", find<&In::shadow>},
    {"qos/hardware/acl/status/slice", find<&In::aclSliceHwStatusDir>},
    {"lag/input/config/cli", find<&In::lagInputConfig>},
    {"interface/status/eth/lag", find<&In::lagStatusDir>},
    {"qos/hardware/policing/status", find<&In::intfPolicingHwStatusDir>},
    {"acl/config/input", find<&RootMounts::aclInputConfig>},
    {"acl/config/cli", find<&RootMounts::aclCliConfig>},
    {"bridging/config", find<&In::bridgingConfig>},
    {"interface/status/eth/phy/all", find<&In::ethPhyIntfStatusDir>},
    {"interface/config/global", find<&In::globalIntfConfig>},
    {"ptpTimeSync/featureConfig/Qos", find<&In::timestampConfig>},
    {"interface/status/subintf", find<&Later::subIntfStatusDir>},
};

}  // namespace

// The view stays valid for the life of the program because the array has static storage. Nothing
// is looked up until a caller runs the rows' functions.
std::span<RootMountRow const> rootMountTable() {
   return rows;
}

}  // namespace Qos::Agent
