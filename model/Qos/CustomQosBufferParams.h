#pragma once
// The sizing of one buffer of a custom buffer profile. The agent only
// copies it; the hardware agents interpret it.
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

struct CustomQosBufferParams {
   static constexpr char const typeName[] = "Qos::CustomQosBufferParams";

   Pelko::U32 reserved = 0;  // bytes held back for the owner
   Pelko::U32 limit = 0;     // largest share of the pool in bytes, 0 none
   Pelko::S32 alpha = 0;     // dynamic-threshold exponent

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("reserved", &CustomQosBufferParams::reserved),
                        TypeLib::field("limit", &CustomQosBufferParams::limit),
                        TypeLib::field("alpha", &CustomQosBufferParams::alpha)};
   }
   bool isEq(CustomQosBufferParams const& o) const { return *this == o; }
   friend bool operator==(CustomQosBufferParams const&, CustomQosBufferParams const&) = default;
};
QOS_VALUE_TEXT(CustomQosBufferParams)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::CustomQosBufferParams)
