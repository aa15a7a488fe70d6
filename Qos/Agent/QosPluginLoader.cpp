/*
 * Hands out one shared plug-in loader, built on the first call.
 */
#include "Qos/Agent/QosPluginLoader.h"

namespace Qos {

::Agent::MounterPlugin::PluginLoader const& defaultPluginLoader() {
   static ::Agent::MounterPlugin::PluginLoader const loader;
   return loader;
}

}  // namespace Qos
