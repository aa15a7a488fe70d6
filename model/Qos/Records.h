#pragma once
// Value records that entity attributes of the data model carry besides the
// basic value types: the ranges of class-map matches, buffer parameters,
// the hardware's tx-queue description, the key and index of the CoPP
// counter tables, a scheduling-group key, the identity of a class policer
// and the interface-policing request records.
#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "model/InterfacePolicing/Types.h"
#include "model/Qos/Types.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Plexa/IntfId.h"

namespace Qos {

// ---------------------------------------------------------------------------
// An inclusive range of match values, the key of a match's range
// collection. Text form "minimum-maximum" ("5" reads as "5-5").
template <class Tag, class Rep>
struct Range {
   Rep minimum{};
   Rep maximum{};

   bool isEq(Range const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(minimum, maximum); }
   friend bool operator==(Range const&, Range const&) = default;
   friend auto operator<=>(Range const&, Range const&) = default;
};

namespace RangeSupport {
std::string toText(unsigned minimum, unsigned maximum);
// Parses "a-b" or "a" within [0, limit]; throws Kiv::KeyTextError otherwise.
void fromText(std::string const& text, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum);
void toJson(nlohmann::json& j, unsigned minimum, unsigned maximum);
void fromJson(nlohmann::json const& j, unsigned limit, char const* typeName, unsigned& minimum,
              unsigned& maximum);
}  // namespace RangeSupport

template <class Tag, class Rep>
std::string kivKeyToText(Range<Tag, Rep> const& r) {
   return RangeSupport::toText(r.minimum, r.maximum);
}
template <class Tag, class Rep>
void kivKeyFromText(std::string const& text, Range<Tag, Rep>& r) {
   unsigned lo = 0, hi = 0;
   RangeSupport::fromText(text, static_cast<Rep>(~Rep{}), Tag::name, lo, hi);
   r = {static_cast<Rep>(lo), static_cast<Rep>(hi)};
}
template <class Tag, class Rep>
std::string toString(Range<Tag, Rep> const& r) {
   return kivKeyToText(r);
}
template <class Tag, class Rep>
void to_json(nlohmann::json& j, Range<Tag, Rep> const& r) {
   RangeSupport::toJson(j, r.minimum, r.maximum);
}
template <class Tag, class Rep>
void from_json(nlohmann::json const& j, Range<Tag, Rep>& r) {
   unsigned lo = 0, hi = 0;
   RangeSupport::fromJson(j, static_cast<Rep>(~Rep{}), Tag::name, lo, hi);
   r = {static_cast<Rep>(lo), static_cast<Rep>(hi)};
}

struct VlanRangeTag {
   static constexpr char const name[] = "Qos::VlanRange";
};
struct CosRangeTag {
   static constexpr char const name[] = "Qos::CosRange";
};
struct InnerCosRangeTag {
   static constexpr char const name[] = "Qos::InnerCosRange";
};
struct DscpRangeTag {
   static constexpr char const name[] = "Qos::DscpRange";
};
struct MplsTrafficClassRangeTag {
   static constexpr char const name[] = "Qos::MplsTrafficClassRange";
};
using VlanRange = Range<VlanRangeTag, Pelko::U16>;
using CosRange = Range<CosRangeTag, Pelko::U8>;
using InnerCosRange = Range<InnerCosRangeTag, Pelko::U8>;
using DscpRange = Range<DscpRangeTag, Pelko::U8>;
using MplsTrafficClassRange = Range<MplsTrafficClassRangeTag, Pelko::U8>;

// ---------------------------------------------------------------------------
// The sizing of one buffer of a custom buffer profile. The agent only
// copies it; the hardware agents interpret it.
struct CustomQosBufferParams {
   Pelko::U32 reserved = 0;  // bytes held back for the owner
   Pelko::U32 limit = 0;     // largest share of the pool in bytes, 0 none
   Pelko::S32 alpha = 0;     // dynamic-threshold exponent

   bool isEq(CustomQosBufferParams const& o) const { return *this == o; }
   friend bool operator==(CustomQosBufferParams const&, CustomQosBufferParams const&) = default;
};
QOS_VALUE_TEXT(CustomQosBufferParams)
QOS_VALUE_JSON(CustomQosBufferParams)

// ---------------------------------------------------------------------------
// One hardware tx-queue of a port: its number, the configured queue it
// serves and its scheduling group. The default value is "no queue", the
// content of an unused slot of the hardware's queue table.
struct HwTxQueue {
   static constexpr Pelko::U8 none = 0xff;

   Pelko::U8 hwTxQueueId = none;
   TxQueue txQueue{};
   Pelko::U8 schGroupId = 0;

