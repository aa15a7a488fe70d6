#pragma once
// Trace levels from text, as a command line gives them:
//   "QosSm/0-9"               levels 0 to 9 of QosSm
//   "QosSm/0-3,8,QosAgent/8"  a bare level list continues the facility before it
//   "QosSm"                   every level;  "QosSm/" none
//   "*/0"                     every facility, also those made later
// Items are separated by commas or white space. A setting replaces the
// facility's levels.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Trace/Facility.h"

namespace Trace {

class LevelTextError : public std::invalid_argument {
public:
   using std::invalid_argument::invalid_argument;
};

struct LevelSetting {
   std::string facility;  // "*" for all
   LevelMask levels = noLevels;
   friend bool operator==(LevelSetting const&, LevelSetting const&) = default;
};

// Throws LevelTextError naming the item it cannot read.
std::vector<LevelSetting> levelSettingsFromText(std::string_view text);
// Applies all settings, or none when the text is bad.
void levelsFromText(std::string_view text);

}  // namespace Trace
