// The moving averages of the class and policer rates.
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/FoldIn.h"
#include "platform/Interface/Rate.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

double updateMovingAverages(Pelko::Duration deltaTime, Pelko::U64 packetBits, double rate,
                            Pelko::Duration loadInterval) {
   TRACE_AT(counterTracer(), 9,
            "double Qos::Agent::updateMovingAverages(Kiv::Seconds, U64, double, Kiv::Seconds):  "
            "deltaTime {} packetBits {} rate {} loadInterval {}",
            deltaTime, packetBits, rate, loadInterval);
   // A fold at the moment of the previous one, or one whose start is not
   // known, says nothing of the rate.
   if (!(deltaTime > 0)) return rate;
   double const coefficient =
       loadInterval > 0 ? Interface::movingAvgCoeff(deltaTime, loadInterval) : 0.0;
   return Interface::calculateNewAverage(rate, packetBits, deltaTime, coefficient);
}

}  // namespace Qos::Agent
