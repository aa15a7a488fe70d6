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

unsigned parseUnsigned(std::string_view s, unsigned limit, char const* typeName,
                       std::string const& whole) {
   unsigned v = 0;
   auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
   if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v > limit)
      throw Kiv::KeyTextError(fmt::format("{}: not a range: {}", typeName, Kiv::quoted(whole)));
   return v;
}

}  // namespace

namespace RangeSupport {

std::string toText(unsigned minimum, unsigned maximum) {
   return fmt::format("{}-{}", minimum, maximum);
}

void fromText(std::string const& text, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum) {
   auto dash = text.find('-');
   std::string_view all(text);
   if (dash == std::string::npos) {
      minimum = maximum = parseUnsigned(all, limit, typeName, text);
      return;
   }
   minimum = parseUnsigned(all.substr(0, dash), limit, typeName, text);
   maximum = parseUnsigned(all.substr(dash + 1), limit, typeName, text);
}

void toJson(nlohmann::json& j, unsigned minimum, unsigned maximum) {
   j = nlohmann::json{{"minimum", minimum}, {"maximum", maximum}};
}

void fromJson(nlohmann::json const& j, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum) {
   if (j.is_string()) {
      fromText(j.get<std::string>(), limit, typeName, minimum, maximum);
      return;
   }
   nlohmann::json lo = 0, hi = 0;
   JsonFields(j, typeName).field("minimum", lo).field("maximum", hi).done();
   minimum = static_cast<unsigned>(jsonInteger(lo, typeName, 0, limit));
   maximum = static_cast<unsigned>(jsonInteger(hi, typeName, 0, limit));
}

}  // namespace RangeSupport

}  // namespace Qos
