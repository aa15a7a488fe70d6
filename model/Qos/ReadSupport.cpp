/*
 * Checks JSON values and collection-key text and turns them into integers, durations and flags,
 * throwing an error that names the type when a value does not fit. A record reader builds a
 * JsonFields on an object and chains one field() call per field. Each call picks a checker here by
 * the C++ type of its target and notes the name. done() compares the object's names with the noted
 * ones, so it must come after the last field() call.
 */
#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Exception.h"

namespace Qos {

long long jsonInteger(nlohmann::json const& j, char const* typeName, long long lo, long long hi) {
   if (j.is_number_unsigned()) {
      auto v = j.get<unsigned long long>();
      // A negative hi would become a huge bound in the cast, so it is tested first. Comparing
      // unsigned also catches values beyond long long, such as 18446744073709551615, before the
      // cast below could turn them negative.
      if (hi < 0 || v > static_cast<unsigned long long>(hi) ||
          (lo > 0 && v < static_cast<unsigned long long>(lo)))
         Pelko::throwRange(typeName);
      return static_cast<long long>(v);
   }
   if (!j.is_number_integer())
      throw Kiv::JsonError(
          "", fmt::format("{}: expected an integer, not {}", typeName, Kiv::jsonExcerpt(j)));
   auto v = j.get<long long>();
   if (v < lo || v > hi) Pelko::throwRange(typeName);
   return v;
}

long long keyTextInteger(std::string const& text, char const* typeName, long long lo,
                         long long hi) {
   long long v = 0;
   auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
   // This must come before the general error test, which would report a number too long for long
   // long as "not a number". from_chars stops at the first character it can't use, so "12x" is
   // caught by p not reaching the end.
   if (ec == std::errc::result_out_of_range) Pelko::throwRange(typeName);
   if (ec != std::errc() || p != text.data() + text.size() || text.empty())
      throw Kiv::KeyTextError(fmt::format("{}: not a number: {}", typeName, Kiv::quoted(text)));
   if (v < lo || v > hi) Pelko::throwRange(typeName);
   return v;
}

std::string keyTextField(std::string_view& rest, char const* typeName, std::string_view whole) {
   // With rest "a:b:c" this returns "a" and leaves "b:c". The last field has no ':' after it, so
   // the caller takes it from what remains in rest. `whole` serves only the error text.
   auto colon = rest.find(':');
   if (colon == std::string_view::npos) badKeyText(typeName, whole);
   std::string field(rest.substr(0, colon));
   rest.remove_prefix(colon + 1);
   return field;
}

void badKeyText(char const* typeName, std::string_view whole) {
   throw Kiv::KeyTextError(fmt::format("{}: bad key text {}", typeName, Kiv::quoted(whole)));
}

JsonFields::JsonFields(nlohmann::json const& j, char const* typeName) : j_(j), typeName_(typeName) {
   if (!j.is_object())
      throw Kiv::JsonError(
          "", fmt::format("{}: expected an object, not {}", typeName, Kiv::jsonExcerpt(j)));
}

void writeSeconds(nlohmann::json& j, double seconds) {
   // nlohmann::json dumps a non-finite number as null, so these values are written as strings.
   if (std::isfinite(seconds))
      j = seconds;
   else
      j = std::isnan(seconds) ? "nan" : seconds > 0 ? "inf" : "-inf";
}

double JsonFields::seconds(char const* name, nlohmann::json const& j) const {
   if (j == "inf") return std::numeric_limits<double>::infinity();
   if (!j.is_number() || j.get<double>() < 0)
      throw Kiv::JsonError(name, fmt::format("{}: expected a number of seconds from 0 on, or "
                                             "\"inf\", got {}",
                                             typeName_, Kiv::jsonExcerpt(j)));
   return j.get<double>();
}

bool JsonFields::flag(char const* name, nlohmann::json const& j) const {
   if (!j.is_boolean())
      throw Kiv::JsonError(
          name, fmt::format("{}: expected true or false, got {}", typeName_, Kiv::jsonExcerpt(j)));
   return j.get<bool>();
}

long long JsonFields::plainInteger(char const* name, nlohmann::json const& j, long long lo,
                                   unsigned long long hi) const {
   bool fits = false;
   if (j.is_number_unsigned()) {
      fits = j.get<unsigned long long>() <= hi;
   } else if (j.is_number_integer()) {
      // A negative v is settled by lo alone, because its cast to unsigned would exceed hi. A
      // fraction, even 3.0, is not an integer to nlohmann::json and leaves fits false.
      long long v = j.get<long long>();
      fits = v >= lo && (v < 0 || static_cast<unsigned long long>(v) <= hi);
   }
   if (!fits)
      throw Kiv::JsonError(name, fmt::format("{}: {} is not an integer from {} to {}", typeName_,
                                             Kiv::jsonExcerpt(j), lo, hi));
   // An unsigned value above the long long range wraps here, and field()'s cast to its target type
   // restores it: 18446744073709551615 passes through as -1.
   return j.is_number_unsigned() ? static_cast<long long>(j.get<unsigned long long>())
                                 : j.get<long long>();
}

void JsonFields::done() const {
   for (auto const& [name, _] : j_.items()) {
      bool found = false;
      for (auto k : known_) found = found || k == name;
      if (!found) throw Kiv::JsonError(name, fmt::format("not a field of {}", typeName_));
   }
}

}  // namespace Qos