   bool valid() const { return hwTxQueueId != none; }
   friend bool operator==(HwTxQueue const&, HwTxQueue const&) = default;
};
QOS_VALUE_TEXT(HwTxQueue)
QOS_VALUE_JSON(HwTxQueue)

// ---------------------------------------------------------------------------
// The index of one class's record in a CoPP counter table.
class PolicyClassMapTobrinIndex {
public:
   PolicyClassMapTobrinIndex() = default;
   explicit PolicyClassMapTobrinIndex(Pelko::U64 v) : value_(v) {}
   Pelko::U64 value() const { return value_; }
   std::size_t hash() const noexcept { return std::hash<Pelko::U64>()(value_); }
   friend bool operator==(PolicyClassMapTobrinIndex, PolicyClassMapTobrinIndex) = default;
   friend auto operator<=>(PolicyClassMapTobrinIndex, PolicyClassMapTobrinIndex) = default;

private:
   Pelko::U64 value_ = 0;
};
QOS_VALUE_TEXT(PolicyClassMapTobrinIndex)
QOS_VALUE_JSON(PolicyClassMapTobrinIndex)
QOS_KEY_TEXT(PolicyClassMapTobrinIndex)

// One class of one policy-map as the CoPP counter writers name it. Text
// form: the six fields separated by ":", names with "\" before any ":" or
// "\" they hold: "copp-system-policy:0:0:Default:copp-system-bgp:0".
struct PolicyClassMapKey {
   // Not an aggregate, so that the key text goes through kivKeyFromText.
   PolicyClassMapKey() = default;
   PolicyClassMapKey(Pelko::String pmapName, MapType type, Direction direction,
                     Pelko::String instanceName, Pelko::String cmapName, Direction cmapDirection)
       : pmapName(std::move(pmapName)),
         type(type),
         direction(direction),
         instanceName(std::move(instanceName)),
         cmapName(std::move(cmapName)),
         cmapDirection(cmapDirection) {}

   Pelko::String pmapName;
   MapType type{};
   Direction direction{};
   Pelko::String instanceName;
   Pelko::String cmapName;
   Direction cmapDirection{};

   std::size_t hash() const noexcept;
   friend bool operator==(PolicyClassMapKey const&, PolicyClassMapKey const&) = default;
   friend auto operator<=>(PolicyClassMapKey const&, PolicyClassMapKey const&) = default;
};
QOS_VALUE_TEXT(PolicyClassMapKey)
QOS_VALUE_JSON(PolicyClassMapKey)
QOS_KEY_TEXT(PolicyClassMapKey)

// ---------------------------------------------------------------------------
// The identity of a class policer that takes its values from a shared
// policer: its type, the shared policer's name and, for a priority-group
// instance, the profile priority.
class PolicerTypeInfo {
public:
   PolicerTypeInfo() = default;
   PolicerTypeInfo(InterfacePolicing::PolicerType type, InterfacePolicing::PolicerName name,
                   ProfilePriority priority)
       : policerType_(type), policerName_(std::move(name)), priority_(priority) {}

   InterfacePolicing::PolicerType policerType() const { return policerType_; }
   InterfacePolicing::PolicerName const& policerName() const { return policerName_; }
   ProfilePriority priority() const { return priority_; }

   friend bool operator==(PolicerTypeInfo const&, PolicerTypeInfo const&) = default;

private:
   InterfacePolicing::PolicerType policerType_{};
   InterfacePolicing::PolicerName policerName_;
   ProfilePriority priority_{};
};
QOS_VALUE_TEXT(PolicerTypeInfo)
QOS_VALUE_JSON(PolicerTypeInfo)

namespace SubIntf {

// A port and one of its scheduling groups. Text form "Ethernet1:group".
struct IntfSchedulingGroup {
   // Not an aggregate, so that the key text goes through kivKeyFromText.
   IntfSchedulingGroup() = default;
   IntfSchedulingGroup(Plexa::IntfId intfId, Pelko::String group)
       : intfId(std::move(intfId)), group(std::move(group)) {}

   Plexa::IntfId intfId;
   Pelko::String group;

   std::size_t hash() const noexcept;
   friend bool operator==(IntfSchedulingGroup const&, IntfSchedulingGroup const&) = default;
   friend auto operator<=>(IntfSchedulingGroup const&, IntfSchedulingGroup const&) = default;
};
QOS_VALUE_TEXT(IntfSchedulingGroup)
QOS_VALUE_JSON(IntfSchedulingGroup)
QOS_KEY_TEXT(IntfSchedulingGroup)

}  // namespace SubIntf
}  // namespace Qos

