#pragma once
// Interface identifiers.
//
// An identifier is the interface's full name, in one text form used
// everywhere (entity names, JSON keys, traces):
//
//   ""                    no interface (the default identifier)
//   "Ethernet1"           a front-panel port; "Ethernet1/2" and
//                         "Ethernet3/1/4" name ports of modular or split
//                         ports (one to three numbers separated by "/")
//   "Ethernet1.10"        sub-interface 10 of Ethernet1
//   "Port-Channel1"       a LAG (exactly one number)
//   "Port-Channel1.10"    sub-interface 10 of Port-Channel1
//   "PeerEthernet1"       a port of the peer switch (one to three numbers)
//   "Fabric1"             a fabric port (one to three numbers)
//
// Numbers are decimal without leading zeros; a sub-interface number is 1 to
// 65535 and exists only on Ethernet and Port-Channel interfaces. Any other
// text is refused with Pelko::RangeException, so that every identifier has
// exactly one spelling and equal names mean equal interfaces.
//
// Identifiers order naturally: by kind (Ethernet, Port-Channel,
// PeerEthernet, Fabric), then by their numbers, then by sub-interface
// number, so "Ethernet2" < "Ethernet10" < "Ethernet10.5" < "Port-Channel1".
#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace Plexa {

class IntfId {
public:
   // Declaration order is the order of identifiers of different kinds.
   enum class Kind : std::uint8_t { none, ethernet, portChannel, peerEthernet, fabric };

   IntfId() = default;
   IntfId(std::string_view name) { handleInitialized(name); }
   IntfId(char const* name) : IntfId(std::string_view(name)) {}
   IntfId(std::string const& name) : IntfId(std::string_view(name)) {}

   // Makes this the identifier named `name` ("" gives the no-interface id).
   void handleInitialized(std::string_view name);

   // The full name, e.g. "Ethernet1.10".
   std::string const& stringValue() const { return name_; }
   // The compact name used in binary trace records, e.g. "Et1.10", "Po2".
   std::string shortName() const;

   bool empty() const { return kind_ == Kind::none; }
   Kind kind() const { return kind_; }
   // The sub-interface number; 0 for an interface that is not one.
   std::uint16_t subIntfNum() const { return sub_; }
   // The interface itself without its sub-interface number.
   IntfId withoutSubIntf() const;

   std::size_t hash() const noexcept { return std::hash<std::string>()(name_); }

   friend bool operator==(IntfId const& a, IntfId const& b) { return a.name_ == b.name_; }
   friend std::strong_ordering operator<=>(IntfId const& a, IntfId const& b);

private:
   static constexpr std::size_t maxDepth = 3;

   std::string name_;
   Kind kind_ = Kind::none;
   std::uint8_t depth_ = 0;
   std::uint16_t sub_ = 0;
   std::array<std::uint32_t, maxDepth> port_{};
};

// Sub-interfaces ("Ethernet1.10", "Port-Channel1.10").
class SubIntfId : public IntfId {
public:
   using IntfId::IntfId;
   SubIntfId() = default;
   SubIntfId(IntfId const& id) : IntfId(id) {}

   static bool isSubIntfId(IntfId const& id) { return id.subIntfNum() != 0; }
   // The interface that carries a sub-interface; an interface that is not a
   // sub-interface is its own parent.
   static IntfId parentIntfId(IntfId const& id) { return id.withoutSubIntf(); }
};

// Ethernet ports and their sub-interfaces.
class EthIntfId : public IntfId {
public:
   using IntfId::IntfId;
   EthIntfId() = default;
   EthIntfId(IntfId const& id) : IntfId(id) {}

   static bool isEthIntfId(IntfId const& id) { return id.kind() == Kind::ethernet; }
   // The sub-interface number of an Ethernet sub-interface, else 0.
   static std::uint16_t subIntf(IntfId const& id) {
      return isEthIntfId(id) ? id.subIntfNum() : std::uint16_t(0);
   }
   // "port.number"; the port must be an Ethernet port (not a sub-interface)
   // and the number 1 to 65535, else Pelko::RangeException.
   static IntfId makeSubIntf(IntfId const& port, std::uint32_t number);
};

// LAGs ("Port-Channel1") and their sub-interfaces.
class PortChannelIntfId : public IntfId {
public:
   using IntfId::IntfId;
   PortChannelIntfId() = default;
   PortChannelIntfId(IntfId const& id) : IntfId(id) {}

   static bool isPortChannelIntfId(IntfId const& id) { return id.kind() == Kind::portChannel; }
   // The sub-interface number of a LAG sub-interface, else 0.
   static std::uint16_t subIntf(IntfId const& id) {
      return isPortChannelIntfId(id) ? id.subIntfNum() : std::uint16_t(0);
   }
   // As EthIntfId::makeSubIntf, for a LAG.
   static IntfId makeSubIntf(IntfId const& lag, std::uint32_t number);
};

// Ports of the peer switch.
class PeerEthIntfId : public IntfId {
public:
   using IntfId::IntfId;
   static bool isPeerEthIntfId(IntfId const& id) { return id.kind() == Kind::peerEthernet; }
};

// Fabric ports.
class FabricIntfId : public IntfId {
public:
   using IntfId::IntfId;
   static bool isFabricIntfId(IntfId const& id) { return id.kind() == Kind::fabric; }
};

// Collection keys: the full name.
std::string kivKeyToText(IntfId const& id);
// As a key an identifier names an interface: the empty name is refused
// (Kiv::KeyTextError).
void kivKeyFromText(std::string const& text, IntfId& id);

std::ostream& operator<<(std::ostream& os, IntfId const& id);

}  // namespace Plexa

template <>
struct std::hash<Plexa::IntfId> {
   std::size_t operator()(Plexa::IntfId const& id) const noexcept { return id.hash(); }
};

// Traces print the full name (also of the classified forms, SubIntfId ...).
template <class T>
requires std::derived_from<T, Plexa::IntfId>
struct fmt::formatter<T> {
   constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
   template <class Ctx>
   auto format(Plexa::IntfId const& id, Ctx& ctx) const {
      return fmt::format_to(ctx.out(), "{}", id.stringValue());
   }
};
