#pragma once
// Hand-written value types of the generator's test schemas; their JSON form
// is in tests/tools/KtValuesJson.h.
#include <compare>
#include <cstddef>
#include <string>

#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Exception.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"

namespace Kt {

// A bounded number 0..3 (3 is the invalid value); out of range throws.
class Mode {
public:
   static constexpr Pelko::U8 min = 0;
   static constexpr Pelko::U8 invalid = 3;
   constexpr Mode() = default;
   explicit Mode(int v) : v_(check(v)) {}
   Pelko::U8 value() const { return v_; }
   friend bool operator==(Mode, Mode) = default;

private:
   static Pelko::U8 check(int v) {
      if (v < min || v > invalid) Pelko::throwRange("Kt::Mode");
      return static_cast<Pelko::U8>(v);
   }
   Pelko::U8 v_ = 0;
};

// A table index with six slots. It takes any byte so that tables see
// indexes beyond their size.
class Slot {
public:
   static constexpr std::size_t slots = 6;
   constexpr Slot() = default;
   constexpr explicit Slot(Pelko::U8 v) : v_(v) {}
   Pelko::U8 value() const { return v_; }
   friend bool operator==(Slot, Slot) = default;

private:
   Pelko::U8 v_ = 0;
};

inline std::string kivKeyToText(Slot s) {
   return Kiv::keyToText(s.value());
}
inline void kivKeyFromText(std::string const& t, Slot& s) {
   s = Slot(Kiv::keyFromText<Pelko::U8>(t));
}

struct NameTag {};
// A name of at most 8 bytes.
using Name = Pelko::BoundedString<NameTag, 8>;

}  // namespace Kt
