// Any sequence of QoS status edits leaves the DCB configuration as a fresh
// start of the PFC status mirror on the final status writes it, and as a
// restart of the mirror on the DCB configuration as left writes it, but for
// the versions and clear times, which count what happened on the way.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/Qos/Pfc/PfcTestSupport.h"
#include "tests/support/PropertyHarness.h"

namespace PfcTest {
namespace {

using Json = nlohmann::json;

// What a fresh start can know of: the versions and the clear times go.
Json settled(Pfc::Config const& config) {
   // The attributes are under "value". j is a separate JSON value, so the erasures leave the
   // configuration itself alone.
   Json j = Kiv::entityToJson(config)["value"];
   for (char const* key : {"watchdogVersion", "clearWatchdogDropCounters", "clearWatchdogCounters",
                           "clearHistoryCounters", "clearBufferCounters"})
      j.erase(key);
   // Checked first because operator[] on a missing key would insert a null and so alter the very
   // output that is compared.
   if (j.contains("portConfig"))
      for (auto& [name, port] : j["portConfig"].items()) port.erase("portWatchdogVersion");
   return j;
}

// Holds one status, one DCB configuration and the mirror between them for a whole run of edits.
// The harness compares outputs() with freshStart(), which uses the same status and an empty
// configuration, and with the outputs after restart(), which keeps the configuration. Every random
// choice comes from rng_, so a seed repeats the same edits.
class PfcSubject : public QosTest::PropertySubject<Json> {
public:
   explicit PfcSubject(unsigned seed) : rng_(seed) {
      // Made before start(), so start-up can meet interfaces that already have settings. The
      // members below are initialised by the time this body runs.
      for (int i = 0; i < 5; ++i) editPort();
   }

   void start() override { sm_ = PfcStatusSm::PfcStatusSmIs(status_, pfcConfig_); }
   std::string edit() override { return coin() ? editGlobal() : editPort(); }
   Json outputs() const override { return settled(*pfcConfig_); }
   void restart() override {
      // Reset first, because the assignment in start() would otherwise make the new mirror while
      // the old one is still there. Destruction leaves the configuration as it is, and the new
      // mirror starts from that.
      sm_.reset();
      start();
   }
   Json freshStart() override {
      auto const fresh = Pfc::Config::ConfigIs("config");
      // This second mirror shares the status with sm_ but writes into its own configuration, so
      // outputs() is not disturbed. It lives until the result has been read.
      auto const again = PfcStatusSm::PfcStatusSmIs(status_, fresh);
      run();
      return settled(*fresh);
   }
   std::string text(Json const& outputs) const override { return outputs.dump(2); }

private:
   template <class T>
   T pick(std::vector<T> const& from) {
      // Both bounds of the distribution are inclusive, hence size() - 1. The list must not be
      // empty, or the subtraction would wrap round.
      return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
   }
   Pelko::U8 mask() {
      // Drawn as int, since the standard distribution does not accept 8-bit types; 0 to 255 fits
      // the result exactly.
      return static_cast<Pelko::U8>(std::uniform_int_distribution<>(0, 255)(rng_));
   }
   bool coin() { return std::uniform_int_distribution<>(0, 1)(rng_) == 1; }
   // Chosen around the limits: half of 0.15 is below the default of 0.1, half of 1.5 conflicts
   // with a polling interval of 1, and half of 2 just allows it.
   Pelko::Duration duration() { return pick<Pelko::Duration>({0, 0.15, 0.5, 0.8, 1, 1.5, 2}); }
   Pfc::PortTimerConfig timers() {
      Pfc::PortTimerConfig c;
      // Marks the values as the port's own, in contrast to the default-constructed configuration
      // that editPort() uses for no port timers.
      c.usePortTimerValues = true;
      c.timeout = duration();
      c.recoveryTime = pick<Pelko::Duration>({0, 0.15, 0.8, 1.2});
      c.forcedRecovery = coin();
      c.pollingInterval = pick<Pelko::Duration>({0, 0.1, 0.5, 1});
      return c;
   }
   template <class V>
   static std::string said(char const* what, V const& value) {
      return fmt::format("{} {}", what, value);
   }

