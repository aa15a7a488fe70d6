#pragma once
// The whole agent with QoS inputs of the test's own in "qos/input/config",
// placed before or after start-up, and the resolved configuration read back.
#include <nlohmann/json.hpp>

#include <string>

#include "Qos/Agent/Root.h"
#include "Qos/Input/InputSelectorSm.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/support/QosTestSupport.h"

namespace InputTest {

inline std::string inputPath(std::string const& name) {
   return "qos/input/config/" + name;
}

class Fixture : public QosTest::AgentTest {
protected:
   // The directory exists before start-up, so that the inputs stand in it
   // in the order the test makes them (start-up appends "cli" and
   // "qosProfile" when the test made neither); so does the output, which
   // tests may give stale entries.
   Fixture() {
      em->entityIs("qos/input/config", Kiv::Dir::DirIs("config"));
      em->entityIs("qos/config", Qos::Config::ConfigIs("config"));
   }

   // A new input under the name, with that per-interface priority.
   Pelko::Ptr<Qos::Input::Config> input(std::string const& name, Pelko::U32 priority) {
      auto in = Qos::Input::Config::ConfigIs(name);
      in->intfConfigPriorityIs(priority);
      em->entityIs(inputPath(name), in);
      return in;
   }
   Pelko::Ptr<Qos::Input::Config> inputAt(std::string const& name) const {
      return at<Qos::Input::Config>(inputPath(name));
   }
   void inputDel(std::string const& name) { em->entityDel(inputPath(name)); }

   static Pelko::Ptr<Qos::IntfConfig> entry(Pelko::Ptr<Qos::Input::Config> const& in,
                                            std::string const& intf) {
      return in->intfConfigIs(Plexa::IntfId(intf));
   }

   Pelko::Ptr<Qos::Config> config() const { return at<Qos::Config>("qos/config"); }
   // The command line's traffic-class-to-CoS maps, which the global sync
   // copies into the resolved configuration; the command-line input is made
   // (priority 0) when the test has none yet.
   void cliTcToCosMapIs(std::string const& name) {
      auto cli = inputAt("cli");
      if (!cli) cli = input("cli", 0);
      cli->tcToCosNamedMapIs(Qos::TcToCosMapName(name));
   }
   void cliTcToCosMapDel(std::string const& name) {
      inputAt("cli")->tcToCosNamedMapDel(Qos::TcToCosMapName(name));
   }
   // The resolved entry of the interface; null when there is none.
   Pelko::Ptr<Qos::IntfConfig const> out(std::string const& intf) const {
      return Pelko::Ptr<Qos::Config const>(config())->intfConfig(Plexa::IntfId(intf));
   }
   Pelko::Ptr<Qos::Agent::InputSelectorSm> selector() const {
      return agent->qosRoot() ? agent->qosRoot()->inputSelectorSm() : nullptr;
   }

   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }
   nlohmann::json dump(std::string const& path) const {
      return Kiv::entityToJson(*em->entity(path));
   }
};

}  // namespace InputTest
