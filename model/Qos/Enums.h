#pragma once
// The 8-bit enumerations of the QoS data model.
//
// Members the agent tests carry their fixed numbers; members that only name
// further values for readable traces are numbered here. Inside the agent a
// value without a member passes through (and prints as its number); read
// from a file, only the open types (model/Qos/Enums.cpp) take one.
#include <cstdint>

#include "model/Qos/EnumSupport.h"

namespace Qos {

// The three map types are the keys of the class-map and policy-map types.
enum class MapType : std::uint8_t { mapControlPlane_ = 0, mapQos_ = 1, mapPdp_ = 2 };
inline constexpr MapType mapControlPlane_ = MapType::mapControlPlane_;
inline constexpr MapType mapQos_ = MapType::mapQos_;
inline constexpr MapType mapPdp_ = MapType::mapPdp_;

// Direction of a service policy or counter; QoS policy-maps of direction 0
// go through the version queue.
enum class Direction : std::uint8_t { directionInput_ = 0, directionOutput_ = 1 };

// 0, 1 and 2 are trust modes; 3 is unset, the default of a sub-interface.
enum class TrustMode : std::uint8_t {
   trustCos_ = 0,
   trustDscp_ = 1,
   untrusted_ = 2,
   trustModeUnset_ = 3,
};

// 2: no priority configured.
enum class TxQueuePriority : std::uint8_t {
   priorityRoundRobin_ = 0,
   priorityStrict_ = 1,
   priorityUnset_ = 2,
};

// Any value other than 1 and 2 is dynamic (decided from the trust modes).
enum class RewriteEnableMode : std::uint8_t {
   rewriteDynamic_ = 0,
   rewriteEnabled_ = 1,
   rewriteDisabled_ = 2,
};

enum class ShapeRateUnit : std::uint8_t { shapeRateKbps_ = 0, shapeRatePps_ = 1 };

// Any unit other than kbps gives the value as a percent of the parent's
// maximum.
enum class GuaranteedBwUnit : std::uint8_t { guaranteedBwKbps_ = 0, guaranteedBwPercent_ = 1 };

// 4 and 5 are the latency units; 6 is a percent of the queue's drop
// threshold.
enum class QueueThresholdUnit : std::uint8_t {
   bytes_ = 0,
   kilobytes_ = 1,
   megabytes_ = 2,
   segments_ = 3,
   milliseconds_ = 4,
   microseconds_ = 5,
   percent_ = 6,
};

// The unit of a DropThreshold.
enum class DropThresholdUnit : std::uint8_t { percent_ = 0, microseconds_ = 1, bytes_ = 2 };

// The queue type byte of a TxQueue.
enum class QueueType : std::uint8_t { unicast_ = 0, multicast_ = 1 };

// The kind of a policy or colour action; 6 sets the drop precedence.
enum class ActionType : std::uint8_t {
   actionNone_ = 0,
   actionSetCos_ = 1,
   actionSetDscp_ = 2,
   actionSetTc_ = 3,
   actionSetExp_ = 4,
   actionDrop_ = 5,
   actionSetDropPrecedence_ = 6,
};

enum class PolicerActionColour : std::uint8_t { green_ = 0, yellow_ = 1, red_ = 2 };

enum class RateUnit : std::uint8_t { bps_ = 0, kbps_ = 1, mbps_ = 2, gbps_ = 3, pps_ = 4 };
enum class BurstUnit : std::uint8_t { bytes_ = 0, kbytes_ = 1, mbytes_ = 2, packets_ = 3 };

enum class ClassMapMatchOption : std::uint8_t {
   matchNone_ = 0,
   matchIpAccessGroup_ = 1,
   matchIpv6AccessGroup_ = 2,
   matchL2Params_ = 3,
   matchDscpEcn_ = 4,
   matchMplsTrafficClass_ = 5,
   matchMacAccessGroup_ = 6,
   matchBuiltIn_ = 7,
};

// Copied from class-map configuration to status unchanged.
enum class ClassMapMatchCondition : std::uint8_t { matchConditionAny_ = 0, matchConditionAll_ = 1 };
enum class ClassMapCpType : std::uint8_t { cpTypeNone_ = 0, cpTypeStatic_ = 1, cpTypeDynamic_ = 2 };
// The static control-plane types and the built-in matches are the hardware's
// numbers, copied unchanged; only 0, none, has a name.
enum class ClassMapCpStaticType : std::uint8_t { cpStaticTypeNone_ = 0 };
enum class ClassMapMatchBuiltIn : std::uint8_t { builtInNone_ = 0 };
enum class DeiValue : std::uint8_t { dei0_ = 0, dei1_ = 1 };
// A DSCP value of a match clause; its numbers are the DSCP values, 0 to 63.
enum class DscpVal : std::uint8_t {};

// Validity of a custom buffer profile: only 2 is copied.
enum class CustomQosBufferValid : std::uint8_t {
   bufferValidUnknown_ = 0,
   bufferInvalid_ = 1,
   bufferValid_ = 2,
};

// Whether a custom buffer profile is applied anywhere.
enum class CustomQosBufferProfileInputStatus : std::uint8_t {
   inputStatusUnknown_ = 0,
   noCustomProfile_ = 1,
   customProfileApplied_ = 2,
};

QOS_ENUM_SUPPORT(MapType)
QOS_ENUM_SUPPORT(Direction)
QOS_ENUM_SUPPORT(TrustMode)
QOS_ENUM_SUPPORT(TxQueuePriority)
QOS_ENUM_SUPPORT(RewriteEnableMode)
QOS_ENUM_SUPPORT(ShapeRateUnit)
QOS_ENUM_SUPPORT(GuaranteedBwUnit)
QOS_ENUM_SUPPORT(QueueThresholdUnit)
QOS_ENUM_SUPPORT(DropThresholdUnit)
QOS_ENUM_SUPPORT(QueueType)
QOS_ENUM_SUPPORT(ActionType)
QOS_ENUM_SUPPORT(PolicerActionColour)
QOS_ENUM_SUPPORT(RateUnit)
QOS_ENUM_SUPPORT(BurstUnit)
QOS_ENUM_SUPPORT(ClassMapMatchOption)
QOS_ENUM_SUPPORT(ClassMapMatchCondition)
QOS_ENUM_SUPPORT(ClassMapCpType)
QOS_ENUM_SUPPORT(ClassMapCpStaticType)
QOS_ENUM_SUPPORT(ClassMapMatchBuiltIn)
QOS_ENUM_SUPPORT(DeiValue)
QOS_ENUM_SUPPORT(DscpVal)
QOS_ENUM_SUPPORT(CustomQosBufferValid)
QOS_ENUM_SUPPORT(CustomQosBufferProfileInputStatus)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::MapType)
QOS_VALUE_FORMATTER(Qos::Direction)
QOS_VALUE_FORMATTER(Qos::TrustMode)
QOS_VALUE_FORMATTER(Qos::TxQueuePriority)
QOS_VALUE_FORMATTER(Qos::RewriteEnableMode)
QOS_VALUE_FORMATTER(Qos::ShapeRateUnit)
QOS_VALUE_FORMATTER(Qos::GuaranteedBwUnit)
QOS_VALUE_FORMATTER(Qos::QueueThresholdUnit)
QOS_VALUE_FORMATTER(Qos::DropThresholdUnit)
QOS_VALUE_FORMATTER(Qos::QueueType)
QOS_VALUE_FORMATTER(Qos::ActionType)
QOS_VALUE_FORMATTER(Qos::PolicerActionColour)
QOS_VALUE_FORMATTER(Qos::RateUnit)
QOS_VALUE_FORMATTER(Qos::BurstUnit)
QOS_VALUE_FORMATTER(Qos::ClassMapMatchOption)
QOS_VALUE_FORMATTER(Qos::ClassMapMatchCondition)
QOS_VALUE_FORMATTER(Qos::ClassMapCpType)
QOS_VALUE_FORMATTER(Qos::ClassMapCpStaticType)
QOS_VALUE_FORMATTER(Qos::ClassMapMatchBuiltIn)
QOS_VALUE_FORMATTER(Qos::DeiValue)
QOS_VALUE_FORMATTER(Qos::DscpVal)
QOS_VALUE_FORMATTER(Qos::CustomQosBufferValid)
QOS_VALUE_FORMATTER(Qos::CustomQosBufferProfileInputStatus)
