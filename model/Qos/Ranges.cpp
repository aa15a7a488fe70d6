/*
 * Reads, checks and writes match ranges with plain unsigned ends, so that one implementation
 * serves all the tags. The templates in the headers pass in the tag's limits and narrow the ends
 * to the stored type only afterwards; without the check a DSCP of 300 would be cut to 44. Text and
 * object input meet in checkEnds.
 */
#include "model/Qos/Ranges.h"
#include "model/Qos/RangesJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <string_view>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"

namespace Qos {

namespace {

unsigned parseUnsigned(std::string_view s, char const* typeName, std::string const& whole) {
   unsigned v = 0;
   auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
   // The whole piece must be a number: from_chars stops at the first other character, so "5x"
   // leaves p short of the end. In "1-2-3" the second piece is "2-3", refused the same way.
   if (s.empty() || ec != std::errc() || p != s.data() + s.size())
      throw Kiv::KeyTextError(fmt::format("{}: not a range: {}", typeName, Kiv::quoted(whole)));
   return v;
}

// Both ends in [lo, hi], the lower one first.
void checkEnds(unsigned minimum, unsigned maximum, unsigned lo, unsigned hi, char const* typeName) {
   // The last two tests catch backwards ranges with an end outside the limits: for VLANs "10-0"
   // passes the first two and fails on maximum < lo.
   if (minimum < lo || maximum > hi || maximum < lo || minimum > hi)
      throw Kiv::KeyTextError(fmt::format("{}: {} is not a range of values from {} to {}", typeName,
                                          RangeSupport::toText(minimum, maximum), lo, hi));
   if (minimum > maximum)
      throw Kiv::KeyTextError(fmt::format("{}: {} runs backwards: the lower end comes first ({})",
                                          typeName, RangeSupport::toText(minimum, maximum),
                                          RangeSupport::toText(maximum, minimum)));
}

}  // namespace

namespace RangeSupport {

std::string toText(unsigned minimum, unsigned maximum) {
   return fmt::format("{}-{}", minimum, maximum);
}

void fromText(std::string const& text, unsigned lo, unsigned hi, char const* typeName,
              unsigned& minimum, unsigned& maximum) {
   auto dash = text.find('-');
   std::string_view all(text);
   if (dash == std::string::npos) {
      minimum = maximum = parseUnsigned(all, typeName, text);
   } else {
      minimum = parseUnsigned(all.substr(0, dash), typeName, text);
      maximum = parseUnsigned(all.substr(dash + 1), typeName, text);
   }
   // The outputs are already set when this throws, so callers pass scratch variables.
   checkEnds(minimum, maximum, lo, hi, typeName);
}

void toJson(nlohmann::json& j, unsigned minimum, unsigned maximum) {
   j = nlohmann::json{{"minimum", minimum}, {"maximum", maximum}};
}

void fromJson(nlohmann::json const& j, unsigned lo, unsigned hi, char const* typeName,
              unsigned& minimum, unsigned& maximum) {
   if (j.is_string()) {
      fromText(j.get<std::string>(), lo, hi, typeName, minimum, maximum);
      return;
   }
   nlohmann::json first = lo, last = lo;
   JsonFields(j, typeName).field("minimum", first).field("maximum", last).done();
   // The full 32-bit bounds leave the tag's own limits to checkEnds, which names them in its
   // error.
   minimum = static_cast<unsigned>(jsonInteger(first, typeName, 0, 0xffff'ffff));
   maximum = static_cast<unsigned>(jsonInteger(last, typeName, 0, 0xffff'ffff));
   try {
      checkEnds(minimum, maximum, lo, hi, typeName);
   } catch (Kiv::KeyTextError const& e) {
      throw Kiv::JsonError("", e.what());
   }
}

}  // namespace RangeSupport

}  // namespace Qos
