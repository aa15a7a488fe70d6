/*
 * Builds a full set of configuration entities with default names, so that a test or benchmark can
 * make a working machine without setting up each input itself. The entities are created together
 * with the struct, the caller changes them through its public pointers, and make() passes them on
 * as the bundle that inputs() gathers. That bundle is put together anew at each call, so a pointer
 * replaced beforehand is picked up by the next machine made. Two small functions build shape rates
 * to put into the configuration.
 */
#pragma once
// The configuration state machine's inputs as entities of their own, and the
// machine made from them: shared by the tests and the benchmarks.
#include "Qos/Config/ConfigSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Runa/TaskScheduler.h"

namespace ConfigSmTest {

// Shape rates as configured: a percent of the ceiling, or absolute kbps.
inline Qos::ShapeRate percentRate(int percent, bool shared = false) {
   // The number goes into both fields: percentRate(40) has a rate value of 40 and a percent of 40.
   // The percent field is what marks the value as relative.
   Qos::ShapeRate r;
   r.rate = Qos::ShapeRateVal(percent);
   r.percent = Qos::Percent(percent);
   r.shared = shared;
   return r;
}
inline Qos::ShapeRate kbpsRate(Pelko::U32 kbps, bool shared = false) {
   // The percent field keeps its default here, so a value of 40 is read as 40 kbps and not as a
   // share of the ceiling.
   Qos::ShapeRate r;
   r.rate = Qos::ShapeRateVal(kbps);
   r.shared = shared;
   return r;
}

struct ConfigSmInputs {
   // Makes the machine from the inputs as they stand (no root).
   Pelko::Ptr<Qos::Agent::ConfigSm> make() const { return Qos::Agent::configSmFactory(inputs()); }

   // The inputs and outputs as the machine and its collaborators take them.
   Qos::Agent::ConfigInputs inputs() const {
      // Designated initialisers must follow the order in which ConfigInputs declares its fields. A
      // new field has to be added at its own place in this list; if it is forgotten, the code may
      // still compile and the field takes its default.
      return {.config = config,
              .qosCliConfig = cliConfig,
              .qosAclConfig = qosAclConfig,
              .hwConfig = hwConfig,
              .qosTmMapping = tmMapping,
              .status = status,
              .hwStatus = hwStatus,
              .root = nullptr,
              .sliceHwStatusDir = sliceDir,
              .aclSliceHwStatusDir = aclSliceDir,
              .lagInputConfig = lagConfig,
              .lagStatusDir = lagStatusDir,
              .intfToLagMap = intfToLagMap,
              .bridgingConfig = bridging,
              .aclConfig = aclConfig,
              .taskScheduler = scheduler.ptr(),
              .lagPortToLagSubIntfNumMap = lagNums,
              .intfToSubIntfNumMap = subIntfNums,
              .ethPhyIntfStatusDir = phyDir,
              .qosCounterConfig = counterConfig,
              .subIntfStatusDir = subIntfDir,
              .aclHwStatus = aclHwStatus,
              .shadow = shadow};
   }

   // Every field but the root is filled from one of these members, so a test that sets up nothing
   // still passes a complete bundle. To try a machine with another entity, replace the member
   // before calling make().
   Pelko::Ptr<Qos::Config> config = Qos::Config::ConfigIs("config");
   Pelko::Ptr<Qos::Input::Config> cliConfig = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Qos::HwConfig> hwConfig = Qos::HwConfig::HwConfigIs("hwConfig");
   Pelko::Ptr<Qos::TmMapping> tmMapping = Qos::TmMapping::TmMappingIs("mapping");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Qos::HwStatus> hwStatus = Qos::HwStatus::HwStatusIs("global");
   Pelko::Ptr<Kiv::Dir> sliceDir = Kiv::Dir::DirIs("slice");
   Pelko::Ptr<Kiv::Dir> aclSliceDir = Kiv::Dir::DirIs("aclSlice");
   // Shares the name "cli" with the QoS input configuration above. The two are of different types,
   // so take care to change the one that is meant.
   Pelko::Ptr<Lag::Input::Config> lagConfig = Lag::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Interface::EthLagIntfStatusDir> lagStatusDir =
       Interface::EthLagIntfStatusDir::EthLagIntfStatusDirIs("lag");
   Pelko::Ptr<Qos::IntfToLagMap> intfToLagMap = Qos::IntfToLagMap::IntfToLagMapIs("intfToLagMap");
   Pelko::Ptr<Bridging::Config> bridging = Bridging::Config::ConfigIs("config");
   Pelko::Ptr<Acl::Config> aclConfig = Acl::Config::ConfigIs("aclConfig");
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   Pelko::Ptr<Qos::LagPortToLagSubIntfNumMap> lagNums =
       Qos::LagPortToLagSubIntfNumMap::LagPortToLagSubIntfNumMapIs("lagToLagSubIntfMap");
   Pelko::Ptr<Qos::IntfToSubIntfNumMapping> subIntfNums =
       Qos::IntfToSubIntfNumMapping::IntfToSubIntfNumMappingIs("intfToSubIntfMap");
   Pelko::Ptr<Interface::AllEthPhyIntfStatusDir> phyDir =
       Interface::AllEthPhyIntfStatusDir::AllEthPhyIntfStatusDirIs("all");
   Pelko::Ptr<Qos::CounterConfig> counterConfig = Qos::CounterConfig::CounterConfigIs("qos");
   Pelko::Ptr<Interface::SubIntfStatusDir> subIntfDir =
       Interface::SubIntfStatusDir::SubIntfStatusDirIs("subintf");
   Pelko::Ptr<Qos::AclHwStatus> aclHwStatus = Qos::AclHwStatus::AclHwStatusIs("aclGlobal");
   Pelko::Ptr<Qos::Shadow> shadow = Qos::Shadow::ShadowIs("shadow");
};

}  // namespace ConfigSmTest
