#pragma once
// Drives the agent as the platform does: an entity manager, the agent made
// by its factory, doInit, the mount group served, the event loop run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Qos/Agent/Agent.h"
#include "Qos/Agent/QosPluginLoader.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskScheduler.h"
#include "platform/Vantor/EntityManager.h"
#include "platform/Zephlog/Zephlog.h"

namespace QosTest {

// Sets or clears an environment variable and puts the old value back.
class EnvGuard {
public:
   explicit EnvGuard(std::string name) : name_(std::move(name)) {
      if (char const* v = std::getenv(name_.c_str())) saved_ = v;
   }
   ~EnvGuard() {
      if (saved_)
         ::setenv(name_.c_str(), saved_->c_str(), 1);
      else
         ::unsetenv(name_.c_str());
   }
   EnvGuard(EnvGuard const&) = delete;
   EnvGuard& operator=(EnvGuard const&) = delete;

   void set(std::string const& value) { ::setenv(name_.c_str(), value.c_str(), 1); }
   void unset() { ::unsetenv(name_.c_str()); }

private:
   std::string name_;
   std::optional<std::string> saved_;
};

// A fresh directory, removed with everything in it.
class TempDir {
public:
   TempDir() {
      std::string pattern = (std::filesystem::temp_directory_path() / "qos-test-XXXXXX").string();
      path_ = ::mkdtemp(pattern.data());
   }
   ~TempDir() {
      std::error_code ignored;
      std::filesystem::remove_all(path_, ignored);
   }
   std::string const& path() const { return path_; }

private:
   std::string path_;
};

// One agent started as the platform does on entities of the caller's own,
// its trace file in a directory of its own. Tests that compare one run with
// another (a fresh start) make several, one after the other.
class AgentRun {
public:
   explicit AgentRun(std::string_view rootPath = {}, Pelko::U16 cell = 0) {
      Kiv::EventLoop::instance().reset();
      zephlogDir_.set(traceDir_.path());
      agent->entityManagerIs(em);
      agent->taskSchedulerIs(scheduler.ptr());
      if (cell) agent->cellIdIs(cell);
      if (!rootPath.empty()) agent->rootPathIs(Pelko::String(rootPath));
   }
   ~AgentRun() {
      agent.reset();
      Zephlog::shutdown();  // the trace file before its folder
      Kiv::EventLoop::instance().reset();
   }
   AgentRun(AgentRun const&) = delete;
   AgentRun& operator=(AgentRun const&) = delete;

   // doInit, the group served with `status`, the loop run until idle.
   void start(Vantor::MountStatus status = Vantor::mountSuccess_) {
      agent->doInit();
      em->completeMountGroups(status);
      run();
   }
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }

   template <class T>
   Pelko::Ptr<T> at(std::string_view path) const {
      return em->lookup<T>(path);
   }

   TempDir traceDir_;
   EnvGuard zephlogDir_{"ZEPHLOGDIR"};
   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   Pelko::Ptr<Qos::Agent::Agent> agent = Qos::Agent::agentFactory("Qos");
};

// The fixture of tests that drive one agent.
class AgentTest : public testing::Test, public AgentRun {
protected:
   static constexpr char const* rootPath = "agent/Qos";
   static constexpr Pelko::U16 cell = 3;

   AgentTest() : AgentRun(rootPath, cell) {}

   static std::string under(std::string_view suffix) {
      return std::string(rootPath) + std::string(suffix);
   }
};

}  // namespace QosTest
