/*
 * Derives the weight of an old average from the elapsed time and blends the new period's rate with
 * it.
 */
#include "platform/Interface/Rate.h"

#include <cmath>

namespace Interface {

double movingAvgCoeff(double deltaTime, Pelko::Duration loadInterval) {
   if (deltaTime <= 0) return 1.0;
   if (loadInterval <= 0) return 0.0;
   // 5 seconds over a 300 second interval give exp(-1/60), about 0.983.
   return std::exp(-deltaTime / loadInterval);
}

double calculateNewAverage(double rate, Pelko::U64 bits, Pelko::Duration deltaTime, double coeff) {
   // The negated test also catches NaN.
   if (!(deltaTime > 0)) return rate;
   double current = static_cast<double>(bits) / deltaTime;
   return coeff * rate + (1.0 - coeff) * current;
}

}  // namespace Interface
