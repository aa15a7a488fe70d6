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
#include "tests/support/PropertyHarness.h"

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

   Pelko::Ptr<Interface::GlobalIntfConfig> globalIntfConfig =
       Interface::GlobalIntfConfig::GlobalIntfConfigIs("global");
   Pelko::Ptr<CliInputToQosConfigSyncSm> sync;
};

// What the property tests compare: the resolved configuration and the
// status, whole, as the host prints them.
struct Outputs {
   nlohmann::json config;
   nlohmann::json status;
   friend bool operator==(Outputs const&, Outputs const&) = default;
};

// The sync and the configuration state machine on entities of their own,
// for the property harness: the edits change the inputs, and a fresh start
// is made on the final inputs with empty outputs.
class Subject : public QosTest::PropertySubject<Outputs>, public ConfigSmTest::ConfigSmInputs {
public:
   ~Subject() override {
      sm.reset();
      sync.reset();
   }

   void start() override {
      sync = Qos::Agent::cliInputToQosConfigSyncSmFactory(cliConfig, config, hwStatus,
                                                          globalIntfConfig);
      sm = make();
   }
   void restart() override {
      sm.reset();
      sync.reset();
      start();
   }
   Outputs freshStart() override {
      config = Qos::Config::ConfigIs("config");
      status = Qos::Status::StatusIs("status");
      restart();
      run();
      return outputs();
   }
   Outputs outputs() const override {
      return {Kiv::entityToJson(*config)["value"], Kiv::entityToJson(*status)["value"]};
   }
   std::string text(Outputs const& o) const override {
      return "config " + o.config.dump(1) + "\nstatus " + o.status.dump(1);
   }

   Pelko::Ptr<Interface::GlobalIntfConfig> globalIntfConfig =
       Interface::GlobalIntfConfig::GlobalIntfConfigIs("global");
   Pelko::Ptr<CliInputToQosConfigSyncSm> sync;
   Pelko::Ptr<Qos::Agent::ConfigSm> sm;
};

}  // namespace CliSyncTest
