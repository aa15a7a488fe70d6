#pragma once
// Reports the steps of a boot stage that an agent has completed. Each step
// is written into the agent's Stage::AgentStatus, so that the completion is
// visible in the state database; steps completed before the status entity
// is known are written when it is set.
#include <vector>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Stage/StageEntities.h"

namespace AgentBase {

class StagesHelperBase : public Pelko::Node {
public:
   Pelko::Ptr<Stage::AgentStatus> const& agentStatus() const { return agentStatus_; }
   void agentStatusIs(Pelko::Ptr<Stage::AgentStatus> const& status);

   void doStageComplete(Pelko::String const& step);
   // The steps reported so far, each once, in the order first reported.
   std::vector<Pelko::String> const& completedSteps() const { return completedSteps_; }

private:
   Pelko::Ptr<Stage::AgentStatus> agentStatus_;
   std::vector<Pelko::String> completedSteps_;
};

}  // namespace AgentBase
