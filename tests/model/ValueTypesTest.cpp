// Ranges, defaults and equality of the hand-written QoS value types.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/Qos/Types.h"
#include "platform/Kiv/Collections.h"

namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Builds the message expected for a type, so "Qos::Cos" gives "Qos::Cos::value < Qos::Cos::min or
// > Qos::Cos::invalid not allowed". The full text is compared, so a type registered under the
// wrong name fails.
std::string rangeTextOf(std::string const& t) {
   return t + "::value < " + t + "::min or > " + t + "::invalid not allowed";
}

// One row for each type. Both min and invalid are values the constructor accepts; the refused ones
// start one step outside them.
struct RangeCase {
   char const* name;
   // Hides the type, so that rows for different types fit in one list. The argument is a long long
   // so that min - 1 and invalid + 1 can be passed for all of them.
   std::function<void(long long)> make;
   long long min;
   long long invalid;
};

template <class T>
std::function<void(long long)> maker() {
   // The object is thrown away, as all that counts is whether its constructor throws.
   return [](long long v) { (void)T(v); };
}

class BoundedRange : public testing::TestWithParam<RangeCase> {};

// Four edges are tried for each type. For Dscp, 0 and 64 must be accepted, and 65 and -1 refused.
TEST_P(BoundedRange, AcceptsMinAndInvalidAndRefusesBeyondWithTheTypesText) {
   auto const& c = GetParam();
   EXPECT_NO_THROW(c.make(c.min));
   EXPECT_NO_THROW(c.make(c.invalid));
   EXPECT_THAT([&] { c.make(c.invalid + 1); },
               ThrowsMessage<Pelko::RangeException>(StrEq(rangeTextOf(c.name))));
   EXPECT_THAT([&] { c.make(c.min - 1); },
               ThrowsMessage<Pelko::RangeException>(StrEq(rangeTextOf(c.name))));
}

// Percent and PercentAllowedZero share the invalid value 101 and differ just in whether 0 is
// accepted. The last argument names the tests: GoogleTest allows no colons there, so the five
// characters of "Qos::" are cut off.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, BoundedRange,
    testing::Values(
        RangeCase{"Qos::TrafficClass", maker<Qos::TrafficClass>(), 0, 16},
        RangeCase{"Qos::Cos", maker<Qos::Cos>(), 0, 8},
        RangeCase{"Qos::Dscp", maker<Qos::Dscp>(), 0, 64},
        RangeCase{"Qos::TxQueueId", maker<Qos::TxQueueId>(), 0, 16},
        RangeCase{"Qos::Percent", maker<Qos::Percent>(), 1, 101},
        RangeCase{"Qos::SchedulerCompensation", maker<Qos::SchedulerCompensation>(), -100, 101},
        RangeCase{"Qos::ShapeRateVal", maker<Qos::ShapeRateVal>(), 1, 838'000'001},
        RangeCase{"Qos::GuaranteedBwVal", maker<Qos::GuaranteedBwVal>(), 1, 800'000'001},
        RangeCase{"Qos::Exp", maker<Qos::Exp>(), 0, 8},
        RangeCase{"Qos::Dei", maker<Qos::Dei>(), 0, 2},
        RangeCase{"Qos::PercentAllowedZero", maker<Qos::PercentAllowedZero>(), 0, 101},
        RangeCase{"Qos::DropPrecedence", maker<Qos::DropPrecedence>(), 0, 4},
        RangeCase{"Qos::PriorityGroup", maker<Qos::PriorityGroup>(), 0, 8}),
    [](auto const& info) { return std::string(info.param.name).substr(5); });

TEST(Bounded, DefaultIsTheInvalidValueAndTablesHaveOneSlotMore) {
   // A value made without an argument is the invalid one. The constructor also accepts that
   // number, so a value that exists is not thereby valid; isValid has to be asked.
   EXPECT_EQ(Qos::Dscp().value(), 64);
   EXPECT_EQ(Qos::Cos().value(), 8);
   EXPECT_EQ(Qos::TrafficClass().value(), 16);
   EXPECT_EQ(Qos::Percent().value(), 101);
   EXPECT_EQ(Qos::SchedulerCompensation().value(), 101);
   EXPECT_EQ(Qos::ShapeRateVal().value(), 838'000'001u);
   EXPECT_EQ(Qos::DropPrecedence().value(), 4);
   EXPECT_EQ(Qos::PriorityGroup().value(), 8);
   EXPECT_FALSE(Qos::Dscp().isValid());
   EXPECT_TRUE(Qos::Dscp(0).isValid());

   // These ranges start at 0, so a table that also holds the invalid value needs invalid + 1
   // slots: 64 + 1 for Dscp.
   EXPECT_EQ(Qos::Dscp::slots, 65u);
   EXPECT_EQ(Qos::Cos::slots, 9u);
   EXPECT_EQ(Qos::Exp::slots, 9u);
   EXPECT_EQ(Qos::Dei::slots, 3u);
   EXPECT_EQ(Qos::TrafficClass::slots, 17u);
   EXPECT_EQ(Qos::TxQueueId::slots, 17u);
   EXPECT_EQ(Qos::DropPrecedence::slots, 5u);
}

