#pragma once
// The support of the 8-bit enumerations of the data model.
//
// Text form: the member's name ("mapQos_"), or the number for a value
// without one (every enumeration is open: values the type does not name
// pass through unchanged). JSON (model/Qos/EnumSupportJson.h) and
// collection keys: the number, 0 to 255.
#include <initializer_list>
#include <string>

#include "model/Qos/ValueSupport.h"

// In the enumeration's namespace, after its declaration.
#define QOS_ENUM_SUPPORT(E) \
   QOS_VALUE_TEXT(E)        \
   QOS_KEY_TEXT(E)

namespace Qos {

template <class E>
struct EnumName {
   E value;
   char const* text;
};

long long enumFromKeyText(std::string const& text, char const* typeName);

}  // namespace Qos

// In a .cpp that includes model/Qos/EnumSupportJson.h, in the enumeration's
// namespace: the definitions of what QOS_ENUM_SUPPORT and QOS_VALUE_JSON
// declare, with the names of the members.
#define QOS_ENUM_DEFINE(E, typeName, ...)                                          \
   std::string toString(E const& e) {                                              \
      for (auto const& n : std::initializer_list<::Qos::EnumName<E>>{__VA_ARGS__}) \
         if (n.value == e) return n.text;                                          \
      return std::to_string(static_cast<unsigned>(e));                             \
   }                                                                               \
   QOS_DEFINE_OSTREAM(E)                                                           \
   void to_json(nlohmann::json& j, E const& e) {                                   \
      ::Qos::enumToJson(j, static_cast<unsigned>(e));                              \
   }                                                                               \
   void from_json(nlohmann::json const& j, E& e) {                                 \
      e = static_cast<E>(::Qos::enumFromJson(j, typeName));                        \
   }                                                                               \
   std::string kivKeyToText(E const& e) {                                          \
      return std::to_string(static_cast<unsigned>(e));                             \
   }                                                                               \
   void kivKeyFromText(std::string const& text, E& e) {                            \
      e = static_cast<E>(::Qos::enumFromKeyText(text, typeName));                  \
   }
