/*
 * Lists completed steps and passes them on to the status entity, replaying the list when a status
 * is set.
 */
#include "platform/AgentBase/StagesHelperBase.h"

#include <algorithm>

namespace AgentBase {

void StagesHelperBase::agentStatusIs(Pelko::Ptr<Stage::AgentStatus> const& status) {
   agentStatus_ = status;
   if (!agentStatus_) return;
   for (auto const& step : completedSteps_) agentStatus_->completedStepIs(step);
}

void StagesHelperBase::doStageComplete(Pelko::String const& step) {
   if (std::find(completedSteps_.begin(), completedSteps_.end(), step) == completedSteps_.end())
      completedSteps_.push_back(step);
   // A repeated step is written to the status again, though the list holds it once.
   if (agentStatus_) agentStatus_->completedStepIs(step);
}

}  // namespace AgentBase
