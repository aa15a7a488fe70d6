#pragma once
// Value types of the QoS library: the kinds of QoS maps and the key that
// names one map of one kind.
#include <compare>
#include <functional>
#include <string>
#include <tuple>

#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Enum.h"
#include "platform/TypeLib/Record.h"

namespace QosLib {

enum class QosMapType : Pelko::U8 {
   none = 0,
   tcToCos = 1,
   tcDpToDscp = 2,
   tcDpToExp = 3,
   cosToTc = 4,
   dscpToTc = 5,
   expToTc = 6,
};
inline constexpr TypeLib::EnumInfo<7> qosMapTypeInfo{
    "QosLib::QosMapType",
    {"none", "tcToCos", "tcDpToDscp", "tcDpToExp", "cosToTc", "dscpToTc", "expToTc"}};
constexpr auto const& kivEnumInfo(QosMapType) {
   return qosMapTypeInfo;
}
TYPELIB_ENUM_HOOKS(QosMapType)

// One map of one kind. The default value names no real map.
struct QosMap {
   Pelko::String name = "default-map";
   QosMapType type = QosMapType::none;

   QosMap() = default;
   QosMap(Pelko::String n, QosMapType t) : name(std::move(n)), type(t) {}

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("name", &QosMap::name),
                        TypeLib::field("type", &QosMap::type)};
   }
   // Mixes the name and then the type into `seed`.
   unsigned hash(unsigned seed = 0) const;
   bool isEq(QosMap const& o) const { return *this == o; }
   friend bool operator==(QosMap const&, QosMap const&) = default;
   // By kind, then by name.
   friend std::strong_ordering operator<=>(QosMap const& a, QosMap const& b) {
      if (auto c = a.type <=> b.type; c != 0) return c;
      return a.name <=> b.name;
   }
};

// Key text "<type number>:<name>"; the name may hold any character.
std::string kivKeyToText(QosMap const& m);
void kivKeyFromText(std::string const& s, QosMap& m);

}  // namespace QosLib

template <>
struct std::hash<QosLib::QosMap> {
   std::size_t operator()(QosLib::QosMap const& m) const noexcept { return m.hash(); }
};
