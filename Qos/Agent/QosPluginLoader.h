#pragma once
// The mounter plug-ins the agent loads once its mounts are complete.
#include "Qos/Sm/QosExport.h"
#include "platform/Agent/MounterPlugin.h"

namespace Qos {

// No plug-in is installed with the agent: the loader lists none.
QOS_EXPORT ::Agent::MounterPlugin::PluginLoader const& defaultPluginLoader();

}  // namespace Qos
