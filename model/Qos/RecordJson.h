#pragma once
// The JSON codec of the data model's records: every record that describes
// its fields (platform/TypeLib/Record.h) and names its type (`typeName`)
// is an object of its field names. A field left out keeps its default, an
// unknown field is an error (a misspelt field would otherwise be dropped
// without a word), and an error of a field's value names the field.
#include <nlohmann/json.hpp>

#include <tuple>
#include <type_traits>

#include "model/Qos/ReadSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

template <class V>
void recordFieldToJson(nlohmann::json& j, V const& v) {
   if constexpr (std::is_floating_point_v<V>)
      writeSeconds(j, v);
   else
      j = v;
}

template <TypeLib::NamedRecord R>
void recordToJson(nlohmann::json& j, R const& r) {
   j = nlohmann::json::object();
   std::apply([&](auto const&... f) { (recordFieldToJson(j[f.name], r.*(f.member)), ...); },
              R::fields());
}

template <TypeLib::NamedRecord R>
void recordFromJson(nlohmann::json const& j, R& r) {
   R out;
   JsonFields fields(j, R::typeName);
   std::apply([&](auto const&... f) { (fields.field(f.name, out.*(f.member)), ...); }, R::fields());
   fields.done();
   r = out;
}

}  // namespace Qos

template <TypeLib::NamedRecord R>
struct nlohmann::adl_serializer<R> {
   static void to_json(nlohmann::json& j, R const& r) { Qos::recordToJson(j, r); }
   static void from_json(nlohmann::json const& j, R& r) { Qos::recordFromJson(j, r); }
};
