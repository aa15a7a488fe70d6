// qos-agent: runs the QoS agent plug-in on a state given as JSON and prints
// what it wrote. Exit status: 0 done, 1 the agent could not be loaded or
// failed, 2 bad input (nothing of the agent has run then, unless a timed
// change finds its path empty when its time comes, or a --dump path holds
// nothing), 134 the agent stopped on a fatal assertion (abort).
#include <fmt/format.h>

#include <cstdio>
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
   auto const state = Host::readStateFile(o.state);
   auto const entities = Host::entitiesFromState(state, o.state, known);
   std::vector<Host::Change> changes;
   if (!o.changes.empty()) changes = Host::readChanges(o.changes, known, state);
   Host::checkRunFor(changes, o.runFor, o.changes);

   auto const em = Vantor::EntityManager::EntityManagerIs();
   for (auto const& [path, e] : entities) em->entityIs(path, e);

   Host::AgentLibrary const library(o.agentLib.empty() ? Host::defaultAgentLibrary("/proc/self/exe")
                                                       : o.agentLib);
   auto agent = library.agentIs(o.agentName);
   Host::startAgent(*agent, em, {o.rootPath, o.cellId});
   Host::runChanges(*em, changes, o.runFor, o.changes);

   std::optional<std::string> out;
   std::optional<Host::InputError> fault;
   try {
      out = Host::dumpState(*em, o.dumps).dump(2);
   } catch (Host::InputError const& e) {
      fault = e;
   }
   // As the platform does before the process stops; after the dump, which
   // shows the state the agent reached.
   library.cleanup(*agent);
   agent.reset();
   if (fault) throw *fault;
   std::fwrite(out->data(), 1, out->size(), stdout);
   std::fputc('\n', stdout);
   std::fflush(stdout);
   return 0;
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