TEST(Bounded, ComparesByValue) {
   EXPECT_EQ(Qos::Dscp(46), Qos::Dscp(46));
   EXPECT_NE(Qos::Dscp(46), Qos::Dscp(47));
   // The order is by number: as text, "10" would come before "2". The next line does the same for
   // a negative value.
   EXPECT_LT(Qos::Dscp(2), Qos::Dscp(10));
   EXPECT_LT(Qos::SchedulerCompensation(-5), Qos::SchedulerCompensation(3));
   EXPECT_EQ(std::hash<Qos::Cos>()(Qos::Cos(3)), std::hash<Qos::Cos>()(Qos::Cos(3)));
   EXPECT_EQ(fmt::format("{}", Qos::SchedulerCompensation(-7)), "-7");
}

TEST(Table, DscpTableHasASlotForTheInvalidValueAndNoMore) {
   Kiv::Table<Qos::TrafficClass, Qos::Dscp::slots> t;
   t.at(Qos::Dscp(46).value()) = Qos::TrafficClass(5);
   // Index 64 is the slot of the invalid Dscp. It can be read like the others and still holds the
   // default, as just slot 46 was written.
   EXPECT_EQ(t.at(64), Qos::TrafficClass());
   EXPECT_EQ(t.at(46), Qos::TrafficClass(5));
   // The size is 65, so 64 is the last index and 65 throws instead of reading past the end.
   EXPECT_THAT([&] { (void)t.at(65); }, ThrowsMessage<Pelko::IndexException>(StrEq(
                                            "cannot access index 65 of an array with size 65")));

   Kiv::Table<Qos::TcDpPair, Qos::Dscp::slots> pairs;
   // Slots never written hold default-made pairs, whose parts are the invalid values 16 and 4, not
   // zeros.
   EXPECT_EQ(pairs.at(10).tc.value(), 16);
   EXPECT_EQ(pairs.at(10).dp.value(), 4);
}

TEST(BoundedName, SixtyFourBytesAreAcceptedSixtyFiveRefused) {
   // 64 is the longest name accepted. The limit counts bytes, so a name with characters of several
   // bytes reaches it sooner.
   std::string name64(64, 'm');
   EXPECT_EQ(Qos::DscpToTcMapName(name64).value(), name64);
   EXPECT_EQ(InterfacePolicing::PolicerName(name64).value(), name64);
   // Unlike the range errors, this text does not name the type: both name types tried here give
   // the same message.
   EXPECT_THAT([] { Qos::DscpToTcMapName(std::string(65, 'm')); },
               ThrowsMessage<Pelko::NameLengthException>(
                   StrEq("Kiv::String::bytes > maxLength() not allowed")));
   EXPECT_THAT([] { Qos::TxQueueSchedulerProfileName(std::string(65, 'p')); },
               ThrowsMessage<Pelko::NameLengthException>(
                   StrEq("Kiv::String::bytes > maxLength() not allowed")));
}

