#pragma once
// Driving the agent as the platform's agent process does: settings, start-up
// hook, mount completion, then the event loop on the virtual clock.
#include <optional>
#include <string>
#include <vector>

#include "host/Changes.h"
#include "platform/Agent/MPAgentBase.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/EntityManager.h"

namespace Host {

struct AgentSettings {
   std::string rootPath;
   Pelko::U16 cellId = 0;
};

// Hands the agent its state database, scheduler, cell and root path, calls
// doInit, serves its mount groups with success (which calls
// doMountsComplete) and runs the loop until idle. Returns the number of
// mount groups served.
std::size_t startAgent(Agent::MounterPlugin::MPAgentBase& agent,
                       Pelko::Ptr<Vantor::EntityManager> const& em, AgentSettings const& settings);

// A change later than runFor is an InputError, found before the agent runs.
void checkRunFor(std::vector<Change> const& changes, std::optional<Pelko::Duration> runFor,
                 std::string const& changesFile);

// Runs the virtual clock from now on: each change at its time (seconds from
// now), the loop until idle after each, then on to runFor when it is given.
// A change that cannot be applied throws InputError.
void runChanges(Vantor::EntityManager& em, std::vector<Change> const& changes,
                std::optional<Pelko::Duration> runFor, std::string const& changesFile);

}  // namespace Host
