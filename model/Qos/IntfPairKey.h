#pragma once
// A member interface and the LAG it stands under. The empty interface id
// marks an absent half; the default key has both absent. The forms in use:
// a port key (port, none), a LAG key (none, LAG or LAG sub-interface) and a
// member key (member port, LAG or LAG sub-interface).
//
// Key text: the port of a port key, the LAG of a LAG key, otherwise
// "member:lag" ("Ethernet1:Port-Channel1"; "" for the default key). The
// short forms are used only where they read back unambiguously.
#include <compare>
#include <tuple>
#include <utility>

#include "model/Qos/ValueSupport.h"
#include "platform/Plexa/IntfId.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

// Constructors rather than aggregate initialisation: one made from a single
// string would be taken for the key text's reader by Kiv::keyFromText.
struct IntfPairKey {
   static constexpr char const typeName[] = "Qos::IntfPairKey";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("memberIntf", &IntfPairKey::memberIntf),
                        TypeLib::field("lagIntf", &IntfPairKey::lagIntf)};
   }

   IntfPairKey() = default;
   IntfPairKey(Plexa::IntfId member, Plexa::IntfId lag)
       : memberIntf(std::move(member)), lagIntf(std::move(lag)) {}

   Plexa::IntfId memberIntf;
   Plexa::IntfId lagIntf;

   bool isEq(IntfPairKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(memberIntf, lagIntf); }
   friend bool operator==(IntfPairKey const&, IntfPairKey const&) = default;
   friend auto operator<=>(IntfPairKey const&, IntfPairKey const&) = default;
};

QOS_VALUE_TEXT(IntfPairKey)
QOS_KEY_TEXT(IntfPairKey)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::IntfPairKey)
QOS_VALUE_HASH(Qos::IntfPairKey)
