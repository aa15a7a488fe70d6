#pragma once
// A time span or point in seconds, as a floating value; infinity is valid.
#include <limits>

namespace Pelko {

using Duration = double;
using Seconds = double;

inline constexpr Duration infinity() {
   return std::numeric_limits<double>::infinity();
}

}  // namespace Pelko
