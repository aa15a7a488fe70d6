// Any sequence of QoS status edits leaves the DCB configuration as a fresh
// start of the PFC status mirror on the final status writes it, but for
// the versions and clear times, which count what happened on the way.
#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/Pfc/PfcTestSupport.h"

namespace PfcTest {
namespace {

// What a fresh start can know of: the versions and the clear times go.
nlohmann::json settled(Pfc::Config const& config) {
   nlohmann::json j = Kiv::entityToJson(config)["value"];
   for (char const* key : {"watchdogVersion", "clearWatchdogDropCounters", "clearWatchdogCounters",
                           "clearHistoryCounters", "clearBufferCounters"})
      j.erase(key);
   if (j.contains("portConfig"))
      for (auto& [name, port] : j["portConfig"].items()) port.erase("portWatchdogVersion");
   return j;
}

class PfcPropertyTest : public Fixture {
protected:
   template <class T>
   T pick(std::vector<T> const& from) {
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
   }
   Pelko::U8 mask() { return static_cast<Pelko::U8>(std::uniform_int_distribution<>(0, 255)(rng)); }
   bool coin() { return std::uniform_int_distribution<>(0, 1)(rng) == 1; }
   Pelko::Duration duration() { return pick<Pelko::Duration>({0, 0.15, 0.5, 0.8, 1, 1.5, 2}); }
   Timers timers() {
      return {duration(), pick<Pelko::Duration>({0, 0.15, 0.8, 1.2}), coin(),
              pick<Pelko::Duration>({0, 0.1, 0.5, 1})};
   }

   void editGlobal() {
      switch (std::uniform_int_distribution<>(0, 9)(rng)) {
         case 0:
            status->watchdogTimeoutIs(duration());
            break;
         case 1:
            status->watchdogRecoveryCfgIs({pick<Pelko::Duration>({0, 0.15, 0.8}), coin()});
            break;
         case 2:
            status->watchdogPollingIntervalIs(pick<Pelko::Duration>({0, 0.1, 0.5, 1}));
            break;
         case 3:
            status->rxPfcPrioritiesHonoredIs(mask());
            break;
         case 4:
            status->watchdogNonDisruptivePrioritiesIs(mask());
            break;
         case 5:
            status->forcedNonDisruptiveBehaviourIs(coin());
            break;
         case 6:
            status->pfcTaggedUseTrustIs(coin());
            break;
         case 7:
            status->watchdogActionIs(
                pick<Pfc::WatchdogAction>({Pfc::WatchdogAction::drop, Pfc::WatchdogAction::none}));
            break;
         case 8:
            status->hwMonitoredPriIs(mask() % 8, coin());
            break;
         default:
            status->clearHistoryCountersIs(1);
            break;
      }
   }
   void editPort() {
      std::string const intf =
          pick<std::string>({"Ethernet1", "Ethernet2", "Ethernet3/1", "Port-Channel4", "Fabric1"});
      Plexa::IntfId const id(intf);
      auto const st = status->intfStatus(id);
      switch (std::uniform_int_distribution<>(0, 5)(rng)) {
         case 0:
            status->intfStatusIs(id);
            break;
         case 1:
            status->intfStatusDel(id);
            break;
         case 2:
            if (st) st->pfcPortStatusDel();
            break;
         case 3:
            portStatusIs(intf, mask(), coin(), coin());
            break;
         default:
            if (st && st->pfcPortStatus()) {
               auto const port = status->intfStatus(id)->pfcPortStatus();
               if (coin())
                  port->prioritiesIs(mask());
               else
                  port->portTimerConfigIs(coin() ? Pfc::PortTimerConfig{} : portTimers(timers()));
            }
            break;
      }
   }

   std::mt19937 rng;
};

TEST_F(PfcPropertyTest, EditsLeaveWhatAFreshStartWrites) {
   for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(seed);
      rng.seed(seed);
      sm.reset();
      status = Qos::Status::StatusIs("status");
      pfcConfig = Pfc::Config::ConfigIs("config");
      for (int i = 0; i < 5; ++i) editPort();
      build();
      for (int step = 0; step < 80; ++step) {
         if (coin())
            editGlobal();
         else
            editPort();
         run();
      }
      auto const fresh = Pfc::Config::ConfigIs("config");
      auto const again = PfcStatusSm::PfcStatusSmIs(status, fresh);
      run();
      ASSERT_EQ(settled(*pfcConfig), settled(*fresh));
   }
}

}  // namespace
}  // namespace PfcTest
