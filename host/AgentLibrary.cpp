/*
 * Opens the agent's shared library with dlopen, takes a factory and an optional clean-up function
 * from it by symbol, and makes agents through them. The constructor either leaves a usable factory
 * or throws, so agentIs calls it without a check. The handle is not kept, so nothing here closes
 * the library.
 */
#include "host/AgentLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <vector>

#include "host/InputError.h"

namespace Host {

AgentLibrary::AgentLibrary(std::string const& path) : path_(path) {
   void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
   if (!handle) {
      char const* why = dlerror();
      throw LoadError("cannot load the agent " + path + ": " + (why ? why : "unknown reason"));
   }
   // Clears any older error text, so that a non-null dlerror after dlsym can only come from this
   // lookup.
   dlerror();
   void* symbol = dlsym(handle, factorySymbol);
   if (char const* why = dlerror(); why || !symbol) {
      throw LoadError("the agent " + path + " has no factory " + factorySymbol + ": " +
                      (why ? why : "null symbol"));
   }
   factory_ = reinterpret_cast<Factory>(symbol);
   cleanup_ = reinterpret_cast<Cleanup>(dlsym(handle, cleanupSymbol));
}

void AgentLibrary::cleanup(Agent::MounterPlugin::MPAgentBase& agent) const {
   if (cleanup_) cleanup_(&agent);
}

Pelko::Ptr<Agent::MounterPlugin::MPAgentBase> AgentLibrary::agentIs(
    Pelko::String const& name) const {
   auto agent = factory_(name);
   if (!agent) throw LoadError("the agent " + path_ + " made no agent named " + name);
   return agent;
}

std::string defaultAgentLibrary(std::string const& executable) {
   namespace fs = std::filesystem;
   std::error_code ec;
   auto self = fs::canonical(executable, ec);
   fs::path const dir = ec ? fs::path(executable).parent_path() : self.parent_path();
   // For /opt/x/bin/host these are /opt/x/bin/libQosAgent.so, then /opt/x/Qos/libQosAgent.so.
   std::vector<fs::path> candidates{dir / "libQosAgent.so",
                                    dir.parent_path() / "Qos/libQosAgent.so"};
#ifdef QOS_AGENT_BUILD_PATH
   if (std::string const built = QOS_AGENT_BUILD_PATH; !built.empty()) candidates.push_back(built);
#endif
   for (auto const& c : candidates)
      if (fs::exists(c, ec)) return c.string();
   return candidates.front().string();
}

}  // namespace Host
