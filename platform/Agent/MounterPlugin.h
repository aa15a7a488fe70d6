#pragma once
// Mounter plug-ins: extensions that an agent loads by name once its mounts
// are complete and starts with its shared state. A loader lists the
// plug-ins that are installed; the stand-in has no installation directory,
// so the plug-ins are in-process factories (none by default).
#include <functional>
#include <vector>

#include "platform/Agent/LocalSharedState.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Agent::MounterPlugin {

class Plugin : public Pelko::Node {
public:
   virtual void doStart(Pelko::Ptr<LocalSharedState const> const& sharedState) = 0;
};

// Makes the plug-in for the plug-in name the agent asks for ("QosPlugin");
// null when it serves another name.
using PluginFactory = std::function<Pelko::Ptr<Plugin>(Pelko::String const& name)>;

struct PluginLoader {
   std::vector<PluginFactory> plugins;
};

}  // namespace Agent::MounterPlugin
