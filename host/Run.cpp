/*
 * Brings the agent up and then plays timed changes into its state on the event loop's clock.
 * startAgent() ends by running the loop until idle, and runChanges() counts its times from the
 * clock as it finds it. checkRunFor() touches neither agent nor loop, so it can run before both.
 */
#include "host/Run.h"

#include <fmt/format.h>

#include "host/InputError.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskSchedulerRoot.h"

namespace Host {

std::size_t startAgent(Agent::MounterPlugin::MPAgentBase& agent,
                       Pelko::Ptr<Vantor::EntityManager> const& em, AgentSettings const& settings) {
   agent.entityManagerIs(em);
   agent.taskSchedulerIs(Runa::TaskSchedulerRoot::findOrCreateScheduler().ptr());
   agent.cellIdIs(settings.cellId);
   agent.rootPathIs(settings.rootPath);
   agent.doInit();
   auto served = em->completeMountGroups(Vantor::mountSuccess_);
   // An open group is only reported; start-up goes on.
   for (auto const& g : em->mountGroups())
      if (!g->closed()) fmt::print(stderr, "qos-agent: the agent left a mount group open\n");
   Kiv::EventLoop::instance().runUntilIdle();
   return served;
}

void checkRunFor(std::vector<Change> const& changes, std::optional<Pelko::Duration> runFor,
                 std::string const& changesFile) {
   if (!runFor) return;
   for (auto const& c : changes) {
      // A change at exactly runFor is allowed.
      if (c.at > *runFor) {
         throw InputError(fmt::format("{}:{}: the change at {} s comes after --run-for {} s",
                                      changesFile, c.line, c.at, *runFor));
      }
   }
}

void runChanges(Vantor::EntityManager& em, std::vector<Change> const& changes,
                std::optional<Pelko::Duration> runFor, std::string const& changesFile) {
   auto& loop = Kiv::EventLoop::instance();
   // Fixed once, so that waits do not add up: changes at 1 and 3 s wait 1 and then 2 s. A change
   // whose time has already passed is applied at once.
   auto const start = loop.now();
   for (auto const& c : changes) {
      if (auto const wait = start + c.at - loop.now(); wait > 0) loop.advance(wait);
      applyChange(em, c, changesFile);
      loop.runUntilIdle();
   }
   if (runFor) {
      if (auto const wait = start + *runFor - loop.now(); wait > 0) loop.advance(wait);
   }
   loop.runUntilIdle();
}

}  // namespace Host
