#pragma once
// Builds the PFC status mirror from a QoS status and a DCB configuration of
// the test's own, drives it through the status and reads the DCB
// configuration and the log messages it writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qos/Pfc/PfcStatusSm.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"
#include "platform/Pelko/Assert.h"
#include "tests/support/PublicationLog.h"

namespace PfcTest {

using Qos::Agent::IntfPfcStatusSm;
using Qos::Agent::PfcStatusSm;

using Publications = QosTest::PublicationLog;

// One watchdog configuration as the tables give it.
struct Timers {
   Pelko::Duration timeout = 0;
   Pelko::Duration recoveryTime = 0;
   bool forced = false;
   Pelko::Duration pollingInterval = 0;
};

class Fixture : public testing::Test {
protected:
   Fixture() : previousHandler_(Pelko::fatalAssertHandlerIs(&Pelko::throwingFatalAssertHandler)) {
      Kiv::EventLoop::instance().reset();
      // Each message a clock step of its own: the rate limit holds none back.
      previousLogClock_ = Kiv::logClockIs([t = 0.0]() mutable { return t += 1000; });
   }
   ~Fixture() override {
      sm.reset();
      Kiv::logClockIs(previousLogClock_);
      Kiv::logRateLimitsReset();
      Pelko::fatalAssertHandlerIs(previousHandler_);
      Kiv::EventLoop::instance().reset();
   }

   PfcStatusSm& build() {
      sm = PfcStatusSm::PfcStatusSmIs(status, pfcConfig);
      run();
      return *sm;
   }
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }

   // The interface's status with a PFC port status, as the configuration
   // state machine writes it.
   Pelko::Ptr<Pfc::PortConfig> portStatusIs(std::string const& intf, Pelko::U8 priorities = 0,
                                            bool enabled = true, bool watchdogEnabled = true) {
      auto const st = status->intfStatusIs(Plexa::IntfId(intf));
      auto const port = st->pfcPortStatusIs(intf);
      port->enabledIs(enabled);
      port->prioritiesIs(priorities);
      port->watchdogEnabledIs(watchdogEnabled);
      return port;
   }
   static Pfc::PortTimerConfig portTimers(Timers const& t) {
      Pfc::PortTimerConfig c;
      c.usePortTimerValues = true;
      c.timeout = t.timeout;
      c.recoveryTime = t.recoveryTime;
      c.forcedRecovery = t.forced;
      c.pollingInterval = t.pollingInterval;
      return c;
   }
   void globalTimersIs(Timers const& t) {
      status->watchdogTimeoutIs(t.timeout);
      status->watchdogRecoveryCfgIs({t.recoveryTime, t.forced});
      status->watchdogPollingIntervalIs(t.pollingInterval);
   }
   Pelko::Ptr<Pfc::PortConfig const> entry(std::string const& intf) const {
      return static_cast<Pfc::Config const&>(*pfcConfig).portConfig(intf);
   }
   std::vector<Pelko::U8> lossless() const {
      std::vector<Pelko::U8> v;
      pfcConfig->losslessPrioritiesForEach([&](Qos::Cos cos) { v.push_back(cos.value()); });
      return v;
   }
   std::vector<std::string> logged() const {
      std::vector<std::string> v;
      for (auto const& r : log.records()) v.push_back(r.name + ": " + r.text);
      return v;
   }

   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Pfc::Config> pfcConfig = Pfc::Config::ConfigIs("config");
   Pelko::Ptr<PfcStatusSm> sm;
   Kiv::LogCapture log;

private:
   Pelko::AssertHandler previousHandler_;
   std::function<double()> previousLogClock_;
};

}  // namespace PfcTest
