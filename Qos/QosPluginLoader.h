#pragma once
// The mounter plug-ins the agent loads once its mounts are complete.
#include "Agent/MounterPlugin.h"
#include "QosExport.h"

namespace Qos {

// No plug-in is installed with the agent: the loader lists none.
QOS_EXPORT ::Agent::MounterPlugin::PluginLoader const& defaultPluginLoader();

}  // namespace Qos
