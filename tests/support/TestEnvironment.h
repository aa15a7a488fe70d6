#pragma once
// The process state every test starts from and leaves behind. main() puts
// one around each test, from before its fixture is made to after it is gone,
// so no fixture resets any of this by hand; a test may make one of its own to
// start afresh in its middle.
//
// On entry and again on exit: the event loop reset (virtual clock at its
// start time, no timer, no task), the toggles forgotten (files read,
// overrides), the log rate limits forgotten, the log and trace-file clocks
// back to their defaults, the trace file closed, the default trace and log
// sinks in place. While it lives fatal assertions throw; on exit the
// assertion handler, every facility's trace levels and the sinks found on
// entry are put back.
#include "platform/Kiv/EventLoop.h"
#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"
#include "platform/Pelko/Assert.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Facility.h"
#include "platform/Trace/Sink.h"
#include "platform/Zephlog/Zephlog.h"

namespace QosTest {

class TestEnvironment {
public:
   TestEnvironment()
       : fatalHandler_(Pelko::fatalAssertHandlerIs(&Pelko::throwingFatalAssertHandler)),
         levels_(Trace::levelSnapshot()),
         traceSink_(Trace::sinkIs(nullptr)),
         logSink_(Kiv::logSinkIs(nullptr)) {
      reset();
   }
   ~TestEnvironment() {
      reset();
      Kiv::logSinkIs(logSink_);
      Trace::sinkIs(traceSink_);
      Trace::levelsRestore(levels_);
      Pelko::fatalAssertHandlerIs(std::move(fatalHandler_));
   }
   TestEnvironment(TestEnvironment const&) = delete;
   TestEnvironment& operator=(TestEnvironment const&) = delete;

private:
   static void reset() {
      Zephlog::shutdown();
      Zephlog::clockIs({});
      Kiv::EventLoop::instance().reset();
      Toggle::reset();
      Kiv::logRateLimitsReset();
      Kiv::logClockIs({});
   }

   Pelko::AssertHandler fatalHandler_;
   Trace::LevelSnapshot levels_;
   Trace::Sink* traceSink_;
   Kiv::LogSink* logSink_;
};

}  // namespace QosTest
