#pragma once
// The JSON codec of the non-QoS type libraries' records: an object of field
// name to value. Reading starts from the default record, so fields left out
// keep their defaults; a name the record does not have is an error. Faults
// are Kiv::JsonErrors naming the field, in the words the entities' own
// reading uses; a duration is written "inf" when it is infinite (never) and
// read back so.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/TypeLib/Record.h"

namespace TypeLib {

// The records this codec serves: those that do not name their type.
template <class R>
concept LibraryRecord = Record<R> && !NamedRecord<R>;

[[noreturn]] inline void badValue(std::string const& what, nlohmann::json const& j) {
   throw Kiv::JsonError("", what + ", got " + Kiv::jsonExcerpt(j));
}

// Reads one value; integers must fit their type rather than wrap.
template <class T>
void readValue(nlohmann::json const& j, T& out) {
   if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) badValue("expected true or false", j);
      out = j.get<bool>();
   } else if constexpr (std::is_integral_v<T>) {
      using L = std::numeric_limits<T>;
      bool fits = false;
      if (j.is_number_unsigned())
         fits = j.get<unsigned long long>() <= static_cast<unsigned long long>(L::max());
      else if (j.is_number_integer())
         fits = j.get<long long>() >= static_cast<long long>(L::min()) &&
                (j.get<long long>() < 0 || static_cast<unsigned long long>(j.get<long long>()) <=
                                               static_cast<unsigned long long>(L::max()));
      if (!fits)
         badValue(fmt::format("expected an integer from {} to {}", +L::min(), +L::max()), j);
      out = j.get<T>();
   } else if constexpr (std::is_floating_point_v<T>) {
      // The libraries' floating fields are durations: seconds from 0 on, or
      // "inf", the platform's never.
      if (j == "inf") {
         out = std::numeric_limits<T>::infinity();
         return;
      }
      if (!j.is_number() || j.get<double>() < 0)
         badValue("expected a number of seconds from 0 on, or \"inf\"", j);
      out = j.get<T>();
   } else {
      j.get_to(out);
   }
}

template <class T>
void writeValue(nlohmann::json& j, T const& v) {
   if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(v)) {
         j = std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
         return;
      }
   }
   j = v;
}

template <Record R>
void recordToJson(nlohmann::json& j, R const& r) {
   j = nlohmann::json::object();
   std::apply([&](auto const&... f) { (writeValue(j[f.name], r.*(f.member)), ...); }, R::fields());
}

template <Record R>
void recordFromJson(nlohmann::json const& j, R& r) {
   if (!j.is_object()) badValue("expected an object", j);
   R out{};
   for (auto const& [name, value] : j.items()) {
      bool known = false;
      auto read = [&](auto& member) {
         try {
            readValue(value, member);
         } catch (Kiv::JsonError const& e) {
            throw e.within(name);
         } catch (std::exception const& e) {
            throw Kiv::JsonError(name, Kiv::untagged(e.what()));
         }
      };
      std::apply(
          [&](auto const&... f) {
             ((!known && name == f.name ? (read(out.*(f.member)), known = true) : false), ...);
          },
          R::fields());
      if (!known) throw Kiv::JsonError(name, "unknown field");
   }
   r = out;
}

}  // namespace TypeLib

template <TypeLib::LibraryRecord R>
struct nlohmann::adl_serializer<R> {
   static void to_json(nlohmann::json& j, R const& r) { TypeLib::recordToJson(j, r); }
   static void from_json(nlohmann::json const& j, R& r) { TypeLib::recordFromJson(j, r); }
};
