#pragma once
// A port and one of its scheduling groups. Text form "Ethernet1:group".
#include <compare>
#include <cstddef>
#include <utility>

#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"
#include "platform/Plexa/IntfId.h"
#include "platform/TypeLib/Record.h"

namespace Qos::SubIntf {

struct IntfSchedulingGroup {
   static constexpr char const typeName[] = "Qos::SubIntf::IntfSchedulingGroup";

   // Not an aggregate, so that the key text goes through kivKeyFromText.
   IntfSchedulingGroup() = default;
   IntfSchedulingGroup(Plexa::IntfId intfId, Pelko::String group)
       : intfId(std::move(intfId)), group(std::move(group)) {}

   Plexa::IntfId intfId;
   Pelko::String group;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("intfId", &IntfSchedulingGroup::intfId),
                        TypeLib::field("group", &IntfSchedulingGroup::group)};
   }
   std::size_t hash() const noexcept;
   friend bool operator==(IntfSchedulingGroup const&, IntfSchedulingGroup const&) = default;
   friend auto operator<=>(IntfSchedulingGroup const&, IntfSchedulingGroup const&) = default;
};
QOS_VALUE_TEXT(IntfSchedulingGroup)
QOS_KEY_TEXT(IntfSchedulingGroup)

}  // namespace Qos::SubIntf

QOS_VALUE_HASH(Qos::SubIntf::IntfSchedulingGroup)
QOS_VALUE_FORMATTER(Qos::SubIntf::IntfSchedulingGroup)
