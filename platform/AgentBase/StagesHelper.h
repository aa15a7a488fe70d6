#pragma once
// The boot-stage helper of one agent for one stage class ("boot"): what the
// agent gave it (stage status, progress directory, its stage input) and the
// step reporting of StagesHelperBase.
#include "platform/AgentBase/StagesHelperBase.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Stage/StageEntities.h"

namespace AgentBase {

class CAgent;

class StagesHelper : public StagesHelperBase {
public:
   StagesHelper(Pelko::String stageClass, Pelko::Ptr<Stage::Status const> stageStatus,
                Pelko::Ptr<Stage::ProgressDir const> progressDir,
                Pelko::Ptr<Stage::AgentConfig> agentConfig, CAgent* agent)
       : stageClass_(std::move(stageClass)),
         stageStatus_(std::move(stageStatus)),
         progressDir_(std::move(progressDir)),
         agentConfig_(std::move(agentConfig)),
         agent_(agent) {}

   Pelko::String const& stageClass() const { return stageClass_; }
   Pelko::Ptr<Stage::Status const> const& stageStatus() const { return stageStatus_; }
   Pelko::Ptr<Stage::ProgressDir const> const& progressDir() const { return progressDir_; }
   Pelko::Ptr<Stage::AgentConfig> const& agentConfig() const { return agentConfig_; }
   // The agent that owns this helper (not owned).
   CAgent* agent() const { return agent_; }

private:
   Pelko::String stageClass_;
   Pelko::Ptr<Stage::Status const> stageStatus_;
   Pelko::Ptr<Stage::ProgressDir const> progressDir_;
   Pelko::Ptr<Stage::AgentConfig> agentConfig_;
   CAgent* agent_;
};

}  // namespace AgentBase
