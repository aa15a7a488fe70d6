/*
 * Turns a level text into one mask per facility and applies the masks. The text is cut into items,
 * each of which opens a setting or widens the one before it. Masks reach the facilities only after
 * the whole text has parsed, so a bad item leaves every level as it was.
 */
#include "platform/Trace/LevelText.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <optional>

namespace Trace {

namespace {

std::vector<std::string_view> items(std::string_view text) {
   std::vector<std::string_view> out;
   std::size_t i = 0;
   auto separator = [](char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); };
   while (i < text.size()) {
      while (i < text.size() && separator(text[i])) ++i;
      std::size_t start = i;
      while (i < text.size() && !separator(text[i])) ++i;
      if (i > start) out.push_back(text.substr(start, i - start));
   }
   return out;
}

std::optional<int> number(std::string_view s) {
   int v = 0;
   auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
   // from_chars stops at the first character that is no digit, so the end is compared too: "3x" is
   // refused, not read as 3.
   if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
   return v;
}

bool looksLikeLevels(std::string_view item) {
   return !item.empty() && std::isdigit(static_cast<unsigned char>(item.front()));
}

// "N" or "N-M".
LevelMask levelRange(std::string_view item) {
   auto dash = item.find('-');
   auto low = number(item.substr(0, dash));
   auto high = dash == std::string_view::npos ? low : number(item.substr(dash + 1));
   if (!low || !high || *low < 0 || *high > maxLevel || *low > *high)
      throw LevelTextError(
          fmt::format("bad trace levels \"{}\" (levels are 0 to {})", item, maxLevel));
   // The difference of two powers of two sets every bit between them: "2-4" gives 32 - 4 = 28,
   // bits 2, 3 and 4. Level 9 needs bit 10 for the upper term, which still fits the 16-bit mask.
   return static_cast<LevelMask>(levelBit(*high + 1) - levelBit(*low));
}

}  // namespace

std::vector<LevelSetting> levelSettingsFromText(std::string_view text) {
   std::vector<LevelSetting> out;
   for (auto item : items(text)) {
      auto slash = item.find('/');
      if (slash != std::string_view::npos) {
         if (slash == 0) throw LevelTextError(fmt::format("no facility in \"{}\"", item));
         auto levels = item.substr(slash + 1);
         out.push_back(
             {std::string(item.substr(0, slash)), levels.empty() ? noLevels : levelRange(levels)});
      } else if (looksLikeLevels(item)) {
         if (out.empty())
            throw LevelTextError(fmt::format("trace levels \"{}\" without a facility", item));
         // "QosSm/0-3,8" arrives here with "8" and widens 0x00F to 0x10F.
         out.back().levels |= levelRange(item);
      } else {
         out.push_back({std::string(item), allLevels});
      }
   }
   return out;
}

void levelsFromText(std::string_view text) {
   for (auto const& s : levelSettingsFromText(text)) {
      if (s.facility == "*") {
         defaultLevelsIs(s.levels);
         for (auto* f : facilities()) f->levelsIs(s.levels);
      } else {
         facility(s.facility).levelsIs(s.levels);
      }
   }
}

}  // namespace Trace
