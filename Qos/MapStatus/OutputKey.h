#pragma once
// One element of a map-association output: a map (the key of qosMapToId)
// and an interface name (an element of that map's id set), each with a
// flag telling whether it is set. Kind only keeps the three outputs' keys
// apart; they behave alike.
#include <compare>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/Kiv/CharRange.h"
#include "platform/Pelko/String.h"
#include "platform/QosLib/Types.h"

namespace Qos::Agent::MapStatus {

namespace KeySupport {
unsigned hash(unsigned seed, QosLib::QosMap const& k0, Pelko::String const& k1, bool k0Valid,
              bool k1Valid);
std::string text(char const* typeName, QosLib::QosMap const& k0, Pelko::String const& k1,
                 bool k0Valid, bool k1Valid);
void read(Kiv::CharRange& in, char const* typeName, QosLib::QosMap& k0, Pelko::String& k1,
          bool& k0Valid, bool& k1Valid);
}  // namespace KeySupport

template <class Kind>
struct OutputKey {
   QosLib::QosMap k0;
   Pelko::String k1;
   bool k0Valid = false;
   bool k1Valid = false;

   OutputKey() = default;
   // A key made by the program: both parts set.
   OutputKey(QosLib::QosMap map, Pelko::String name)
       : k0(std::move(map)), k1(std::move(name)), k0Valid(true), k1Valid(true) {}
   // Reads the attribute text form (see text()) from the front of `in`.
   explicit OutputKey(Kiv::CharRange& in) {
      KeySupport::read(in, Kind::keyTypeName, k0, k1, k0Valid, k1Valid);
   }

   unsigned hash(unsigned seed) const { return KeySupport::hash(seed, k0, k1, k0Valid, k1Valid); }
   static bool isEq(void const* a, void const* b) {
      if (a == b) return true;
      return *static_cast<OutputKey const*>(a) == *static_cast<OutputKey const*>(b);
   }
   friend bool operator==(OutputKey const& a, OutputKey const& b) {
      return a.k1 == b.k1 && a.k0Valid == b.k0Valid && a.k1Valid == b.k1Valid && a.k0.isEq(b.k0);
   }
   // By map, interface name, then the flags (unset before set).
   friend std::strong_ordering operator<=>(OutputKey const& a, OutputKey const& b) {
      if (auto c = a.k0 <=> b.k0; c != 0) return c;
      if (auto c = a.k1 <=> b.k1; c != 0) return c;
      if (auto c = a.k0Valid <=> b.k0Valid; c != 0) return c;
      return a.k1Valid <=> b.k1Valid;
   }
   void validate() {
      k0Valid = true;
      k1Valid = true;
   }
   explicit operator bool() const { return !(*this == OutputKey()); }

   // "<type name>(<k0 text length>:<k0 text>,<k1 length>:<k1>,<0|1>,<0|1>)":
   // the lengths let either name hold any character.
   std::string text() const {
      return KeySupport::text(Kind::keyTypeName, k0, k1, k0Valid, k1Valid);
   }
};

}  // namespace Qos::Agent::MapStatus

template <class Kind>
struct std::hash<Qos::Agent::MapStatus::OutputKey<Kind>> {
   std::size_t operator()(Qos::Agent::MapStatus::OutputKey<Kind> const& k) const noexcept {
      return k.hash(0);
   }
};
