/*
 * Logs load and start requests, gathers the plug-ins that the loader's factories return for a name
 * and starts each with the agent's shared state.
 */
#include "platform/Agent/MPAgentBase.h"

namespace Agent::MounterPlugin {

// The call log must exist before the shared state that receives it, which relies on calls_ being
// declared ahead of sharedState_.
MPAgentBase::MPAgentBase(Pelko::String name)
    : CAgent(std::move(name)),
      calls_(std::make_shared<std::vector<Pelko::String>>()),
      sharedState_(Pelko::make<LocalSharedState>(calls_)) {}

std::size_t MPAgentBase::loadMounterPlugins(Pelko::String const& name, PluginLoader const& loader) {
   calls_->push_back("loadMounterPlugins " + name);
   std::size_t added = 0;
   for (auto const& factory : loader.plugins) {
      if (!factory) continue;
      if (auto plugin = factory(name)) {
         plugins_.push_back(std::move(plugin));
         ++added;
      }
   }
   return added;
}

void MPAgentBase::startMounterPlugins() {
   calls_->push_back("startMounterPlugins");
   Pelko::Ptr<LocalSharedState const> const state(sharedState_);
   // By index: a plug-in may load further plug-ins while it starts.
   while (started_ < plugins_.size()) {
      // Copying the pointer and advancing started_ first keeps a nested load or start from
      // invalidating it or starting it twice.
      auto plugin = plugins_[started_++];
      plugin->doStart(state);
   }
}

}  // namespace Agent::MounterPlugin
