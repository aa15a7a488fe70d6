/*
 * Generates the text, stream, JSON and key-text functions that Enums.h declares for the QoS
 * enumerations, one macro call for each type. The macro chosen sets only what reading accepts: the
 * listed members, any number up to 255, or any number up to a given last. Writing does no such
 * check, so a value without a member can be written as its number and then be refused when read
 * back into a closed type. The EnumSupportJson.h include is needed because the generated code
 * calls enumToJson and enumFromJson.
 */
#include "model/Qos/Enums.h"
#include "model/Qos/EnumSupportJson.h"
#include "model/Qos/EnumsJson.h"

#include <ostream>

namespace Qos {

// The lists here must be kept in step with Enums.h. A member left out of a closed type's list
// still compiles, but prints as its number and is refused when read. JSON and key text hold
// numbers, so changing a quoted name alters only printed text and error messages, while
// renumbering a member changes what stored data means. For example, MapType 1 prints as "mapQos_"
// and is stored as 1, and a stored 3 throws; RewriteEnableMode is open, so 7 is kept and prints as
// "7". Numbers are per type: percent_ is 6 in QueueThresholdUnit but 0 in DropThresholdUnit.
QOS_ENUM_DEFINE(MapType, "Qos::MapType", {MapType::mapControlPlane_, "mapControlPlane_"},
                {MapType::mapQos_, "mapQos_"}, {MapType::mapPdp_, "mapPdp_"})

QOS_ENUM_DEFINE(Direction, "Qos::Direction", {Direction::directionInput_, "directionInput_"},
                {Direction::directionOutput_, "directionOutput_"})

QOS_ENUM_DEFINE(TrustMode, "Qos::TrustMode", {TrustMode::trustCos_, "trustCos_"},
                {TrustMode::trustDscp_, "trustDscp_"}, {TrustMode::untrusted_, "untrusted_"},
                {TrustMode::trustModeUnset_, "trustModeUnset_"})

QOS_ENUM_DEFINE(TxQueuePriority, "Qos::TxQueuePriority",
                {TxQueuePriority::priorityRoundRobin_, "priorityRoundRobin_"},
                {TxQueuePriority::priorityStrict_, "priorityStrict_"},
                {TxQueuePriority::priorityUnset_, "priorityUnset_"})

QOS_OPEN_ENUM_DEFINE(RewriteEnableMode, "Qos::RewriteEnableMode",
                     {RewriteEnableMode::rewriteDynamic_, "rewriteDynamic_"},
                     {RewriteEnableMode::rewriteEnabled_, "rewriteEnabled_"},
                     {RewriteEnableMode::rewriteDisabled_, "rewriteDisabled_"})

QOS_ENUM_DEFINE(ShapeRateUnit, "Qos::ShapeRateUnit",
                {ShapeRateUnit::shapeRateKbps_, "shapeRateKbps_"},
                {ShapeRateUnit::shapeRatePps_, "shapeRatePps_"})

QOS_OPEN_ENUM_DEFINE(GuaranteedBwUnit, "Qos::GuaranteedBwUnit",
                     {GuaranteedBwUnit::guaranteedBwKbps_, "guaranteedBwKbps_"},
                     {GuaranteedBwUnit::guaranteedBwPercent_, "guaranteedBwPercent_"})

QOS_ENUM_DEFINE(QueueThresholdUnit, "Qos::QueueThresholdUnit",
                {QueueThresholdUnit::bytes_, "bytes_"},
                {QueueThresholdUnit::kilobytes_, "kilobytes_"},
                {QueueThresholdUnit::megabytes_, "megabytes_"},
                {QueueThresholdUnit::segments_, "segments_"},
                {QueueThresholdUnit::milliseconds_, "milliseconds_"},
                {QueueThresholdUnit::microseconds_, "microseconds_"},
                {QueueThresholdUnit::percent_, "percent_"})

QOS_ENUM_DEFINE(DropThresholdUnit, "Qos::DropThresholdUnit",
                {DropThresholdUnit::percent_, "percent_"},
                {DropThresholdUnit::microseconds_, "microseconds_"},
                {DropThresholdUnit::bytes_, "bytes_"})

QOS_ENUM_DEFINE(QueueType, "Qos::QueueType", {QueueType::unicast_, "unicast_"},
                {QueueType::multicast_, "multicast_"})

QOS_ENUM_DEFINE(ActionType, "Qos::ActionType", {ActionType::actionNone_, "actionNone_"},
                {ActionType::actionSetCos_, "actionSetCos_"},
                {ActionType::actionSetDscp_, "actionSetDscp_"},
                {ActionType::actionSetTc_, "actionSetTc_"},
                {ActionType::actionSetExp_, "actionSetExp_"},
                {ActionType::actionDrop_, "actionDrop_"},
                {ActionType::actionSetDropPrecedence_, "actionSetDropPrecedence_"})

QOS_ENUM_DEFINE(PolicerActionColour, "Qos::PolicerActionColour",
                {PolicerActionColour::green_, "green_"}, {PolicerActionColour::yellow_, "yellow_"},
                {PolicerActionColour::red_, "red_"})

QOS_ENUM_DEFINE(RateUnit, "Qos::RateUnit", {RateUnit::bps_, "bps_"}, {RateUnit::kbps_, "kbps_"},
                {RateUnit::mbps_, "mbps_"}, {RateUnit::gbps_, "gbps_"}, {RateUnit::pps_, "pps_"})

QOS_ENUM_DEFINE(BurstUnit, "Qos::BurstUnit", {BurstUnit::bytes_, "bytes_"},
                {BurstUnit::kbytes_, "kbytes_"}, {BurstUnit::mbytes_, "mbytes_"},
                {BurstUnit::packets_, "packets_"})

QOS_ENUM_DEFINE(ClassMapMatchOption, "Qos::ClassMapMatchOption",
                {ClassMapMatchOption::matchNone_, "matchNone_"},
                {ClassMapMatchOption::matchIpAccessGroup_, "matchIpAccessGroup_"},
                {ClassMapMatchOption::matchIpv6AccessGroup_, "matchIpv6AccessGroup_"},
                {ClassMapMatchOption::matchL2Params_, "matchL2Params_"},
                {ClassMapMatchOption::matchDscpEcn_, "matchDscpEcn_"},
                {ClassMapMatchOption::matchMplsTrafficClass_, "matchMplsTrafficClass_"},
                {ClassMapMatchOption::matchMacAccessGroup_, "matchMacAccessGroup_"},
                {ClassMapMatchOption::matchBuiltIn_, "matchBuiltIn_"})

QOS_ENUM_DEFINE(ClassMapMatchCondition, "Qos::ClassMapMatchCondition",
                {ClassMapMatchCondition::matchConditionAny_, "matchConditionAny_"},
                {ClassMapMatchCondition::matchConditionAll_, "matchConditionAll_"})

QOS_ENUM_DEFINE(ClassMapCpType, "Qos::ClassMapCpType", {ClassMapCpType::cpTypeNone_, "cpTypeNone_"},
                {ClassMapCpType::cpTypeStatic_, "cpTypeStatic_"},
                {ClassMapCpType::cpTypeDynamic_, "cpTypeDynamic_"})

QOS_OPEN_ENUM_DEFINE(ClassMapCpStaticType, "Qos::ClassMapCpStaticType",
                     {ClassMapCpStaticType::cpStaticTypeNone_, "cpStaticTypeNone_"})

QOS_OPEN_ENUM_DEFINE(ClassMapMatchBuiltIn, "Qos::ClassMapMatchBuiltIn",
                     {ClassMapMatchBuiltIn::builtInNone_, "builtInNone_"})

QOS_ENUM_DEFINE(DeiValue, "Qos::DeiValue", {DeiValue::dei0_, "dei0_"}, {DeiValue::dei1_, "dei1_"})

QOS_RANGE_ENUM_DEFINE(DscpVal, "Qos::DscpVal", 63)

QOS_ENUM_DEFINE(CustomQosBufferValid, "Qos::CustomQosBufferValid",
                {CustomQosBufferValid::bufferValidUnknown_, "bufferValidUnknown_"},
                {CustomQosBufferValid::bufferInvalid_, "bufferInvalid_"},
                {CustomQosBufferValid::bufferValid_, "bufferValid_"})

QOS_ENUM_DEFINE(CustomQosBufferProfileInputStatus, "Qos::CustomQosBufferProfileInputStatus",
                {CustomQosBufferProfileInputStatus::inputStatusUnknown_, "inputStatusUnknown_"},
                {CustomQosBufferProfileInputStatus::noCustomProfile_, "noCustomProfile_"},
                {CustomQosBufferProfileInputStatus::customProfileApplied_, "customProfileApplied_"})

}  // namespace Qos
