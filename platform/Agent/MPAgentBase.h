#pragma once
// The agent base of agents with mounter plug-ins. The plug-in calls are
// recorded in order ("loadMounterPlugins <name>", "readOnlyDbIs",
// "startMounterPlugins") so that drivers and tests can check the sequence.
#include <memory>
#include <vector>

#include "platform/Agent/LocalSharedState.h"
#include "platform/Agent/MounterPlugin.h"
#include "platform/AgentBase/CAgent.h"

namespace Agent::MounterPlugin {

class MPAgentBase : public AgentBase::CAgent {
public:
   explicit MPAgentBase(Pelko::String name);

   // Loads the plug-ins of loader that serve name, after those loaded
   // before; returns how many were added.
   std::size_t loadMounterPlugins(Pelko::String const& name, PluginLoader const& loader);
   std::vector<Pelko::Ptr<Plugin>> const& mounterPlugins() const { return plugins_; }

   // What the plug-ins are started with; set before startMounterPlugins.
   Pelko::Ptr<LocalSharedState> const& localSharedState() const { return sharedState_; }

   // Starts, in load order, every loaded plug-in not started yet.
   void startMounterPlugins();

   std::vector<Pelko::String> const& mounterPluginCalls() const { return *calls_; }

private:
   LocalSharedState::CallLog calls_;
   Pelko::Ptr<LocalSharedState> sharedState_;
   std::vector<Pelko::Ptr<Plugin>> plugins_;
   std::size_t started_ = 0;
};

}  // namespace Agent::MounterPlugin
