/*
 * Parses, orders and prints interface names. Text from constructors, JSON and collection keys goes
 * through handleInitialized, which matches the prefix against the kinds table and keeps the
 * numbers beside the full name. Ordering uses the parsed numbers, while equality and hashing use
 * the name, so the two agree only because the parser accepts a single spelling of each identifier.
 */
#include "platform/Plexa/IntfId.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Exception.h"

namespace Plexa {

namespace {

struct KindInfo {
   IntfId::Kind kind;
   std::string_view prefix;
   std::string_view shortPrefix;
   std::size_t maxDepth;
   bool hasSubIntfs;
};

// maxDepth counts the numbers separated by "/" and must not exceed IntfId::maxDepth, the size of
// the port_ array that the parser fills.
constexpr KindInfo kinds[] = {
    {IntfId::Kind::ethernet, "Ethernet", "Et", 3, true},
    {IntfId::Kind::portChannel, "Port-Channel", "Po", 1, true},
    {IntfId::Kind::peerEthernet, "PeerEthernet", "PEt", 3, false},
    {IntfId::Kind::fabric, "Fabric", "Fa", 3, false},
};

KindInfo const* kindByPrefix(std::string_view prefix) {
   for (auto const& k : kinds)
      if (k.prefix == prefix) return &k;
   return nullptr;
}

KindInfo const& kindInfo(IntfId::Kind kind) {
   for (auto const& k : kinds)
      if (k.kind == kind) return k;
   return kinds[0];  // not reached: every kind but none is listed
}

[[noreturn]] void malformed(std::string_view name) {
   throw Pelko::RangeException(
       fmt::format("Plexa::IntfId: malformed interface name {}", Kiv::quoted(name)));
}

// Reads a decimal number without leading zeros and at most `maxDigits`
// digits at `pos`, advancing `pos`.
std::optional<std::uint32_t> readNumber(std::string_view s, std::size_t& pos,
                                        std::size_t maxDigits) {
   std::size_t start = pos;
   std::uint32_t v = 0;
   while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      // A digit beyond maxDigits fails instead of being left unread. The callers pass 6 and 5, so
      // v stays at or below 999999 and cannot overflow.
      if (pos - start == maxDigits) return std::nullopt;
      v = v * 10 + static_cast<std::uint32_t>(s[pos] - '0');
      ++pos;
   }
   std::size_t len = pos - start;
   // A lone "0" is accepted, but "01" is not, since it would be a second spelling of 1.
   if (len == 0 || (len > 1 && s[start] == '0')) return std::nullopt;
   return v;
}

}  // namespace

void IntfId::handleInitialized(std::string_view name) {
   // Parsing fills a local, so a malformed name throws before this object changes.
   IntfId id;
   if (!name.empty()) {
      // The prefix is everything before the first digit and must match a table entry exactly,
      // including case.
      std::size_t pos = name.find_first_of("0123456789");
      KindInfo const* k =
          pos == std::string_view::npos ? nullptr : kindByPrefix(name.substr(0, pos));
      if (!k) malformed(name);
      id.kind_ = k->kind;
      for (;;) {
         auto n = readNumber(name, pos, 6);
         // The depth is tested before the store, so a fourth number never reaches port_. After a
         // trailing "/", readNumber finds no digit and the name is refused.
         if (!n || id.depth_ == k->maxDepth) malformed(name);
         id.port_[id.depth_++] = *n;
         if (pos == name.size() || name[pos] != '/') break;
         ++pos;
      }
      if (pos < name.size() && name[pos] == '.' && k->hasSubIntfs) {
         ++pos;
         auto n = readNumber(name, pos, 5);
         // Five digits can reach 99999, hence the range test before the narrowing to 16 bits. Zero
         // is refused because sub_ == 0 means no sub-interface.
         if (!n || *n == 0 || *n > 0xFFFF) malformed(name);
         id.sub_ = static_cast<std::uint16_t>(*n);
      }
      if (pos != name.size()) malformed(name);
      id.name_ = std::string(name);
   }
   *this = std::move(id);
}

std::string IntfId::shortName() const {
   if (empty()) return {};
   // Swaps only the prefix: "Port-Channel1.10" loses 12 characters and becomes "Po1.10".
   return std::string(kindInfo(kind_).shortPrefix) + name_.substr(kindInfo(kind_).prefix.size());
}

IntfId IntfId::withoutSubIntf() const {
   if (sub_ == 0) return *this;
   IntfId id = *this;
   id.sub_ = 0;
   // The name must be cut along with sub_, since equality and hash read it. A nonzero sub_ implies
   // a ".", so rfind finds one.
   id.name_.erase(id.name_.rfind('.'));
   return id;
}

std::strong_ordering operator<=>(IntfId const& a, IntfId const& b) {
   if (auto c = a.kind_ <=> b.kind_; c != 0) return c;
   // A shorter list that is a prefix of the other sorts first, so "Ethernet3" comes before
   // "Ethernet3/1".
   if (auto c = std::lexicographical_compare_three_way(a.port_.begin(), a.port_.begin() + a.depth_,
                                                       b.port_.begin(), b.port_.begin() + b.depth_);
       c != 0)
      return c;
   return a.sub_ <=> b.sub_;
}

namespace {

IntfId makeSub(IntfId const& parent, IntfId::Kind kind, std::uint32_t number) {
   if (parent.kind() != kind || parent.subIntfNum() != 0 || number == 0 || number > 0xFFFF)
      throw Pelko::RangeException(fmt::format("Plexa::IntfId: no sub-interface {} of \"{}\"",
                                              number, parent.stringValue()));
   return IntfId(fmt::format("{}.{}", parent.stringValue(), number));
}

}  // namespace

IntfId EthIntfId::makeSubIntf(IntfId const& port, std::uint32_t number) {
   return makeSub(port, Kind::ethernet, number);
}

IntfId PortChannelIntfId::makeSubIntf(IntfId const& lag, std::uint32_t number) {
   return makeSub(lag, Kind::portChannel, number);
}

std::string kivKeyToText(IntfId const& id) {
   return id.stringValue();
}

void kivKeyFromText(std::string const& text, IntfId& id) {
   if (text.empty())
      throw Kiv::KeyTextError("Plexa::IntfId: the empty name names no interface and is no key");
   id.handleInitialized(text);
}

void to_json(nlohmann::json& j, IntfId const& id) {
   j = id.stringValue();
}

void from_json(nlohmann::json const& j, IntfId& id) {
   // get_ref throws nlohmann's type error when the JSON value is not a string.
   id.handleInitialized(j.get_ref<std::string const&>());
}

std::ostream& operator<<(std::ostream& os, IntfId const& id) {
   return os << id.stringValue();
}

}  // namespace Plexa
