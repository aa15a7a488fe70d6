#pragma once
// Text trace facilities, looked up by name, each with its own set of enabled
// levels 0 to 9. A line of a disabled level costs one test of a bit mask: it
// is neither formatted nor sent anywhere.
//
// Formats are checked at compile time, so a name that comes from the user can
// only ever be an argument of a line, never its format.
#include <fmt/core.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Trace {

inline constexpr int maxLevel = 9;
using LevelMask = std::uint16_t;  // bit n: level n is on
inline constexpr LevelMask noLevels = 0;
inline constexpr LevelMask allLevels = 0x3FF;

constexpr LevelMask levelBit(int level) {
   return static_cast<LevelMask>(1u << level);
}

class Facility {
public:
   enum Targets : unsigned { toSink = 1, toRing = 2, toBoth = 3 };

   Facility(std::string name, LevelMask levels) : name_(std::move(name)), levels_(levels) {}
   Facility(Facility const&) = delete;
   Facility& operator=(Facility const&) = delete;

   std::string const& name() const { return name_; }
   LevelMask levels() const { return levels_; }
   bool enabled(int level) const {
      return static_cast<unsigned>(level) <= maxLevel && ((levels_ >> level) & 1u) != 0;
   }

   void levelsIs(LevelMask levels) { levels_ = levels & allLevels; }
   // Levels outside 0 to 9 throw std::out_of_range.
   void levelIs(int level, bool on);
   // Levels 0 to `level` on, the others off; -1 turns all off.
   void maxLevelIs(int level);

   // A text line and its record in the ring-buffer trace file.
   template <class... Args>
   void trace(int level, fmt::format_string<Args...> format, Args&&... args) {
      if (enabled(level)) emit(level, fmt::format(format, std::forward<Args>(args)...), toBoth);
   }
   // A text line alone.
   template <class... Args>
   void text(int level, fmt::format_string<Args...> format, Args&&... args) {
      if (enabled(level)) emit(level, fmt::format(format, std::forward<Args>(args)...), toSink);
   }
   // A record in the ring-buffer trace file alone.
   template <class... Args>
   void record(int level, fmt::format_string<Args...> format, Args&&... args) {
      if (enabled(level)) emit(level, fmt::format(format, std::forward<Args>(args)...), toRing);
   }

   // Sends an already formatted line; does not test the level.
   void emit(int level, std::string_view text, Targets targets) const;

private:
   std::string name_;
   LevelMask levels_;
};

// The facility of that name, made on first use with the default levels.
// Its address stays valid for the life of the process. An empty name throws
// std::invalid_argument.
Facility& facility(std::string_view name);
// Every facility made so far, ordered by name.
std::vector<Facility*> facilities();

// Levels that facilities made from now on start with (initially none).
LevelMask defaultLevels();
void defaultLevelsIs(LevelMask levels);

// The levels of every facility, to put back later (tests).
struct LevelSnapshot {
   LevelMask defaults = noLevels;
   std::vector<std::pair<Facility*, LevelMask>> levels;
};
LevelSnapshot levelSnapshot();
// Facilities made after the snapshot get its default levels.
void levelsRestore(LevelSnapshot const& snapshot);

}  // namespace Trace
