#pragma once
// A name of at most 64 bytes (maps, profiles, scheduler profiles,
// policers). Making one from a longer string throws
// "Kiv::String::bytes > maxLength() not allowed".
//
// Tag supplies `static constexpr char const defaultName[]`: the value of a
// default-made name ("" for kinds without a default or built-in name).
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"

namespace Qos {

namespace BoundedNameSupport {
std::ostream& print(std::ostream& os, std::string const& s);
}  // namespace BoundedNameSupport

template <class Tag>
class BoundedName : public Pelko::BoundedString<Tag, 64> {
public:
   using Base = Pelko::BoundedString<Tag, 64>;

   BoundedName() : Base(Tag::defaultName) {}
   BoundedName(std::string_view s) : Base(s) {}
   BoundedName(char const* s) : Base(s) {}
   BoundedName(std::string const& s) : Base(s) {}

   // The default name of the kind ("default-map" for the TC-to-CoS maps).
   static BoundedName defaultMapName() { return BoundedName(Tag::defaultName); }

   std::size_t hash() const noexcept { return std::hash<std::string>()(this->value()); }

   friend std::string toString(BoundedName const& n) { return n.value(); }
   friend std::ostream& operator<<(std::ostream& os, BoundedName const& n) {
      return BoundedNameSupport::print(os, n.value());
   }
};

}  // namespace Qos

template <class Tag>
struct std::hash<Qos::BoundedName<Tag>> {
   std::size_t operator()(Qos::BoundedName<Tag> const& n) const noexcept { return n.hash(); }
};

template <class Tag>
struct fmt::formatter<Qos::BoundedName<Tag>> : Qos::TextFormatter {};
