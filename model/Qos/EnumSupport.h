#pragma once
// The support of the 8-bit enumerations of the data model.
//
// Text form: the member's name ("mapQos_"), or the number for a value
// without one (inside the agent values the type does not name pass through
// unchanged). JSON (model/Qos/EnumSupportJson.h) and collection keys: the
// number. Read from JSON or key text, an enumeration defined with
// QOS_ENUM_DEFINE takes only its members' numbers, as the platform's writers
// give no other; one defined with QOS_OPEN_ENUM_DEFINE, whose other numbers
// carry a meaning of their own (the agent reads them as a default, or copies
// them), takes every number 0 to 255; one defined with QOS_RANGE_ENUM_DEFINE
// every number 0 to its own last (a DSCP value 0 to 63).
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// Throws Kiv::JsonError: v names none of the members.
[[noreturn]] void noEnumMember(long long v, char const* typeName,
                               std::vector<std::pair<unsigned, char const*>> const& members);

// Throws Kiv::JsonError: v is beyond the last number the type takes.
[[noreturn]] void beyondEnumRange(long long v, char const* typeName, long long last);

// `last`: the last number an open type takes; -1 for a type that takes only
// its members.
template <class E>
E enumMember(long long v, char const* typeName, long long last,
             std::initializer_list<EnumName<E>> names) {
   if (last >= 0) {
      if (v > last) beyondEnumRange(v, typeName, last);
      return static_cast<E>(v);
   }
   std::vector<std::pair<unsigned, char const*>> members;
   for (auto const& n : names) {
      if (static_cast<long long>(n.value) == v) return n.value;
      members.emplace_back(static_cast<unsigned>(n.value), n.text);
   }
   noEnumMember(v, typeName, members);
}

}  // namespace Qos

// In a .cpp that includes model/Qos/EnumSupportJson.h, in the enumeration's
// namespace: the definitions of what QOS_ENUM_SUPPORT and QOS_VALUE_JSON
// declare, with the names of the members.
#define QOS_ENUM_DEFINE(E, typeName, ...) QOS_ENUM_DEFINE_READING(E, typeName, -1, __VA_ARGS__)
#define QOS_OPEN_ENUM_DEFINE(E, typeName, ...) \
   QOS_ENUM_DEFINE_READING(E, typeName, 255, __VA_ARGS__)
#define QOS_RANGE_ENUM_DEFINE(E, typeName, last, ...) \
   QOS_ENUM_DEFINE_READING(E, typeName, last, __VA_ARGS__)

#define QOS_ENUM_DEFINE_READING(E, typeName, open, ...)                                          \
   std::string toString(E const& e) {                                                            \
      for (auto const& n : std::initializer_list<::Qos::EnumName<E>>{__VA_ARGS__})               \
         if (n.value == e) return n.text;                                                        \
      return std::to_string(static_cast<unsigned>(e));                                           \
   }                                                                                             \
   QOS_DEFINE_OSTREAM(E)                                                                         \
   void to_json(nlohmann::json& j, E const& e) {                                                 \
      ::Qos::enumToJson(j, static_cast<unsigned>(e));                                            \
   }                                                                                             \
   void from_json(nlohmann::json const& j, E& e) {                                               \
      e = ::Qos::enumMember<E>(::Qos::enumFromJson(j, typeName), typeName, open, {__VA_ARGS__}); \
   }                                                                                             \
   std::string kivKeyToText(E const& e) {                                                        \
      return std::to_string(static_cast<unsigned>(e));                                           \
   }                                                                                             \
   void kivKeyFromText(std::string const& text, E& e) {                                          \
      e = ::Qos::enumMember<E>(::Qos::enumFromKeyText(text, typeName), typeName, open,           \
                               {__VA_ARGS__});                                                   \
   }