namespace InterfacePolicing {

// ---------------------------------------------------------------------------
// Interface-policing request records. A record is built complete and never
// changed; the request and response sets hold records by identity, in the
// order the records were made.
class CodefRequestBase : public Pelko::Node {
public:
   ConfigType configType() const { return configType_; }
   ConfigEventType eventType() const { return eventType_; }
   Qos::UniqueId uniqueId() const { return uniqueId_; }
   // Position in creation order; orders the request sets.
   std::uint64_t sequence() const { return sequence_; }

protected:
   CodefRequestBase(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId);

private:
   ConfigType configType_;
   ConfigEventType eventType_;
   Qos::UniqueId uniqueId_;
   std::uint64_t sequence_;
};

class CodefRequestProfile : public CodefRequestBase {
public:
   CodefRequestProfile(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId,
                       PolicerName profileName)
       : CodefRequestBase(configType, eventType, uniqueId), profileName_(std::move(profileName)) {}
   PolicerName const& profileName() const { return profileName_; }

private:
   PolicerName profileName_;
};

class CodefRequestPolicerInstance : public CodefRequestBase {
public:
   CodefRequestPolicerInstance(ConfigType configType, ConfigEventType eventType,
                               Qos::UniqueId uniqueId, PolicerName policerInstanceName,
                               PolicerName profileName)
       : CodefRequestBase(configType, eventType, uniqueId),
         policerInstanceName_(std::move(policerInstanceName)),
         profileName_(std::move(profileName)) {}
   PolicerName const& policerInstanceName() const { return policerInstanceName_; }
   PolicerName const& profileName() const { return profileName_; }

private:
   PolicerName policerInstanceName_;
   PolicerName profileName_;
};

class CodefRequestPriorityGroupInstance : public CodefRequestBase {
public:
   CodefRequestPriorityGroupInstance(ConfigType configType, ConfigEventType eventType,
                                     Qos::UniqueId uniqueId, PolicerName priorityGroupInstanceName)
       : CodefRequestBase(configType, eventType, uniqueId),
         priorityGroupInstanceName_(std::move(priorityGroupInstanceName)) {}
   PolicerName const& priorityGroupInstanceName() const { return priorityGroupInstanceName_; }

private:
   PolicerName priorityGroupInstanceName_;
};

class CodefRequestIntfPolicer : public CodefRequestBase {
public:
   CodefRequestIntfPolicer(ConfigType configType, ConfigEventType eventType, Qos::UniqueId uniqueId,
                           Qos::IntfPairKey intfPairKey, PolicerDir policerDir,
                           PolicerName dedicatedPolicerName, PolicerName groupPolicerName)
       : CodefRequestBase(configType, eventType, uniqueId),
         intfPairKey_(std::move(intfPairKey)),
         policerDir_(policerDir),
         dedicatedPolicerName_(std::move(dedicatedPolicerName)),
         groupPolicerName_(std::move(groupPolicerName)) {}
   Qos::IntfPairKey const& intfPairKey() const { return intfPairKey_; }
   PolicerDir policerDir() const { return policerDir_; }
   PolicerName const& dedicatedPolicerName() const { return dedicatedPolicerName_; }
   PolicerName const& groupPolicerName() const { return groupPolicerName_; }

private:
   Qos::IntfPairKey intfPairKey_;
   PolicerDir policerDir_;
   PolicerName dedicatedPolicerName_;
   PolicerName groupPolicerName_;
};

// A request as the request and response sets hold it.
using CodefRequestPtr = Pelko::Ptr<CodefRequestBase const>;

// Identity order: by creation; a null record comes first.
std::strong_ordering operator<=>(CodefRequestPtr const& a, CodefRequestPtr const& b);

// The JSON form is an object of the record's fields; reading makes a new
// record of the kind its configType names.
void to_json(nlohmann::json& j, CodefRequestPtr const& r);
void from_json(nlohmann::json const& j, CodefRequestPtr& r);
std::string kivKeyToText(CodefRequestPtr const& r);
void kivKeyFromText(std::string const& text, CodefRequestPtr& r);
std::string toString(CodefRequestPtr const& r);

}  // namespace InterfacePolicing

template <class Tag, class Rep>
struct std::hash<Qos::Range<Tag, Rep>> {
   std::size_t operator()(Qos::Range<Tag, Rep> const& r) const noexcept { return r.hash(); }
};
QOS_VALUE_HASH(Qos::PolicyClassMapTobrinIndex)
QOS_VALUE_HASH(Qos::PolicyClassMapKey)
QOS_VALUE_HASH(Qos::SubIntf::IntfSchedulingGroup)
QOS_VALUE_FORMATTER(Qos::CustomQosBufferParams)
QOS_VALUE_FORMATTER(Qos::HwTxQueue)
QOS_VALUE_FORMATTER(Qos::PolicyClassMapTobrinIndex)
QOS_VALUE_FORMATTER(Qos::PolicyClassMapKey)
QOS_VALUE_FORMATTER(Qos::PolicerTypeInfo)
QOS_VALUE_FORMATTER(Qos::SubIntf::IntfSchedulingGroup)
