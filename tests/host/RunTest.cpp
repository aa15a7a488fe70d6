// Start-up as the host drives it: the agent has its settings before doInit,
// and its mount group is served before the loop runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Run.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Agent/MPAgentBase.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskScheduler.h"

namespace {

// Both callbacks write to one log, so a single comparison covers their order, the settings doInit
// could already read, and whether the mounted entity was there at completion.
struct FakeAgent : Agent::MounterPlugin::MPAgentBase {
   using MPAgentBase::MPAgentBase;
   std::vector<std::string> log;
   void doInit() override {
      log.push_back("doInit " + rootPath() + " " + std::to_string(cellId()) +
                    (taskScheduler() ? " scheduler" : " none"));
      auto group = entityManager()->getMountGroup(this);
      // With the root path "r/Qos" this mounts "r/Qos/qos/status", the same path doMountsComplete
      // looks up.
      group->doMount(Vantor::Mount(rootPath() + "/qos/status", "Qos::Status"));
      group->doClose(false, "", 0);
   }
   void doMountsComplete(Vantor::MountStatus status,
                         Pelko::Ptr<Vantor::EntityManager> const& em) override {
      log.push_back(std::string("complete ") + Vantor::mountStatusText(status) +
                    (em->lookup<Qos::Status>(rootPath() + "/qos/status") ? " found" : " missing"));
   }
};

TEST(StartAgent, SettingsBeforeInitThenMountsServed) {
   auto em = Vantor::EntityManager::EntityManagerIs();
   auto agent = Pelko::make<FakeAgent>("Qos");
   EXPECT_EQ(Host::startAgent(*agent, em, {"r/Qos", 12}), 1u);
   EXPECT_EQ(agent->log,
             (std::vector<std::string>{"doInit r/Qos 12 scheduler", "complete success found"}));
   EXPECT_EQ(agent->entityManager(), em);
   // The event loop is reached through a shared instance, so work left pending by startAgent would
   // show here.
   EXPECT_TRUE(Kiv::EventLoop::instance().idle());
}

}  // namespace
