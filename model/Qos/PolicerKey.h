#pragma once
// The identity of a shared policer, and of one follower of it.
#include <compare>

#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/ProfilePriority.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"

namespace Qos {

// Policer type (1 profile, 2 policer instance, 3 priority-group instance),
// policer name and, for a priority-group instance, the profile priority (0
// until set). Key text "type:priority:name" ("3:2:pg1").
class PolicerKey {
public:
   PolicerKey() = default;
   PolicerKey(InterfacePolicing::PolicerType type, InterfacePolicing::PolicerName name,
              ProfilePriority priority = ProfilePriority::invalid())
       : type_(type), name_(std::move(name)), priority_(priority) {}

   InterfacePolicing::PolicerType policerType() const { return type_; }
   InterfacePolicing::PolicerName const& policerName() const { return name_; }
   ProfilePriority priority() const { return priority_; }
   void setPriority(ProfilePriority p) { priority_ = p; }

   bool isEq(PolicerKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(type_, name_, priority_); }
   friend bool operator==(PolicerKey const&, PolicerKey const&) = default;
   friend auto operator<=>(PolicerKey const&, PolicerKey const&) = default;

private:
   InterfacePolicing::PolicerType type_ = InterfacePolicing::PolicerType::defaultPolicer_;
   InterfacePolicing::PolicerName name_;
   ProfilePriority priority_;
};

// A policer key and the name of who follows it (map type, "!!", policy-map,
// "!!", class-map). The default key is type 0, empty name, priority 0 and an
// empty client. Key text "type:priority:length:name:client", the policer
// name preceded by its length so that both names may hold any character.
class PolicerChangeNotifieeKey {
public:
   PolicerChangeNotifieeKey() = default;
   PolicerChangeNotifieeKey(PolicerKey policerKey, Pelko::String clientName)
       : policerKey_(std::move(policerKey)), clientName_(std::move(clientName)) {}

   PolicerKey const& policerKey() const { return policerKey_; }
   Pelko::String const& clientName() const { return clientName_; }

   bool isEq(PolicerChangeNotifieeKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(policerKey_, clientName_); }
   friend bool operator==(PolicerChangeNotifieeKey const&,
                          PolicerChangeNotifieeKey const&) = default;
   friend auto operator<=>(PolicerChangeNotifieeKey const&,
                           PolicerChangeNotifieeKey const&) = default;

private:
   PolicerKey policerKey_;
   Pelko::String clientName_;
};

QOS_VALUE_TEXT(PolicerKey)
QOS_KEY_TEXT(PolicerKey)
QOS_VALUE_TEXT(PolicerChangeNotifieeKey)
QOS_KEY_TEXT(PolicerChangeNotifieeKey)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::PolicerKey)
QOS_VALUE_HASH(Qos::PolicerKey)
QOS_VALUE_FORMATTER(Qos::PolicerChangeNotifieeKey)
QOS_VALUE_HASH(Qos::PolicerChangeNotifieeKey)