TEST(BoundedName, DefaultMadeNamesAreTheKindsDefaultNames) {
   EXPECT_EQ(Qos::TcToCosMapName::defaultMapName(), "default-map");
   // The default name depends on the kind, and a default-made name is not a sign of being unset:
   // for several kinds it is a real name such as "default-map". The three kinds checked against ""
   // have no such name.
   EXPECT_EQ(Qos::DscpRewriteMapName(), "default-map");
   EXPECT_EQ(Qos::DscpToTcMapName(), "default-map");
   EXPECT_EQ(Qos::TcToCosMapName(), "default-map");
   EXPECT_EQ(Qos::CosToTcProfileName(), "global-profile");
   EXPECT_EQ(Qos::ExpToTcProfileName(), "global-profile");
   EXPECT_EQ(Qos::TxQueueSchedulerProfileName(), "default");
   EXPECT_EQ(InterfacePolicing::PolicerPktSizeAdjProfileName(), "default-pkt-size-adj-profile");
   EXPECT_EQ(Qos::TcDpToExpMapName(), "");
   EXPECT_EQ(Qos::DscpToDscpMapName(), "");
   EXPECT_EQ(InterfacePolicing::PolicerName(), "");

   EXPECT_EQ(Qos::PolicyMapNames().coppName(), "copp-system-policy");
   EXPECT_EQ(Qos::PolicyMapNames().defaultPdpPmapName(), "default-pdp-policy");
   // These are plain C strings, so EXPECT_STREQ is needed to compare the characters; EXPECT_EQ
   // would compare the pointers.
   EXPECT_STREQ(Qos::BuiltInNames::classDefault, "class-default");
   EXPECT_STREQ(Qos::BuiltInNames::coppClassDefault, "copp-system-default");
}

// Each row changes one field of the unset value; every one must make it
// differ, so that a change of any field is seen.
struct ShapeRateChange {
   // Also becomes the name of the test, so it must be unique and made of letters and digits.
   char const* field;
   std::function<void(Qos::ShapeRate&)> change;
};

class ShapeRateEquality : public testing::TestWithParam<ShapeRateChange> {};

TEST_P(ShapeRateEquality, EveryFieldTakesPart) {
   Qos::ShapeRate r;
   // The change starts from the unset value, so the field in the row is the sole difference.
   // Equality that left this field out would make the first check fail.
   GetParam().change(r);
   EXPECT_NE(r, Qos::ShapeRate::unset());
   Qos::ShapeRate copy = r;
   EXPECT_EQ(copy, r);
}

// Each new value must differ from the default of its field, as with 1 for secondUnit, whose
// default is 0. A field added to ShapeRate needs a row of its own here.
INSTANTIATE_TEST_SUITE_P(
    Fields, ShapeRateEquality,
    testing::Values(ShapeRateChange{"rate", [](Qos::ShapeRate& r) { r.rate = 1000; }},
                    ShapeRateChange{
                        "unit",
                        [](Qos::ShapeRate& r) { r.unit = Qos::ShapeRateUnit::shapeRatePps_; }},
                    ShapeRateChange{"secondValue", [](Qos::ShapeRate& r) { r.secondValue = 1; }},
                    ShapeRateChange{"secondUnit", [](Qos::ShapeRate& r) { r.secondUnit = 1; }},
                    ShapeRateChange{"shared", [](Qos::ShapeRate& r) { r.shared = true; }},
                    ShapeRateChange{"percent", [](Qos::ShapeRate& r) { r.percent = 50; }}),
    [](auto const& info) { return std::string(info.param.field); });

TEST(ShapeRate, BuiltFromTheUnsetFieldsEqualsTheUnsetRate) {
   // The literals pin the default of each field, so unset(), the default constructor and a rate
   // built by hand cannot drift apart.
   Qos::ShapeRate built{838'000'001, Qos::ShapeRateUnit(0), 535'822'337, 0, false, 101};
   EXPECT_EQ(built, Qos::ShapeRate::unset());
   EXPECT_EQ(built, Qos::ShapeRate());
   // unit is an enumeration and prints as its member name, while secondUnit is a plain number and
   // prints as one.
   EXPECT_EQ(fmt::format("{}", built),
             "(rate: 838000001, unit: shapeRateKbps_, secondValue: 535822337, secondUnit: 0, "
             "shared: false, percent: 101)");
}

