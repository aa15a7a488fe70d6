#pragma once
// Moving averages of bit rates over a load interval.
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Types.h"

namespace Interface {

// Weight of the previous average after `deltaTime` seconds: it decays
// exponentially with the load interval as time constant. No elapsed time
// keeps the old average whole; no load interval forgets it at once.
double movingAvgCoeff(double deltaTime, Pelko::Duration loadInterval);

// The average after `bits` were seen over `deltaTime` seconds, weighing the
// previous `rate` (bits per second) by `coeff`. A period that is not
// positive leaves the rate as it was.
double calculateNewAverage(double rate, Pelko::U64 bits, Pelko::Duration deltaTime, double coeff);

}  // namespace Interface