   std::string editGlobal() {
      // Ten equally likely draws; 9 falls to the default case.
      switch (std::uniform_int_distribution<>(0, 9)(rng_)) {
         case 0: {
            auto const t = duration();
            status_->watchdogTimeoutIs(t);
            return said("watchdogTimeout", t);
         }
         case 1: {
            // Braces evaluate their elements from left to right, so the two draws happen in a
            // fixed order and a seed stays repeatable.
            Pfc::WatchdogRecoveryConfig const r{pick<Pelko::Duration>({0, 0.15, 0.8}), coin()};
            status_->watchdogRecoveryCfgIs(r);
            return fmt::format("watchdogRecoveryCfg {} {}", r.recoveryTime, r.forced);
         }
         case 2: {
            auto const p = pick<Pelko::Duration>({0, 0.1, 0.5, 1});
            status_->watchdogPollingIntervalIs(p);
            return said("watchdogPollingInterval", p);
         }
         case 3: {
            auto const m = mask();
            status_->rxPfcPrioritiesHonoredIs(m);
            return said("rxPfcPrioritiesHonored", m);
         }
         case 4: {
            auto const m = mask();
            status_->watchdogNonDisruptivePrioritiesIs(m);
            return said("watchdogNonDisruptivePriorities", m);
         }
         case 5: {
            bool const b = coin();
            status_->forcedNonDisruptiveBehaviourIs(b);
            return said("forcedNonDisruptiveBehaviour", b);
         }
         case 6: {
            bool const b = coin();
            status_->pfcTaggedUseTrustIs(b);
            return said("pfcTaggedUseTrust", b);
         }
         case 7: {
            auto const a =
                pick<Pfc::WatchdogAction>({Pfc::WatchdogAction::drop, Pfc::WatchdogAction::none});
            status_->watchdogActionIs(a);
            return said("watchdogAction", static_cast<int>(a));
         }
         case 8: {
            // Reduces the mask to a priority from 0 to 7, each equally likely because 256 is a
            // multiple of 8.
            Pelko::U8 const pri = mask() % 8;
            bool const b = coin();
            status_->hwMonitoredPriIs(pri, b);
            return fmt::format("hwMonitoredPri {} {}", pri, b);
         }
         default:
            // The clear times are left out of the comparison, so this edit checks that a clear
            // request disturbs nothing else.
            status_->clearHistoryCountersIs(1);
            return "clearHistoryCounters";
      }
   }

   std::string editPort() {
      // A short list makes edits hit the same interface repeatedly. Fabric1 is among them although
      // it must get no port entry.
      std::string const intf =
          pick<std::string>({"Ethernet1", "Ethernet2", "Ethernet3/1", "Port-Channel4", "Fabric1"});
      Plexa::IntfId const id(intf);
      // Null while the interface has no status, so the cases that use it check it first.
      auto const st = status_->intfStatus(id);
      switch (std::uniform_int_distribution<>(0, 5)(rng_)) {
         case 0:
            status_->intfStatusIs(id);
            return intf + " status";
         case 1:
            status_->intfStatusDel(id);
            return intf + " status removed";
         case 2:
            if (st) st->pfcPortStatusDel();
            return intf + " PFC port status removed";
         case 3: {
            auto const m = mask();
            // Drawn in separate declarations, because the order in which a call's arguments are
            // evaluated is unspecified and a seed could then give other edits.
            bool const enabled = coin(), watchdog = coin();
            // Creates the interface status and the port status as needed, so this case works
            // whatever was removed before.
            auto const port = status_->intfStatusIs(id)->pfcPortStatusIs(intf);
            port->enabledIs(enabled);
            port->prioritiesIs(m);
            port->watchdogEnabledIs(watchdog);
            return fmt::format("{} PFC port status {} {} {}", intf, m, enabled, watchdog);
         }
         default:
            // Draws 4 and 5 both come here, so an existing port status is edited twice as often as
            // any single case above. An interface without one is left alone.
            if (!st || !st->pfcPortStatus()) return intf + " unchanged";
            auto const port = status_->intfStatus(id)->pfcPortStatus();
            if (coin()) {
               auto const m = mask();
               port->prioritiesIs(m);
               return fmt::format("{} priorities {}", intf, m);
            }
            // Half of these edits change the priorities, a quarter remove the port's timers and a
            // quarter set new ones.
            if (coin()) {
               port->portTimerConfigIs(Pfc::PortTimerConfig{});
               return intf + " no port timers";
            }
            auto const t = timers();
            port->portTimerConfigIs(t);
            return fmt::format("{} port timers {} {} {} {}", intf, t.timeout, t.recoveryTime,
                               t.forcedRecovery, t.pollingInterval);
      }
   }

   std::mt19937 rng_;
   Pelko::Ptr<Qos::Status> status_ = Qos::Status::StatusIs("status");
   Pelko::Ptr<Pfc::Config> pfcConfig_ = Pfc::Config::ConfigIs("config");
   // Declared last, so the mirror is destroyed before the configuration and the status it works
   // on.
   Pelko::Ptr<PfcStatusSm> sm_;
};

class PfcPropertyTest : public Fixture {};

TEST_F(PfcPropertyTest, EditsLeaveWhatAFreshStartAndARestartWrite) {
   // Each of the 40 seeds gets its own subject and 80 edits, so no state passes from one seed to
   // the next.
   EXPECT_TRUE(QosTest::PropertyHarness<Json>({.seeds = 40, .edits = 80}, [](unsigned seed) {
                  return std::make_unique<PfcSubject>(seed);
               }).run());
}

}  // namespace
}  // namespace PfcTest
