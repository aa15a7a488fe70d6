// qos-agent: runs the QoS agent plug-in on a state given as JSON and prints
// what it wrote. Exit status: 0 done, 1 the agent could not be loaded or
// failed, 2 bad input (nothing of the agent has run then, unless a timed
// change finds its path empty when its time comes, or a --dump path holds
// nothing), 134 the agent stopped on a fatal assertion (abort).
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/AgentLibrary.h"
#include "host/Changes.h"
#include "host/Dump.h"
#include "host/InputError.h"
#include "host/KnownPaths.h"
#include "host/Options.h"
#include "host/Run.h"
#include "host/Settings.h"
#include "host/SharedTables.h"
#include "host/StateFile.h"
#include "platform/Kiv/Excerpt.h"

namespace {

// One message, short whatever the input: its parts are quoted in short
// already, this bounds what the libraries' own texts add.
int fail(int status, std::string const& what) {
   fmt::print(stderr, "qos-agent: {}\n", Kiv::excerpt(what, 1000));
   return status;
}

int run(Host::Options const& o) {
   Host::applyTraces(o.traces);
   if (!o.toggles.empty())
      for (auto const& warning : Host::useToggleFile(o.toggles))
         fmt::print(stderr, "qos-agent: warning: {}\n", warning);

   Host::KnownPaths const known(o.rootPath, o.cellId);
   std::vector<Host::StateEntity> entities;
   std::vector<Host::Change> changes;
   std::vector<Host::SharedTableEntry> tables;
   {
      // The input's tree goes once the entities and changes are made.
      auto state = Host::readStateFile(o.state);
      tables = Host::takeSharedTables(state, o.state);
      entities = Host::entitiesFromState(state, o.state, known);
      if (!o.changes.empty()) changes = Host::readChanges(o.changes, known, state);
   }
   Host::checkRunFor(changes, o.runFor, o.changes);

   auto const em = Vantor::EntityManager::EntityManagerIs();
   Host::placeState(*em, entities, known);
   Host::SharedTables shared(*em, tables);

   Host::AgentLibrary const library(o.agentLib.empty() ? Host::defaultAgentLibrary("/proc/self/exe")
                                                       : o.agentLib);
   auto agent = library.agentIs(o.agentName);
   Host::startAgent(*agent, em, {o.rootPath, o.cellId});
   Host::runChanges(*em, changes, o.runFor, o.changes);

   // A dump path that holds nothing is refused, after the agent is taken
   // down as usual.
   std::optional<Host::InputError> fault;
   try {
      Host::writeState(std::cout, *em, o.dumps);
      std::cout << '\n' << std::flush;
   } catch (Host::InputError const& e) {
      fault = e;
   }
   // As the platform does before the process stops; after the dump, which
   // shows the state the agent reached.
   library.cleanup(*agent);
   shared.finish();
   int const status = std::cout ? 0 : 1;
#if defined(__SANITIZE_ADDRESS__)
   // Taken apart, so that the leak check sees what the agent left behind.
   agent.reset();
   if (fault) throw *fault;
   return status;
#else
   if (fault) throw *fault;
   // The process ends here: its memory goes back at once instead of one
   // entity at a time.
   std::clog.flush();
   std::fflush(stderr);
   std::_Exit(status);
#endif
}

}  // namespace

int main(int argc, char** argv) {
   try {
      auto const options = Host::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
      if (options.help) {
         fmt::print("{}", Host::usageText());
         return 0;
      }
      return run(options);
   } catch (Host::UsageError const& e) {
      fail(2, e.what());
      fmt::print(stderr, "{}", Host::usageText());
      return 2;
   } catch (Host::InputError const& e) {
      return fail(2, e.what());
   } catch (Host::LoadError const& e) {
      return fail(1, e.what());
   } catch (std::exception const& e) {
      return fail(1, std::string("the agent failed: ") + e.what());
   }
}