TEST(CompositeValues, UnsetValuesAndTheirTests) {
   Qos::GuaranteedBw bw;
   EXPECT_EQ(bw.bw.value(), 800'000'001u);
   EXPECT_EQ(bw.unit, Qos::GuaranteedBwUnit::guaranteedBwKbps_);
   // The unit alone makes the difference, even with the bandwidth unset. The extra parentheses are
   // needed because the macro would otherwise split its arguments at the comma inside the braces.
   EXPECT_NE(bw, (Qos::GuaranteedBw{800'000'001, Qos::GuaranteedBwUnit(1)}));

   EXPECT_FALSE(static_cast<bool>(Qos::DropThreshold()));
   // Whether 101 counts as set depends on the unit: as a percentage it is the invalid value, but
   // 101 bytes is a real threshold.
   EXPECT_FALSE(static_cast<bool>(Qos::DropThreshold{101, Qos::DropThresholdUnit::percent_}));
   EXPECT_TRUE(static_cast<bool>(Qos::DropThreshold{100, Qos::DropThresholdUnit::percent_}));
   EXPECT_TRUE(static_cast<bool>(Qos::DropThreshold{101, Qos::DropThresholdUnit::bytes_}));
   EXPECT_NE(Qos::DropThreshold(), (Qos::DropThreshold{101, {}, true}));

   // The first line fixes both defaults; each of the next two changes one field, so both fields
   // must take part in equality.
   EXPECT_EQ(Qos::EcnDelayThreshold(), (Qos::EcnDelayThreshold{1, 100'000'001}));
   EXPECT_NE(Qos::EcnDelayThreshold(), (Qos::EcnDelayThreshold{1, 5000}));
   EXPECT_NE(Qos::EcnDelayThreshold(), (Qos::EcnDelayThreshold{0, 100'000'001}));

   EXPECT_FALSE(Qos::LatencyThreshold().valid());
   EXPECT_TRUE((Qos::LatencyThreshold{20, Qos::QueueThresholdUnit::microseconds_}).valid());

   EXPECT_EQ(Qos::QueueThresholdConfig().maxDropRate.value(), 101);
   EXPECT_NE(Qos::QueueThresholdConfig(), (Qos::QueueThresholdConfig{0, 0, {}, 101, 1}));
   EXPECT_NE(Qos::BufferBasedDecnConfig(),
             (Qos::BufferBasedDecnConfig{0, 0, Qos::QueueThresholdUnit::percent_}));

   EXPECT_EQ(Qos::LoadInterval().val(), 300.0);
   Qos::LoadInterval li;
   // The interval is changed in place; 300 is merely the starting value, the same one an empty
   // JSON object gives.
   li.valIs(60.0);
   EXPECT_EQ(li.val(), 60.0);

   // Here the invalid value is 0, at the bottom of the range, whereas the bounded types keep
   // theirs at the top. Code that treats 0 as a usable number elsewhere must not do so for a
   // priority.
   EXPECT_EQ(Qos::ProfilePriority().value(), 0);
   EXPECT_EQ(Qos::ProfilePriority(), Qos::ProfilePriority::invalid());
   EXPECT_NE(Qos::ProfilePriority(2), Qos::ProfilePriority::invalid());

   // Each part of a pair takes the invalid value of its own type, so the two numbers differ within
   // a pair.
   EXPECT_EQ(Qos::CosDeiPair().cos.value(), 8);
   EXPECT_EQ(Qos::CosDeiPair().dei.value(), 2);
   EXPECT_EQ(Qos::TcDpPair().tc.value(), 16);
   EXPECT_EQ(Qos::TcDpPair().dp.value(), 4);
}

TEST(Enums, TextFormNamesTheMemberOrGivesTheNumber) {
   EXPECT_EQ(toString(Qos::MapType::mapQos_), "mapQos_");
   // The member is reached here without the name of its enumeration, and the number 2 gives the
   // same value.
   EXPECT_EQ(Qos::mapPdp_, Qos::MapType(2));
   EXPECT_EQ(fmt::format("{}", Qos::TrustMode(3)), "trustModeUnset_");
   EXPECT_EQ(fmt::format("{}", Qos::ActionType(6)), "actionSetDropPrecedence_");
   // 9 has no member in this enumeration, so the digits are printed; neither making nor printing
   // such a value is an error.
   EXPECT_EQ(fmt::format("{}", Qos::RewriteEnableMode(9)), "9");
   EXPECT_EQ(fmt::format("{}", Qos::DscpVal(46)), "46");
   EXPECT_EQ(fmt::format("{}", Qos::PolicerType::defaultPolicer_), "defaultPolicer_");
   // stringValue gives short words for a direction, not the member names with a trailing
   // underscore that the other text forms give.
   EXPECT_EQ(InterfacePolicing::stringValue(InterfacePolicing::PolicerDir(0)), "input");
   EXPECT_EQ(InterfacePolicing::stringValue(InterfacePolicing::PolicerDir(2)), "cpu");
   EXPECT_EQ(fmt::format("{}", InterfacePolicing::ConfigEventType(1)), "eventUpdate_");
}

}  // namespace
