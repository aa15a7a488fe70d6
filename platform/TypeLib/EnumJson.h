#pragma once
// The JSON form of the non-QoS type libraries' enumerations (the member's
// number), for every enumeration that describes itself (platform/TypeLib/Enum.h).
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/TypeLib/Enum.h"

namespace TypeLib {

template <NamedEnum E>
void enumToJson(nlohmann::json& j, E e) {
   j = static_cast<unsigned long long>(e);
}

template <NamedEnum E>
void enumFromJson(nlohmann::json const& j, E& e) {
   if (!j.is_number_integer())
      throw nlohmann::json::type_error::create(
          302, fmt::format("type must be an integer, but is {}", j.type_name()), &j);
   e = enumFromNumber<E>(j.get<long long>());
}

}  // namespace TypeLib

template <TypeLib::NamedEnum E>
struct nlohmann::adl_serializer<E> {
   static void to_json(nlohmann::json& j, E e) { TypeLib::enumToJson(j, e); }
   static void from_json(nlohmann::json const& j, E& e) { TypeLib::enumFromJson(j, e); }
};
