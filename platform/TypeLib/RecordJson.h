#pragma once
// The JSON codec of the non-QoS type libraries' records: an object of field
// name to value. Reading starts from the default record, so fields left out
// keep their defaults; a name the record does not have is an error.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/TypeLib/Record.h"

namespace TypeLib {

// The records this codec serves: those that do not name their type.
template <class R>
concept LibraryRecord = Record<R> && !NamedRecord<R>;

// Reads one value; integers must fit their type rather than wrap.
template <class T>
void readValue(nlohmann::json const& j, T& out) {
   if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
      if (!j.is_number_integer())
         throw nlohmann::json::type_error::create(
             302, fmt::format("type must be an integer, but is {}", j.type_name()), &j);
      bool fits =
          j.is_number_unsigned()
              ? j.get<unsigned long long>() <=
                    static_cast<unsigned long long>(std::numeric_limits<T>::max())
              : j.get<long long>() >= static_cast<long long>(std::numeric_limits<T>::min()) &&
                    j.get<long long>() <= static_cast<long long>(std::numeric_limits<T>::max());
      if (!fits)
         throw nlohmann::json::out_of_range::create(406, "number out of range: " + j.dump(), &j);
      out = j.get<T>();
   } else if constexpr (std::is_floating_point_v<T>) {
      // The libraries' floating fields are durations: seconds from 0 on.
      if (!j.is_number() || j.get<double>() < 0)
         throw nlohmann::json::out_of_range::create(406, "expected a number of seconds from 0 on",
                                                    &j);
      out = j.get<T>();
   } else {
      j.get_to(out);
   }
}

template <Record R>
void recordToJson(nlohmann::json& j, R const& r) {
   j = nlohmann::json::object();
   std::apply([&](auto const&... f) { ((j[f.name] = r.*(f.member)), ...); }, R::fields());
}

template <Record R>
void recordFromJson(nlohmann::json const& j, R& r) {
   if (!j.is_object())
      throw nlohmann::json::type_error::create(
          302, fmt::format("type must be an object, but is {}", j.type_name()), &j);
   R out{};
   for (auto const& [name, value] : j.items()) {
      bool known = false;
      std::apply(
          [&](auto const&... f) {
             ((!known && name == f.name ? (readValue(value, out.*(f.member)), known = true)
                                        : false),
              ...);
          },
          R::fields());
      if (!known) throw std::invalid_argument("unknown field: " + name);
   }
   r = out;
}

}  // namespace TypeLib

template <TypeLib::LibraryRecord R>
struct nlohmann::adl_serializer<R> {
   static void to_json(nlohmann::json& j, R const& r) { TypeLib::recordToJson(j, r); }
   static void from_json(nlohmann::json const& j, R& r) { TypeLib::recordFromJson(j, r); }
};
