// The agent framework stand-in: an agent's start-up as the platform drives
// it (mounts, local entities, completion), mounter plug-ins and boot-stage
// reporting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Agent/MPAgentBase.h"
#include "platform/AgentBase/StagesHelper.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Exception.h"
#include "platform/Runa/TaskScheduler.h"
#include "platform/Vantor/EntityManager.h"

namespace {

using Agent::MounterPlugin::LocalSharedState;
using Agent::MounterPlugin::MPAgentBase;
using Agent::MounterPlugin::Plugin;
using Agent::MounterPlugin::PluginLoader;

// Mounts two paths, creates one local directory and closes the group, as an
// agent's doInit does; records what its completion hook received.
struct TestAgent : MPAgentBase {
   using MPAgentBase::MPAgentBase;
   // One entry is added per completion call, so an empty vector means the hook has not run and a
   // second call would show up as a second entry.
   std::vector<Vantor::MountStatus> statuses;
   // Filled from inside the hook, so a test can tell that the local directory was already there
   // when completion ran.
   Pelko::Ptr<Kiv::Dir> localSeenAtCompletion;
   void doInit() override {
      auto group = entityManager()->getMountGroup(this);
      // The path starts with rootPath(), so the root must be set before doInit runs: with
      // "agent/Qos" this mounts "agent/Qos/config".
      Vantor::Mount config(rootPath() + "/config", "Kiv::Dir");
      config.handleFlags("w");
      group->doMount(config);
      // Unlike the config mount, this path does not depend on the agent's root: cell id 65535
      // gives "cell/65535/status".
      Vantor::Mount cell("cell/" + std::to_string(cellId()) + "/status", "Kiv::Dir");
      cell.handleFlags("ri");
      group->doMount(cell);
      // The arguments are the entity's name, its type and its path. Lookups go by the path
      // "local/dir", while name() returns "LocalDir".
      createLocalEntity("LocalDir", "Kiv::Dir", "local/dir");
      localEntitiesCreatedIs(true);
      group->doClose(false, "", 0);
   }
   void doMountsComplete(Vantor::MountStatus status,
                         Pelko::Ptr<Vantor::EntityManager> const& em) override {
      statuses.push_back(status);
      localSeenAtCompletion = em->lookup<Kiv::Dir>("local/dir");
   }
};

// The agent is declared last, so it is destroyed first, while the entity manager and the scheduler
// still exist. The agent is handed the scheduler as a plain pointer, and the member here holds a
// reference to it for the whole test.
struct AgentFixture : testing::Test {
   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("agent");
   Pelko::Ptr<TestAgent> agent = Pelko::make<TestAgent>("Qos");
   AgentFixture() {
      // Plays the platform's part: doInit reads the entity manager, the root path and the cell id,
      // so all of them are set before a test calls it.
      agent->entityManagerIs(em);
      agent->taskSchedulerIs(scheduler.ptr());
      agent->cellIdIs(65535);
      agent->rootPathIs("agent/Qos");
   }
};

TEST_F(AgentFixture, BaseSuppliesWhatTheDriverSet) {
   EXPECT_EQ(agent->name(), "Qos");
   EXPECT_EQ(agent->entityManager(), em);
   EXPECT_EQ(agent->taskScheduler(), scheduler.ptr());
   EXPECT_EQ(agent->cellId(), 65535);
   EXPECT_EQ(agent->rootPath(), "agent/Qos");
   EXPECT_FALSE(agent->localEntitiesCreated());
   // Also shows that the four setters in the fixture leave no entry in the manager's call log.
   EXPECT_TRUE(em->calls().empty()) << "construction alone requests nothing";
}

TEST_F(AgentFixture, StartUpMountsCreatesLocalsClosesThenCompletes) {
   agent->doInit();
   // The comparison is exact, so it fixes the order as well as the set of requests: one group,
   // both mounts, the local entity, then the close. Each doMount entry joins path, type and flags.
   EXPECT_EQ(em->calls(),
             (std::vector<std::string>{"getMountGroup", "doMount agent/Qos/config Kiv::Dir w",
                                       "doMount cell/65535/status Kiv::Dir ri",
                                       "createEntity local/dir Kiv::Dir", "doClose"}));
   EXPECT_TRUE(agent->localEntitiesCreated());
   auto local = em->lookup<Kiv::Dir>("local/dir");
   ASSERT_TRUE(local);
   EXPECT_EQ(local->name(), "LocalDir");
   EXPECT_TRUE(agent->statuses.empty()) << "completion waits for the platform";

   // doInit asked for one group, hence the count of 1. This call is what triggers
   // doMountsComplete; closing the group did not.
   EXPECT_EQ(em->completeMountGroups(Vantor::mountSuccess_), 1u);
   EXPECT_EQ(agent->statuses, (std::vector<Vantor::MountStatus>{Vantor::mountSuccess_}));
   // Compares with the entity found before completion, so the hook must have seen the same object
   // and not a fresh one at that path.
   EXPECT_EQ(agent->localSeenAtCompletion, local);
   // After a successful completion both mounted paths resolve to directories, whereas the
   // timed-out group in the next test leaves its config path without an entity.
   EXPECT_TRUE(em->lookup<Kiv::Dir>("agent/Qos/config"));
   EXPECT_TRUE(em->lookup<Kiv::Dir>("cell/65535/status"));
}

TEST_F(AgentFixture, FailedGroupReachesTheAgentWithItsStatus) {
   agent->doInit();
   // Completes the single group directly, which lets the test choose a failing status for it.
   em->mountGroups().at(0)->complete(Vantor::mountTimedOut_);
   EXPECT_EQ(agent->statuses, (std::vector<Vantor::MountStatus>{Vantor::mountTimedOut_}));
   EXPECT_EQ(em->entity("agent/Qos/config"), nullptr);
}

TEST_F(AgentFixture, AgentGoneBeforeCompletionIsNotCalled) {
   agent->doInit();
   // Drops the fixture's reference to the agent while its closed mount group is still waiting for
   // completion.
   agent.reset();
   // Under the address sanitizer a call into the freed agent fails here.
   EXPECT_EQ(em->completeMountGroups(Vantor::mountSuccess_), 1u);
   // The group is still listed and still counted as completed, but its mounter reads null. Had the
   // group kept the agent alive, the pointer would still be set.
   EXPECT_EQ(em->mountGroups().at(0)->mounter(), nullptr);
}

// Covers three outcomes of createLocalEntity: an occupied path returns the entity already there
// with its content, an unknown type returns null, and an agent without an entity manager throws.
TEST_F(AgentFixture, LocalEntityKeepsWhatIsAlreadyThere) {
   auto filled = Kiv::Dir::DirIs("all");
   filled->entryIs("Ethernet1", Kiv::Dir::DirIs("Ethernet1"));
   em->entityIs("interface/status/all", filled);
   EXPECT_EQ(agent->createLocalEntity("AllDir", "Kiv::Dir", "interface/status/all"), filled);
   // The entry added before the call is still the only one, so the directory was neither replaced
   // nor emptied.
   EXPECT_EQ(filled->entries(), 1u);
   EXPECT_EQ(agent->createLocalEntity("X", "AgentFrameworkTest::NoSuchType", "x"), nullptr);

   // Built outside the fixture's set-up, so entityManagerIs was never called on it.
   TestAgent detached("Other");
   EXPECT_THROW(detached.createLocalEntity("X", "Kiv::Dir", "x"), Pelko::NullPointerException);
}

struct RecordingPlugin : Plugin {
   // Points at the test's vector, which must outlive the plug-in.
   std::vector<std::string>* log;
   std::string id;
   RecordingPlugin(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
   void doStart(Pelko::Ptr<LocalSharedState const> const& state) override {
      // A null state and a state without a read-only directory both log "without", so "with state"
      // proves that both were present.
      log->push_back("start " + id + (state && state->readOnlyDb() ? " with state" : " without"));
   }
};

TEST(MounterPlugins, LoadedByNameStartedOnceInOrderWithTheSharedState) {
   std::vector<std::string> log;
   // The log is captured by reference and shared by the factories, while the served name and the
   // id are copied, because these parameters end before the returned lambda is called.
   auto factoryFor = [&](std::string served, std::string id) {
      return [&log, served, id](Pelko::String const& name) -> Pelko::Ptr<Plugin> {
         // Logged before the name is compared, so a factory that declines by returning null still
         // shows that it was asked.
         log.push_back("load " + id + " for " + name);
         return name == served ? Pelko::make<RecordingPlugin>(&log, id) : nullptr;
      };
   };
   PluginLoader loader;
   // Two factories serve "QosPlugin", one serves another name and one slot is empty. The result is
   // 2 (a and c): b is asked but declines, and the empty slot is passed over.
   loader.plugins = {factoryFor("QosPlugin", "a"), factoryFor("LagPlugin", "b"), nullptr,
                     factoryFor("QosPlugin", "c")};
   MPAgentBase agent("Qos");

   EXPECT_EQ(agent.loadMounterPlugins("QosPlugin", loader), 2u);
   auto shared = Kiv::Dir::DirIs("QosMounterSharedState");
   // Set after loading and before starting, so the plug-ins must receive the state as it stands
   // when they start.
   agent.localSharedState()->readOnlyDbIs(shared);
   agent.startMounterPlugins();
   agent.startMounterPlugins();  // nothing new to start

   EXPECT_EQ(log, (std::vector<std::string>{"load a for QosPlugin", "load b for QosPlugin",
                                            "load c for QosPlugin", "start a with state",
                                            "start c with state"}));
   // This log counts requests, not effects: the second start is listed although no plug-in was
   // started by it.
   EXPECT_EQ(agent.mounterPluginCalls(),
             (std::vector<std::string>{"loadMounterPlugins QosPlugin", "readOnlyDbIs",
                                       "startMounterPlugins", "startMounterPlugins"}));
   EXPECT_EQ(agent.localSharedState()->readOnlyDb(), shared);
}

TEST(MounterPlugins, EmptyLoaderLoadsNothing) {
   MPAgentBase agent("Qos");
   EXPECT_EQ(agent.loadMounterPlugins("QosPlugin", PluginLoader{}), 0u);
   agent.startMounterPlugins();
   EXPECT_TRUE(agent.mounterPlugins().empty());
}

TEST(BootStages, CompletedStepIsVisibleInTheAgentStatus) {
   MPAgentBase agent("Qos");
   auto config = Stage::AgentConfig::AgentConfigIs("Qos");
   // The helper gets a plain pointer to the agent, which is declared earlier and therefore
   // outlives it.
   auto helper = Pelko::make<AgentBase::StagesHelper>("boot", nullptr, nullptr, config, &agent);
   EXPECT_EQ(helper->stageClass(), "boot");
   EXPECT_EQ(helper->stageStatus(), nullptr);
   EXPECT_EQ(helper->progressDir(), nullptr);
   EXPECT_EQ(helper->agentConfig(), config);
   EXPECT_EQ(helper->agent(), &agent);

   // Reported before the status entity is known: written once it is.
   helper->doStageComplete("Early");
   auto status = Stage::AgentStatus::AgentStatusIs("Qos");
   helper->agentStatusIs(status);
   EXPECT_TRUE(status->completedStep("Early"));

   helper->doStageComplete("QosStatusUpdate");
   helper->doStageComplete("QosStatusUpdate");
   EXPECT_TRUE(status->completedStep("QosStatusUpdate"));
   // Three reports give two steps, since the repeated "QosStatusUpdate" counts once. The helper's
   // own list also holds it once, in the order first reported.
   EXPECT_EQ(status->completedStepSize(), 2u);
   EXPECT_EQ(helper->completedSteps(), (std::vector<std::string>{"Early", "QosStatusUpdate"}));
}

TEST(BootStages, StepWithoutAgentStatusIsKeptByTheHelper) {
   // With no config, status or agent to write to, the helper's own list is the only place where
   // the step can be seen.
   auto helper = Pelko::make<AgentBase::StagesHelper>("boot", nullptr, nullptr, nullptr, nullptr);
   helper->doStageComplete("QosStatusUpdate");
   EXPECT_EQ(helper->completedSteps(), (std::vector<std::string>{"QosStatusUpdate"}));
}

}  // namespace
