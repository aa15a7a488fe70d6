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
// collection. Text form "minimum-maximum" ("5" reads as "5-5"). Read from
// text or JSON, both ends lie in the values the range is of (Tag::lo to
// Tag::hi) and the minimum comes first.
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
// Parses "a-b" or "a", lo <= a <= b <= hi; throws Kiv::KeyTextError
// otherwise.
void fromText(std::string const& text, unsigned lo, unsigned hi, char const* typeName,
              unsigned& minimum, unsigned& maximum);
}  // namespace RangeSupport

template <class Tag, class Rep>
std::string kivKeyToText(Range<Tag, Rep> const& r) {
   return RangeSupport::toText(r.minimum, r.maximum);
}
template <class Tag, class Rep>
void kivKeyFromText(std::string const& text, Range<Tag, Rep>& r) {
   unsigned lo = 0, hi = 0;
   RangeSupport::fromText(text, Tag::lo, Tag::hi, Tag::name, lo, hi);
   r = {static_cast<Rep>(lo), static_cast<Rep>(hi)};
}
template <class Tag, class Rep>
std::string toString(Range<Tag, Rep> const& r) {
   return kivKeyToText(r);
}
// VLAN ids 1 to 4094; CoS and MPLS traffic classes 0 to 7; DSCP 0 to 63.
struct VlanRangeTag {
   static constexpr char const name[] = "Qos::VlanRange";
   static constexpr unsigned lo = 1, hi = 4094;
};
struct CosRangeTag {
   static constexpr char const name[] = "Qos::CosRange";
   static constexpr unsigned lo = 0, hi = 7;
};
struct InnerCosRangeTag {
   static constexpr char const name[] = "Qos::InnerCosRange";
   static constexpr unsigned lo = 0, hi = 7;
};
struct DscpRangeTag {
   static constexpr char const name[] = "Qos::DscpRange";
   static constexpr unsigned lo = 0, hi = 63;
};
struct MplsTrafficClassRangeTag {
   static constexpr char const name[] = "Qos::MplsTrafficClassRange";
   static constexpr unsigned lo = 0, hi = 7;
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
