#pragma once
// The command line of qos-agent.
#include <optional>
#include <string>
#include <vector>

#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Types.h"

namespace Host {

// The longest time a change or --run-for may name: a periodic timer (the
// counter poll every 10 s) fires at most some 100,000 times within it.
inline constexpr Pelko::Duration maxRunSeconds = 1e6;

struct Options {
   std::string state;
   std::vector<std::string> dumps;  // "qos/status" when none is given
   std::string changes;
   std::optional<Pelko::Duration> runFor;
   std::string agentName = "Qos";
   std::string rootPath;
   Pelko::U16 cellId = 0;
   std::string toggles;
   std::vector<std::string> traces;
   std::string agentLib;  // empty: look in the default places
   bool help = false;
};

// Throws UsageError naming the faulty argument.
Options parseOptions(std::vector<std::string> const& args);
std::string usageText();

}  // namespace Host
