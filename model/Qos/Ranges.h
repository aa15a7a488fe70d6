#pragma once
// Inclusive ranges of match values: the keys of the range collections of
// class-map matches.
#include <compare>
#include <cstddef>
#include <string>

#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Types.h"

namespace Qos {

// An inclusive range of match values, the key of a match's range
// collection. Text form "minimum-maximum" ("5" reads as "5-5").
template <class Tag, class Rep>
struct Range {
   Rep minimum{};
   Rep maximum{};

   bool isEq(Range const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(minimum, maximum); }
   friend bool operator==(Range const&, Range const&) = default;
   friend auto operator<=>(Range const&, Range const&) = default;
};

namespace RangeSupport {
std::string toText(unsigned minimum, unsigned maximum);
// Parses "a-b" or "a" within [0, limit]; throws Kiv::KeyTextError otherwise.
void fromText(std::string const& text, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum);
}  // namespace RangeSupport

template <class Tag, class Rep>
std::string kivKeyToText(Range<Tag, Rep> const& r) {
   return RangeSupport::toText(r.minimum, r.maximum);
}
template <class Tag, class Rep>
void kivKeyFromText(std::string const& text, Range<Tag, Rep>& r) {
   unsigned lo = 0, hi = 0;
   RangeSupport::fromText(text, static_cast<Rep>(~Rep{}), Tag::name, lo, hi);
   r = {static_cast<Rep>(lo), static_cast<Rep>(hi)};
}
template <class Tag, class Rep>
std::string toString(Range<Tag, Rep> const& r) {
   return kivKeyToText(r);
}
struct VlanRangeTag {
   static constexpr char const name[] = "Qos::VlanRange";
};
struct CosRangeTag {
   static constexpr char const name[] = "Qos::CosRange";
};
struct InnerCosRangeTag {
   static constexpr char const name[] = "Qos::InnerCosRange";
};
struct DscpRangeTag {
   static constexpr char const name[] = "Qos::DscpRange";
};
struct MplsTrafficClassRangeTag {
   static constexpr char const name[] = "Qos::MplsTrafficClassRange";
};
using VlanRange = Range<VlanRangeTag, Pelko::U16>;
using CosRange = Range<CosRangeTag, Pelko::U8>;
using InnerCosRange = Range<InnerCosRangeTag, Pelko::U8>;
using DscpRange = Range<DscpRangeTag, Pelko::U8>;
using MplsTrafficClassRange = Range<MplsTrafficClassRangeTag, Pelko::U8>;

}  // namespace Qos

template <class Tag, class Rep>
struct std::hash<Qos::Range<Tag, Rep>> {
   std::size_t operator()(Qos::Range<Tag, Rep> const& r) const noexcept { return r.hash(); }
};
