#pragma once
// The agent plug-in: a shared library the host opens at run time and whose
// factory it finds by symbol, as the platform's agent process does.
#include <string>

#include "platform/Agent/MPAgentBase.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Host {

class AgentLibrary {
public:
   // The factory's unmangled name in the plug-in.
   static constexpr char const* factorySymbol = "qosAgentFactory";
   // The clean-up called before the agent is dropped; optional.
   static constexpr char const* cleanupSymbol = "qosAgentCleanup";

   // Opens the library and finds the factory; throws LoadError saying why.
   explicit AgentLibrary(std::string const& path);
   AgentLibrary(AgentLibrary const&) = delete;
   AgentLibrary& operator=(AgentLibrary const&) = delete;
   // The library stays loaded: the type registry and the process's exit
   // handlers may still point into it.
   ~AgentLibrary() = default;

   std::string const& path() const { return path_; }
   // A new agent; throws LoadError when the factory makes none.
   Pelko::Ptr<Agent::MounterPlugin::MPAgentBase> agentIs(Pelko::String const& name) const;
   // The agent's clean-up before the process stops (nothing when the
   // library has none).
   void cleanup(Agent::MounterPlugin::MPAgentBase& agent) const;

private:
   using Factory = Pelko::Ptr<Agent::MounterPlugin::MPAgentBase> (*)(Pelko::String const&);
   std::string path_;
   using Cleanup = void (*)(Agent::MounterPlugin::MPAgentBase*);
   Factory factory_ = nullptr;
   Cleanup cleanup_ = nullptr;
};

// Where the plug-in is when no path is given: next to the executable, else
// in the build tree's Qos folder beside the executable's own folder, else
// where the build put it. The first that exists; the first candidate when
// none does (so that the message names it).
std::string defaultAgentLibrary(std::string const& executable);

}  // namespace Host
