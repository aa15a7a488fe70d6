#pragma once
// The interface load-interval setting: the default interval, or one the
// user configured.
#include <tuple>

#include "platform/Pelko/Duration.h"
#include "platform/TypeLib/Record.h"

namespace Interface {

struct LoadIntervalConfig {
   bool useDefault = true;
   Pelko::Duration interval = 300.0;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("useDefault", &LoadIntervalConfig::useDefault),
                        TypeLib::field("interval", &LoadIntervalConfig::interval)};
   }
   friend bool operator==(LoadIntervalConfig const&, LoadIntervalConfig const&) = default;
};

}  // namespace Interface
