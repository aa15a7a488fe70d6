#pragma once
// The global sync made from entities of the test's own, before the
// configuration state machine as the agent's start-up makes them, so that
// what the command line says can be read in the resolved configuration and
// in the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace CliSyncTest {

using Qos::Agent::CliInputToQosConfigSyncSm;

// The attribute ids one entity publishes, in order.
class Written : public Pelko::Node {
public:
   explicit Written(Kiv::Entity const& e) : sub_(this, &record) {
      e.publisher().subscriberAdd(&sub_, false);
   }
   std::vector<Pelko::FieldId> const& changes() const { return changes_; }
   std::size_t count(Pelko::FieldId attr) const {
      return static_cast<std::size_t>(std::count(changes_.begin(), changes_.end(), attr));
   }
   std::set<Pelko::FieldId> ids() const { return {changes_.begin(), changes_.end()}; }

private:
   static void record(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                      void const*, void const*) {
      static_cast<Written*>(sub->owner())->changes_.push_back(attr);
   }

   Pelko::Subscriber sub_;
   std::vector<Pelko::FieldId> changes_;
};

class Fixture : public ConfigSmTest::Fixture {
protected:
   ~Fixture() override { sync.reset(); }

   // The sync, then the configuration state machine; the loop run.
   void start() {
      sync = makeSync();
      build();
   }
   Pelko::Ptr<CliInputToQosConfigSyncSm> makeSync() const {
      return Qos::Agent::cliInputToQosConfigSyncSmFactory(cliConfig, config, hwStatus,
                                                          globalIntfConfig);
   }
   // An entity's attributes as the host prints them.
   static nlohmann::json dump(Kiv::Entity const& e) { return Kiv::entityToJson(e)["value"]; }

   void restart() {
      sm.reset();
      sync.reset();
      start();
   }
   // What the property tests compare.
   struct Outputs {
      nlohmann::json config;
      nlohmann::json status;
   };
   // From an empty input and empty outputs, edit() `steps` times; the
   // outputs read() then gives must equal those of a restart on them and,
   // up to normalized(), those of a fresh start on the final input.
   template <class Edit, class Read, class Normalize>
   void editsEndAsAStart(int steps, Edit&& edit, Read&& read, Normalize&& normalized) {
      cliConfig = Qos::Input::Config::ConfigIs("cli");
      config = Qos::Config::ConfigIs("config");
      status = Qos::Status::StatusIs("status");
      restart();
      for (int step = 0; step < steps; ++step) edit();
      Outputs const edited = read();

      restart();
      Outputs const restarted = read();
      EXPECT_EQ(restarted.config, edited.config);
      EXPECT_EQ(restarted.status, edited.status);

      config = Qos::Config::ConfigIs("config");
      status = Qos::Status::StatusIs("status");
      restart();
      Outputs const fresh = read();
      EXPECT_EQ(normalized(fresh.config), normalized(edited.config));
      EXPECT_EQ(normalized(fresh.status), normalized(edited.status));
   }

   Pelko::Ptr<Interface::GlobalIntfConfig> globalIntfConfig =
       Interface::GlobalIntfConfig::GlobalIntfConfigIs("global");
   Pelko::Ptr<CliInputToQosConfigSyncSm> sync;
};

}  // namespace CliSyncTest
