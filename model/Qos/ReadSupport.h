#pragma once
// Reading of JSON and of collection-key text, shared by the value types'
// .cpp files.
//
// Numbers must be integers within the type's range: a value beyond it
// throws the type's range error, a value of another JSON type throws
// Kiv::JsonError. Records are objects of their field names; a field left
// out keeps its default, an unknown field is an error (a misspelt field
// would otherwise be dropped without a word). Every error of a field's
// value is a Kiv::JsonError naming the field, with the value's own text (an
// out-of-range field: its type's range text).
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"

namespace Qos {

// The integer held by j; `lo`/`hi` bound it, beyond them the range error
// of `typeName` is thrown.
long long jsonInteger(nlohmann::json const& j, char const* typeName, long long lo, long long hi);

// The collection-key text of an integer: decimal, nothing else. Bad text
// throws Kiv::KeyTextError, a number beyond `lo`/`hi` the range error.
long long keyTextInteger(std::string const& text, char const* typeName, long long lo, long long hi);

// Composite keys are written as their fields joined by ':'. Takes the
// field before the next ':' off the front of `rest`.
std::string keyTextField(std::string_view& rest, char const* typeName, std::string_view whole);
[[noreturn]] void badKeyText(char const* typeName, std::string_view whole);

// A duration as JSON: seconds, or "inf" for never (JSON has no infinity).
void writeSeconds(nlohmann::json& j, double seconds);

// Reads the fields of a record object.
class JsonFields {
public:
   JsonFields(nlohmann::json const& j, char const* typeName);

   // Reads field `name` into v when present.
   template <class V>
   JsonFields& field(char const* name, V& v) {
      if (auto it = j_.find(name); it != j_.end()) {
         if constexpr (std::is_same_v<V, bool>) {
            v = flag(name, *it);
         } else if constexpr (std::is_integral_v<V>) {
            v = static_cast<V>(plainInteger(name, *it, std::numeric_limits<V>::min(),
                                            std::numeric_limits<V>::max()));
         } else if constexpr (std::is_floating_point_v<V>) {
            v = static_cast<V>(seconds(name, *it));
         } else {
            try {
               it->get_to(v);
            } catch (Kiv::JsonError const& e) {
               throw e.within(name);
            } catch (std::exception const& e) {
               throw Kiv::JsonError(name, Kiv::untagged(e.what()));
            }
         }
      }
      known_.push_back(name);
      return *this;
   }
   // Throws for a field that no field() call named.
   void done() const;

private:
   // A floating field of a record is a duration: seconds from 0 on, or
   // "inf" (never).
   double seconds(char const* name, nlohmann::json const& j) const;
   bool flag(char const* name, nlohmann::json const& j) const;
   // A plain number field must be an integer that fits its type.
   long long plainInteger(char const* name, nlohmann::json const& j, long long lo,
                          unsigned long long hi) const;

   nlohmann::json const& j_;
   char const* typeName_;
   std::vector<std::string_view> known_;
};

}  // namespace Qos
