/*
 * Keeps the process-wide set of trace facilities, their levels and the default levels for new
 * ones. Asking for a facility by name creates it on first use, and the registry owns it from then
 * on. Emitted text goes to the current sink, to the Zephlog ring or to both, as the target bits
 * say.
 */
#include "platform/Trace/Facility.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/Trace/Sink.h"
#include "platform/Zephlog/Zephlog.h"

namespace Trace {

namespace {

struct Registry {
   std::map<std::string, std::unique_ptr<Facility>, std::less<>> byName;
   LevelMask defaults = noLevels;
};

Registry& registry() {
   static Registry r;
   return r;
}

void checkLevel(int level) {
   if (level < 0 || level > maxLevel)
      throw std::out_of_range(fmt::format("trace level {} is not in 0 to {}", level, maxLevel));
}

}  // namespace

void Facility::levelIs(int level, bool on) {
   checkLevel(level);
   levels_ = on ? (levels_ | levelBit(level)) : (levels_ & ~levelBit(level) & allLevels);
}

void Facility::maxLevelIs(int level) {
   if (level != -1) checkLevel(level);
   // The bit above the wanted level, minus one, sets every bit below it: with bit 0 for level 0,
   // level 2 gives 8 - 1 = 7, levels 0 to 2. The special value -1 gives 0, which turns all levels
   // off.
   levels_ = static_cast<LevelMask>(levelBit(level + 1) - 1);
}

void Facility::emit(int level, std::string_view text, Targets targets) const {
   if (targets & toSink) sink().line(*this, level, text);
   if (targets & toRing) Zephlog::record(name_, level, text);
}

Facility& facility(std::string_view name) {
   if (name.empty()) throw std::invalid_argument("a trace facility needs a name");
   auto& r = registry();
   auto it = r.byName.find(name);
   if (it == r.byName.end()) {
      // Takes the defaults as they stand now; changing them later does not touch facilities
      // already made.
      auto made = std::make_unique<Facility>(std::string(name), r.defaults);
      it = r.byName.emplace(std::string(name), std::move(made)).first;
   }
   return *it->second;
}

std::vector<Facility*> facilities() {
   std::vector<Facility*> all;
   for (auto& [name, f] : registry().byName) all.push_back(f.get());
   return all;
}

LevelMask defaultLevels() {
   return registry().defaults;
}

void defaultLevelsIs(LevelMask levels) {
   registry().defaults = levels & allLevels;
}

LevelSnapshot levelSnapshot() {
   LevelSnapshot s{defaultLevels(), {}};
   for (auto* f : facilities()) s.levels.emplace_back(f, f->levels());
   return s;
}

void levelsRestore(LevelSnapshot const& snapshot) {
   // Covers facilities made after the snapshot, which have no entry in it. The next loop then
   // gives the recorded ones their own levels, so the order matters.
   for (auto* f : facilities()) f->levelsIs(snapshot.defaults);
   for (auto& [f, levels] : snapshot.levels) f->levelsIs(levels);
   defaultLevelsIs(snapshot.defaults);
}

}  // namespace Trace
