#pragma once
// One description per family of named maps and profiles, made from the
// machine's own table, so that the tests common to the seven families are
// written once.
#include <optional>
#include <string>
#include <type_traits>

#include "Qos/Config/ConfigSm.h"
#include "Qos/Config/NamedMaps.h"

namespace NamedMapTest {

using Qos::Agent::ConfigSm;

// A value of each element type, different for different i (i below 8).
template <class T>
T sample(int i);
template <>
inline Qos::Dscp sample<Qos::Dscp>(int i) {
   return Qos::Dscp(10 + i);
}
template <>
inline Qos::Exp sample<Qos::Exp>(int i) {
   return Qos::Exp(i % 8);
}
template <>
inline Qos::TcDpPair sample<Qos::TcDpPair>(int i) {
   return {Qos::TrafficClass(1 + i), Qos::DropPrecedence(i % 3)};
}
template <>
inline Qos::CosDeiPair sample<Qos::CosDeiPair>(int i) {
   return {Qos::Cos(i % 8), Qos::Dei(i % 2)};
}

// An element of a keyed collection (absent: null) or of a table.
template <class V>
std::optional<V> present(V const* v) {
   return v ? std::optional<V>(*v) : std::nullopt;
}
template <class V>
std::optional<V> present(V const& v) {
   return v;
}

#define QOS_TEST_NAMED_MAP_FAMILY(Kind, coll, Entity, Name, elems, Key, change, nameOf, slots, \
                                  onName, onAll)                                               \
   struct Kind##Family {                                                                       \
      using E = Entity;                                                                        \
      using K = Key;                                                                           \
      using V = std::remove_cvref_t<                                                           \
          std::remove_pointer_t<decltype(std::declval<E const&>().elems(std::declval<K>()))>>; \
      static constexpr Pelko::FieldId elementAttr = E::Attr::elems;                            \
      static Pelko::Ptr<E> add(Qos::Config& c, std::string const& n) {                         \
         return c.coll##Is(Name(n));                                                           \
      }                                                                                        \
      static void remove(Qos::Config& c, std::string const& n) { c.coll##Del(Name(n)); }       \
      static Pelko::Ptr<E> statusIs(Qos::Status& s, std::string const& n) {                    \
         return s.coll##Is(Name(n));                                                           \
      }                                                                                        \
      static Pelko::Ptr<E> status(Qos::Status& s, std::string const& n) {                      \
         return s.coll(Name(n));                                                               \
      }                                                                                        \
      static void elementIs(E& e, K k, V v) { e.elems##Is(k, v); }                             \
      /* The element under k: absent only in a keyed collection. */                            \
      static std::optional<V> element(E const& e, K k) { return present<V>(e.elems(k)); }      \
   };
QOS_CONFIG_SM_NAMED_MAPS(QOS_TEST_NAMED_MAP_FAMILY)
#undef QOS_TEST_NAMED_MAP_FAMILY

}  // namespace NamedMapTest
