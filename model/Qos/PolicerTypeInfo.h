#pragma once
// The identity of a class policer that takes its values from a shared
// policer: its type, the shared policer's name and, for a priority-group
// instance, the profile priority.
#include <utility>

#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/ProfilePriority.h"
#include "model/Qos/ValueSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

class PolicerTypeInfo {
public:
   static constexpr char const typeName[] = "Qos::PolicerTypeInfo";

   PolicerTypeInfo() = default;
   PolicerTypeInfo(InterfacePolicing::PolicerType type, InterfacePolicing::PolicerName name,
                   ProfilePriority priority)
       : policerType_(type), policerName_(std::move(name)), priority_(priority) {}

   InterfacePolicing::PolicerType policerType() const { return policerType_; }
   InterfacePolicing::PolicerName const& policerName() const { return policerName_; }
   ProfilePriority priority() const { return priority_; }

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("policerType", &PolicerTypeInfo::policerType_),
                        TypeLib::field("policerName", &PolicerTypeInfo::policerName_),
                        TypeLib::field("priority", &PolicerTypeInfo::priority_)};
   }
   friend bool operator==(PolicerTypeInfo const&, PolicerTypeInfo const&) = default;

private:
   InterfacePolicing::PolicerType policerType_{};
   InterfacePolicing::PolicerName policerName_;
   ProfilePriority priority_{};
};
QOS_VALUE_TEXT(PolicerTypeInfo)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::PolicerTypeInfo)
