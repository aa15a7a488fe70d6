// The JSON form of the value types: round trips, field names, defaults for
// left-out fields, and the errors of bad input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "model/Qos/Types.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/Reflection.h"

namespace {

using nlohmann::json;
using testing::HasSubstr;
using testing::ThrowsMessage;

template <class T>
void expectRoundTrip(T const& v) {
   // The form with = matters: with nlohmann, json j{v} can wrap the value in an array of one
   // element.
   json j = v;
   EXPECT_EQ(j.get<T>(), v) << j.dump();
   // Through text too, as the host reads and writes it.
   EXPECT_EQ(json::parse(j.dump()).get<T>(), v) << j.dump();
}

TEST(ValueJson, CompositesRoundTripWithEveryFieldSet) {
   // The values are chosen to differ from the defaults, for example percent 40 against 101. A
   // field lost on the way would come back as its default, so a record left at its defaults would
   // not show the loss.
   expectRoundTrip(Qos::ShapeRate{1000, Qos::ShapeRateUnit::shapeRatePps_, 7, 3, true, 40});
   expectRoundTrip(Qos::GuaranteedBw{25, Qos::GuaranteedBwUnit::guaranteedBwPercent_});
   expectRoundTrip(Qos::DropThreshold{2000, Qos::DropThresholdUnit::microseconds_, true});
   expectRoundTrip(Qos::EcnDelayThreshold{2, 4000});
   expectRoundTrip(Qos::LatencyThreshold{20, Qos::QueueThresholdUnit::milliseconds_});
   expectRoundTrip(
       Qos::QueueThresholdConfig{100, 2000, Qos::QueueThresholdUnit::kilobytes_, 30, 5});
   expectRoundTrip(Qos::BufferBasedDecnConfig{10, 20, Qos::QueueThresholdUnit::segments_});
   expectRoundTrip(Qos::LoadInterval(42.5));
   // nlohmann writes a number that is not finite as null, so infinity survives the trip through
   // text only if the type's own reading and writing provide for it.
   expectRoundTrip(Qos::LoadInterval(std::numeric_limits<double>::infinity()));
   expectRoundTrip(Qos::UniqueId(1712345678.25));
   expectRoundTrip(Qos::CosDeiPair{5, 1});
   expectRoundTrip(Qos::TcDpPair{7, 2});
   expectRoundTrip(Qos::ProfilePriority(9));
   expectRoundTrip(Qos::TxQueue{5, Qos::QueueType::multicast_});
   expectRoundTrip(Qos::IntfPairKey{"Ethernet1", "Port-Channel1"});
   expectRoundTrip(Qos::ServicePolicyKey{Qos::mapQos_, Qos::Direction::directionOutput_, "pm"});
   expectRoundTrip(Qos::CounterKey{"c1", Qos::Direction::directionOutput_});
   expectRoundTrip(Qos::PolicyMapHwStatusKey{Qos::Direction::directionOutput_, "pm"});
   expectRoundTrip(Qos::PolicerChangeNotifieeKey{
       {InterfacePolicing::PolicerType::priorityGroupInstancePolicer_, "pg", 4}, "c"});
   expectRoundTrip(Qos::DscpRewriteMapName("m1"));
   expectRoundTrip(Qos::Dscp(46));
   // -100 is the lowest value allowed, so the sign has to survive as well.
   expectRoundTrip(Qos::SchedulerCompensation(-100));
   expectRoundTrip(Qos::RewriteEnableMode(200));
}

TEST(ValueJson, FieldNamesAndNumbers) {
   json j = Qos::ShapeRate();
   // Unset fields are written out too, as the invalid number of their type: 838000001 for the rate
   // and 101 for the percentage.
   EXPECT_EQ(j, json::parse(R"({"rate": 838000001, "unit": 0, "secondValue": 535822337,
                                "secondUnit": 0, "shared": false, "percent": 101})"));
   EXPECT_EQ(json(Qos::GuaranteedBw()), json::parse(R"({"bw": 800000001, "unit": 0})"));
   // An enumeration is written as its number and not as its member name.
   EXPECT_EQ(json(Qos::TrustMode::untrusted_), 2);
   EXPECT_EQ(json(Qos::TxQueueSchedulerProfileName()), "default");
}

TEST(ValueJson, LeftOutFieldsKeepTheirDefaults) {
   // The rate given is the same as its default, so percent alone sets the result apart from an
   // unset ShapeRate.
   auto r = json::parse(R"({"rate": 838000001, "percent": 25})").get<Qos::ShapeRate>();
   Qos::ShapeRate expected;
   expected.percent = 25;
   EXPECT_EQ(r, expected);
   // An empty object is complete input and gives the default-made value.
   EXPECT_EQ(json::object().get<Qos::EcnDelayThreshold>(), Qos::EcnDelayThreshold());
   EXPECT_EQ(json::object().get<Qos::LoadInterval>().val(), 300.0);
}

TEST(ValueJson, OutOfRangeValuesThrowTheTypesRangeError) {
   // In a record, the field is named with the type's range text.
   try {
      // 101 would still be read, as it stands for unset; 102 is the first number refused.
      json::parse(R"({"percent": 102})").get<Qos::ShapeRate>();
      ADD_FAILURE() << "percent 102 was read";
   } catch (Kiv::JsonError const& e) {
      // The field name and the reason are kept apart in the error, so the range text is the same
      // as for a value that stands alone.
      EXPECT_EQ(e.where(), "percent");
      EXPECT_EQ(e.reason(),
                "Qos::Percent::value < Qos::Percent::min or > Qos::Percent::invalid not allowed");
   }
   // Outside a record there is no field to name, so the RangeException arrives as it is and not as
   // a JsonError. The lowest rate is 1.
   EXPECT_THAT([] { json(0).get<Qos::ShapeRateVal>(); },
               ThrowsMessage<Pelko::RangeException>(HasSubstr("Qos::ShapeRateVal::min")));
   EXPECT_THROW(json(65).get<Qos::Dscp>(), Pelko::RangeException);
   EXPECT_THROW(json(-101).get<Qos::SchedulerCompensation>(), Pelko::RangeException);
   EXPECT_NO_THROW(json(-100).get<Qos::SchedulerCompensation>());
   // The largest unsigned 64-bit number does not fit a signed one, where it would turn into -1.
   EXPECT_THROW(json(18446744073709551615ull).get<Qos::Dscp>(), Pelko::RangeException);
   // The range must be checked before the number is narrowed: 256 cut to a byte is 0, which would
   // pass as a valid map type.
   EXPECT_THROW(json(256).get<Qos::MapType>(), Pelko::RangeException);
   EXPECT_THROW(json(256).get<Qos::ProfilePriority>(), Pelko::RangeException);
   EXPECT_THROW(json(std::string(65, 'x')).get<InterfacePolicing::PolicerName>(),
                Pelko::NameLengthException);
}

TEST(ValueJson, WrongShapesAreRefused) {
   // A number of the wrong kind is not silently truncated.
   EXPECT_THROW(json(1.5).get<Qos::Dscp>(), Kiv::JsonError);
   // Text that looks like a number is not converted, and true does not count as 1.
   EXPECT_THROW(json("5").get<Qos::Dscp>(), Kiv::JsonError);
   EXPECT_THROW(json(true).get<Qos::TrustMode>(), Kiv::JsonError);
   EXPECT_THROW(json(5).get<Qos::ShapeRate>(), Kiv::JsonError);
   // Names are read as plain strings, so this error is the JSON library's own and not a JsonError.
   // Code that reads names has to expect both kinds.
   EXPECT_THROW(json(5).get<Qos::DscpRewriteMapName>(), json::type_error);
   EXPECT_THROW(json("x").get<Qos::UniqueId>(), Kiv::JsonError);
   // Plain-number fields must fit their type.
   EXPECT_THROW(json::parse(R"({"secondUnit": 256})").get<Qos::ShapeRate>(), Kiv::JsonError);
   // Merely cast to an unsigned type, -1 would become a huge value, so the sign is checked first.
   EXPECT_THROW(json::parse(R"({"secondValue": -1})").get<Qos::ShapeRate>(), Kiv::JsonError);
   EXPECT_THROW(json::parse(R"({"shared": 1})").get<Qos::ShapeRate>(), Kiv::JsonError);
   try {
      // Were the misspelled field ignored, percent would quietly stay at its default of 101 and
      // the mistake would go unseen.
      json::parse(R"({"rate": 5, "percnt": 25})").get<Qos::ShapeRate>();
      FAIL() << "an unknown field was accepted";
   } catch (Kiv::JsonError const& e) {
      EXPECT_EQ(e.where(), "percnt");
      EXPECT_THAT(e.reason(), HasSubstr("Qos::ShapeRate"));
   }
}

}  // namespace
