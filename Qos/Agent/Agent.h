#pragma once
// The agent object, the plug-in's entry point: its start-up (trace file,
// state-database mounts, local entities), the wiring of the root object
// when the mounts complete, the boot-stage report and the clean-up.
#include "Qos/Agent/Root.h"
#include "Qos/Sm/QosChildSlot.h"
#include "Qos/Sm/QosExport.h"
#include "platform/Agent/MPAgentBase.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Vantor/MountStatus.h"

namespace Acl {
class AclConfigAggregatorSm;
}
namespace Acl::Input {
class Config;
}
namespace AgentBase {
class StagesHelper;
}
namespace Stage {
class AgentConfig;
class ProgressDir;
class Status;
}  // namespace Stage
namespace Vantor {
class EntityManager;
}

namespace Qos::Agent {

// The binary trace file's name for an agent: the agent's name, "-%d" (left
// for the trace library to fill in) unless ZEPHLOGDIR is set, then ".zl".
Pelko::String traceFileName(Pelko::String const& agentName);

class Agent : public ::Agent::MounterPlugin::MPAgentBase {
public:
   struct Attr {
      static constexpr Pelko::FieldId aclInputConfig = 770;
      static constexpr Pelko::FieldId aclConfig = 771;
      static constexpr Pelko::FieldId aclConfigAggregatorSm = 772;
      static constexpr Pelko::FieldId qosRoot = 773;
      static constexpr Pelko::FieldId mountsComplete = 774;
      static constexpr Pelko::FieldId bootStagesHelper = 775;
      static constexpr Pelko::FieldId qosAclConfig = 776;
      static constexpr Pelko::FieldId doCleanup = 777;
   };

   static Pelko::Ptr<Agent> AgentIs(Pelko::String const& name);

   // Mounts nothing, opens no trace file, creates no state machine.
   explicit Agent(Pelko::String const& name);
   ~Agent() override;

   // Opens the trace file, mounts the agent's paths in one group, creates
   // the two local interface-status directories and closes the group.
   void doInit() override;
   // Resolves what was mounted and builds the root and its machines.
   void doMountsComplete(Vantor::MountStatus status,
                         Pelko::Ptr<Vantor::EntityManager> const& entityManager) override;
   // Before the process stops: stops the main machines.
   void doCleanup();

   Pelko::Ptr<Kiv::Dir const> const& aclInputConfig() const { return aclInputConfig_; }
   Pelko::Ptr<Acl::Config> const& aclConfig() const { return aclConfig_; }
   Pelko::Ptr<Acl::AclConfigAggregatorSm> const& aclConfigAggregatorSm() const {
      return aclConfigAggregatorSm_.get();
   }
   Pelko::Ptr<Root> const& qosRoot() const { return qosRoot_.get(); }
   bool mountsComplete() const { return mountsComplete_; }
   Pelko::Ptr<::AgentBase::StagesHelper> const& bootStagesHelper() const {
      return bootStagesHelper_.get();
   }
   Pelko::Ptr<Qos::QosAclConfig> const& qosAclConfig() const { return qosAclConfig_.get(); }

   // Factories: each reuses the object it holds when it was made with the
   // same arguments (the same pointers, an equal name), else builds anew.
   Pelko::Ptr<Acl::AclConfigAggregatorSm> aclConfigAggregatorSmIs(
       Pelko::Ptr<Kiv::Dir const> const& inputDir,
       Pelko::Ptr<Acl::Input::Config const> const& cliInput,
       Pelko::Ptr<Acl::Config> const& configOut);
   Pelko::Ptr<Root> qosRootIs(Pelko::String const& name, Root::Inputs const& inputs);
   Pelko::Ptr<::AgentBase::StagesHelper> bootStagesHelperIs(
       Pelko::String const& stageClass, Pelko::Ptr<Stage::Status const> const& stageStatus,
       Pelko::Ptr<Stage::ProgressDir const> const& progressDir,
       Pelko::Ptr<Stage::AgentConfig> const& agentConfig, ::AgentBase::CAgent* agent);
   // The existing configuration, or a new empty one.
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfigIs();

   // Removers: take the object out and return it (null when there is none).
   Pelko::Ptr<Acl::AclConfigAggregatorSm> aclConfigAggregatorSmDel();
   Pelko::Ptr<Root> qosRootDel();
   Pelko::Ptr<::AgentBase::StagesHelper> bootStagesHelperDel();
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfigDel();

private:
   void buildRoot(Pelko::Ptr<Vantor::EntityManager> const& entityManager);
   void reportBooted(Pelko::Ptr<Vantor::EntityManager> const& entityManager);

   Pelko::Ptr<Kiv::Dir const> aclInputConfig_;
   Pelko::Ptr<Acl::Config> aclConfig_;
   ChildSlot<Acl::AclConfigAggregatorSm> aclConfigAggregatorSm_;
   ChildSlot<Root> qosRoot_;
   bool mountsComplete_ = false;
   ChildSlot<::AgentBase::StagesHelper> bootStagesHelper_;
   ChildSlot<Qos::QosAclConfig> qosAclConfig_;
};

QOS_EXPORT Pelko::Ptr<Agent> agentFactory(Pelko::String const& name);

}  // namespace Qos::Agent

// Unmangled entry points for the platform's dlsym: the agent factory, and
// the clean-up the platform calls by name before it drops the agent.
extern "C" {
QOS_EXPORT Pelko::Ptr<::Agent::MounterPlugin::MPAgentBase> qosAgentFactory(
    Pelko::String const& name);
QOS_EXPORT void qosAgentCleanup(::Agent::MounterPlugin::MPAgentBase* agent);
}
