// Resolution of configured shape rates and guaranteed bandwidths against
// link speeds, parent shaping, scheduler groups and LAG membership.
#include <string>
#include <vector>

#include "Qos/Config/ConfigSmUtil.h"
#include "Qos/Config/RateResolution.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::Agent::ConfigSmUtil;
using E = Interface::EthSpeed;

// Checks how percent rates become absolute kbps in the interface status. Most tests call the rate
// resolution directly: a ceiling is found first, from the link speed, the parent's shaping and the
// scheduler group, and the percent is then taken of it. The LAG sub-interface tests build the
// whole machine instead and read the statuses it writes for the member ports. Tables of cases
// separate the choice of the ceiling from the arithmetic done on it.
Qos::GuaranteedBw percentBw(int percent) {
   return {Qos::GuaranteedBwVal(percent), Qos::GuaranteedBwUnit::guaranteedBwPercent_};
}

// The rate resolution alone on the inputs; the machine for what it writes.
class IntfStatusRatesTest : public Fixture {
protected:
   // The status rate the builder writes for an interface that is not
   // written as a LAG member.
   Pelko::U32 statusRate(std::string const& intf) {
      // The interface must already have a configuration entry, as its shape rate is read without a
      // check. The ceiling passed on leaves out the interface's own shaping: for a port it is the
      // link speed, and the port's own percent is applied to that once.
      auto const c = config->intfConfig(Plexa::IntfId(intf));
      return rates.configToStatusShapeRate(intf, c->shapeRate(), rates.parentKbpsMax(intf, c))
          .rate.value();
   }

   // Declared before rates, which is constructed from it.
   Qos::Agent::ConfigInputs const in = inputs();
   Qos::Agent::RateResolution const rates{in};
};

struct CeilingCase {
   char const* name;
   // Empty when no port has a speed; a percent on a port then has nothing to resolve against.
   std::vector<std::pair<char const*, E>> speeds;
   std::vector<std::pair<char const*, Qos::ShapeRate>> shapes;
   char const* group;  // scheduler group of Ethernet1 named by Ethernet1.10
   int groupPercent;   // 0: the group has no shape rate
   char const* intf;
   Pelko::U32 expected;
};

class IntfStatusCeilingTest : public IntfStatusRatesTest,
                              public testing::WithParamInterface<CeilingCase> {};

TEST_P(IntfStatusCeilingTest, ResolvesTheStatusShapeRate) {
   auto const& c = GetParam();
   for (auto const& [port, speed] : c.speeds) portSpeedIs(port, speed);
   for (auto const& [intf, rate] : c.shapes) shaped(intf, rate);
   // The parent always gets the group g1, whatever name the case gives. The case's name goes to
   // the sub-interface alone, so "g2" refers to a group that the parent lacks.
   if (c.group) {
      auto const parent = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
      auto const group = parent->schedulerGroupConfigIs("g1");
      if (c.groupPercent) group->shapeRateIs(percentRate(c.groupPercent));
      config->intfConfigIs(Plexa::IntfId("Ethernet1.10"))->schedulerGroupNameIs(c.group);
   }
   EXPECT_EQ(statusRate(c.intf), c.expected);
}

// The ceilings multiply down the chain. With 100 Gbit/s, a port at 25 % has 25,000,000 kbps, a
// group at 40 % of it 10,000,000, and a sub-interface at 50 % of that 5,000,000. A missing or
// unshaped group drops out of the chain, which gives 12,500,000. An absolute parent rate is not
// held to the link: 50 % of 20,000,000 is 10,000,000 on a 10 Gbit/s port. Without a known speed a
// port's percent becomes the invalid rate, while an absolute rate needs no speed and a LAG keeps
// its percent.
INSTANTIATE_TEST_SUITE_P(
    Rates, IntfStatusCeilingTest,
    testing::Values(
        CeilingCase{"PortPercent",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1", percentRate(25)}},
                    nullptr,
                    0,
                    "Ethernet1",
                    25'000'000},
        CeilingCase{"SubIntfOfShapedPort",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1", percentRate(25)}, {"Ethernet1.10", percentRate(50)}},
                    nullptr,
                    0,
                    "Ethernet1.10",
                    12'500'000},
        CeilingCase{"SubIntfGroup",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1", percentRate(25)}, {"Ethernet1.10", percentRate(50)}},
                    "g1",
                    40,
                    "Ethernet1.10",
                    5'000'000},
        CeilingCase{"GroupMissingOnParent",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1", percentRate(25)}, {"Ethernet1.10", percentRate(50)}},
                    "g2",
                    40,
                    "Ethernet1.10",
                    12'500'000},
        CeilingCase{"GroupUnshaped",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1", percentRate(25)}, {"Ethernet1.10", percentRate(50)}},
                    "g1",
                    0,
                    "Ethernet1.10",
                    12'500'000},
        CeilingCase{"ParentUnconfigured",
                    {{"Ethernet1", E::speed100Gbps}},
                    {{"Ethernet1.10", percentRate(50)}},
                    nullptr,
                    0,
                    "Ethernet1.10",
                    50'000'000},
        CeilingCase{"AbsoluteParentAboveLink",
                    {{"Ethernet1", E::speed10Gbps}},
                    {{"Ethernet1", kbpsRate(20'000'000)}, {"Ethernet1.10", percentRate(50)}},
                    nullptr,
                    0,
                    "Ethernet1.10",
                    10'000'000},
        CeilingCase{"NoPortSpeed",
                    {},
                    {{"Ethernet1", percentRate(25)}},
                    nullptr,
                    0,
                    "Ethernet1",
                    Qos::ShapeRateVal::invalid},
        CeilingCase{"SpeedUnknown",
                    {{"Ethernet1", E::speedUnknown}},
                    {{"Ethernet1", percentRate(25)}},
                    nullptr,
                    0,
                    "Ethernet1",
                    Qos::ShapeRateVal::invalid},
        CeilingCase{
            "Absolute", {}, {{"Ethernet1", kbpsRate(12'345)}}, nullptr, 0, "Ethernet1", 12'345},
        CeilingCase{"LagKeepsPercent",
                    {},
                    {{"Port-Channel1", percentRate(25)}},
                    nullptr,
                    0,
                    "Port-Channel1",
                    25}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(IntfStatusRatesTest, PassesThroughWhatNeedsNoResolution) {
   portSpeedIs("Ethernet1", E::speed100Gbps);
   Qos::ShapeRate pps = kbpsRate(5000);
   pps.unit = Qos::ShapeRateUnit::shapeRatePps_;
   pps.percent = Qos::Percent(30);
   pps.secondValue = 77;
   // The unit decides: a packet rate goes through untouched even though it also carries a percent.
   EXPECT_EQ(rates.configToStatusShapeRate("Ethernet1", pps, 100'000'000), pps);
   // A percent on a LAG stays a percent despite the ceiling offered.
   Qos::ShapeRate lag = percentRate(25, true);
   EXPECT_EQ(rates.configToStatusShapeRate("Port-Channel1", lag, 100'000'000), lag);

   // The fields after the rate reach the status unchanged.
   Qos::ShapeRate pct = percentRate(10);
   pct.secondValue = 9;
   pct.secondUnit = 2;
   // 10 % of 100,000,000 is 10,000,000. The percent is cleared once resolved, so the status does
   // not carry the rate in two forms.
   auto const out = rates.configToStatusShapeRate("Ethernet1", pct, 100'000'000);
   EXPECT_EQ(out.rate.value(), 10'000'000u);
   EXPECT_FALSE(out.percent.isValid());
   EXPECT_EQ(out.secondValue, 9u);
   EXPECT_EQ(out.secondUnit, 2);
}

struct DivisionCase {
   // Handed to the resolution as the ceiling, in place of one derived from speeds and parents.
   Pelko::U32 kbpsMax;
   int percent;
   Pelko::U32 shape;  // expected status shape rate
   Pelko::U32 bw;     // expected status guaranteed bandwidth
};

class IntfStatusDivisionTest : public IntfStatusRatesTest,
                               public testing::WithParamInterface<DivisionCase> {};

// Divides first, and holds a share outside the value types to the nearest
// rate they take instead of stopping on a range error.
TEST_P(IntfStatusDivisionTest, DividesFirstAndHoldsToTheTypes) {
   auto const& c = GetParam();
   // The speed does not bound the results. The ceiling comes from the case, and some expected
   // rates lie far above this port's 100,000,000.
   portSpeedIs("Ethernet1", E::speed100Gbps);
   auto const sr = rates.configToStatusShapeRate("Ethernet1", percentRate(c.percent), c.kbpsMax);
   EXPECT_EQ(sr.rate.value(), c.shape);
   EXPECT_FALSE(sr.percent.isValid());
   auto const bw = rates.configToStatusGuaranteedBw("Ethernet1", percentBw(c.percent), c.kbpsMax);
   EXPECT_EQ(bw.bw.value(), c.bw);
   EXPECT_EQ(bw.unit, Qos::GuaranteedBwUnit::guaranteedBwKbps_);
}

// 12,345 / 100 is 123, times 50 is 6,150; multiplying first would give 6,172. A ceiling of 99
// divides to 0 and is raised to 1, as is a ceiling of 0. 50 % of 4,000,000,000 is 2,000,000,000,
// which is held to 838,000,000 for a shape rate and to 800,000,000 for a guaranteed bandwidth: the
// two types have different upper limits.
INSTANTIATE_TEST_SUITE_P(Shares, IntfStatusDivisionTest,
                         testing::Values(DivisionCase{12'345, 50, 6'150, 6'150},
                                         DivisionCase{100'000'000, 100, 100'000'000, 100'000'000},
                                         DivisionCase{150, 1, 1, 1}, DivisionCase{99, 1, 1, 1},
                                         DivisionCase{0, 100, 1, 1},
                                         DivisionCase{4'000'000'000u, 50, 838'000'000, 800'000'000},
                                         DivisionCase{838'000'001, 100, 838'000'000, 800'000'000}));

TEST_F(IntfStatusRatesTest, GuaranteedBandwidthOfAPortSharesItsShapedRate) {
   portSpeedIs("Ethernet1", E::speed100Gbps);
   auto const c = shaped("Ethernet1", percentRate(25));
   c->guaranteedBwIs(percentBw(10));
   // The ceiling here includes the port's own shaping, unlike the one used for its shape rate: 25
   // % of the link is 25,000,000, and 10 % of that is 2,500,000.
   auto const bw = rates.configToStatusGuaranteedBw("Ethernet1", c->guaranteedBw(),
                                                    rates.intfKbpsMax("Ethernet1", c));
   EXPECT_EQ(bw, (Qos::GuaranteedBw{Qos::GuaranteedBwVal(2'500'000),
                                    Qos::GuaranteedBwUnit::guaranteedBwKbps_}));
   // A LAG never has a port status: no guarantee, the percent unit kept.
   EXPECT_EQ(
       rates.configToStatusGuaranteedBw("Port-Channel1", percentBw(10), 100'000'000),
       (Qos::GuaranteedBw{Qos::GuaranteedBwVal(), Qos::GuaranteedBwUnit::guaranteedBwPercent_}));
   Qos::GuaranteedBw const kbps{Qos::GuaranteedBwVal(1234),
                                Qos::GuaranteedBwUnit::guaranteedBwKbps_};
   // An absolute guarantee needs no port to resolve against, so a LAG keeps it as configured.
   EXPECT_EQ(rates.configToStatusGuaranteedBw("Port-Channel1", kbps, 100'000'000), kbps);
}

TEST_F(IntfStatusRatesTest, TxQueueCeilingFollowsTheAdaptiveRule) {
   portSpeedIs("Ethernet1", E::speed100Gbps);
   auto const c = shaped("Ethernet1", percentRate(25));
   // While the adaptive setting is off, the ceiling is the link speed and the port's 25 % is left
   // out.
   EXPECT_EQ(rates.qosIntfStatusKbpsMax("Ethernet1", c), 100'000'000u);

   status->txQueueShapeRateAdaptiveIs(true);
   // No status published yet: the interface's own ceiling, not a stop.
   EXPECT_EQ(rates.qosIntfStatusKbpsMax("Ethernet1", c), 25'000'000u);
   // A published status that has no shape rate yet changes nothing: the ceiling still comes from
   // the configuration.
   auto const published = status->intfStatusIs(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(rates.qosIntfStatusKbpsMax("Ethernet1", c), 25'000'000u);
   // Once published, the status rate wins over the 25,000,000 that the configuration would give.
   published->shapeRateIs(kbpsRate(7'000'000));
   EXPECT_EQ(rates.qosIntfStatusKbpsMax("Ethernet1", c), 7'000'000u);

   // The toggle overrides the status attribute, which is still true here, and the ceiling returns
   // to the link speed.
   Toggle::overrideIs("TxQueueShapeRateAdaptive", false);
   EXPECT_EQ(rates.qosIntfStatusKbpsMax("Ethernet1", c), 100'000'000u);
}

TEST(IntfStatusBitrateTest, ConvertsKbpsAndLeavesTheRestUnshaped) {
   Qos::ShapeRate pps = kbpsRate(25'000);
   pps.unit = Qos::ShapeRateUnit::shapeRatePps_;
   Qos::ShapeRate unsetPps = Qos::ShapeRate::unset();
   unsetPps.unit = Qos::ShapeRateUnit::shapeRatePps_;
   EXPECT_EQ(ConfigSmUtil::convertToBitrate(kbpsRate(25'000)), 25'000'000u);
   // The largest shape rate is 838,000,000,000 bits a second, beyond 32 bits, so the
   // multiplication by 1,000 has to be done in a wider type.
   EXPECT_EQ(ConfigSmUtil::convertToBitrate(kbpsRate(838'000'000)), 838'000'000'000u);
   // What is not a set kbps rate converts to 800 Gbit/s. That includes a packet rate with a value:
   // its 25,000 is not read as kbps.
   EXPECT_EQ(ConfigSmUtil::convertToBitrate(Qos::ShapeRate::unset()), 800'000'000'000u);
   EXPECT_EQ(ConfigSmUtil::convertToBitrate(pps), 800'000'000'000u);
   EXPECT_EQ(ConfigSmUtil::convertToBitrate(unsetPps), 800'000'000'000u);
   Qos::ShapeRate bad = kbpsRate(1);
   bad.unit = Qos::ShapeRateUnit(7);
   // The throwing handler turns the assertion on the unit into an exception that the test can
   // catch. The handler is global, so the previous one is put back; a failed expectation does not
   // leave the test and skip that.
   Pelko::AssertHandler const previous =
       Pelko::fatalAssertHandlerIs(&Pelko::throwingFatalAssertHandler);
   EXPECT_ANY_THROW(ConfigSmUtil::convertToBitrate(bad));
   Pelko::fatalAssertHandlerIs(previous);
}

// A LAG has no link of its own: the statuses written from a LAG
// sub-interface onto the members' sub-interfaces resolve the LAG's shaping
// against each member port, as the members themselves do.
struct LagSubIntfCase {
   char const* name;
   Qos::ShapeRate lagRate;
   Qos::ShapeRate subRate;  // of Port-Channel1.5
   // When set, the test registers a slice that reports load balancing before it builds the
   // machine.
   bool slicesShare;        // a slice divides shared LAG sub-interface rates
   Pelko::U32 expected;     // of Ethernet1.5
};

class IntfStatusLagSubIntfTest : public IntfStatusRatesTest,
                                 public testing::WithParamInterface<LagSubIntfCase> {};

TEST_P(IntfStatusLagSubIntfTest, ResolvesTheLagsShapingAgainstTheMemberPort) {
   auto const& c = GetParam();
   auto const lag = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
   for (char const* port : {"Ethernet1", "Ethernet2"}) {
      portSpeedIs(port, E::speed100Gbps);
      // Each port is entered as a member on two sides, through lagMemberIs and in the LAG's own
      // status entry.
      lagMemberIs(port, "Port-Channel1");
      lag->memberIs(Plexa::IntfId(port));
   }
   shaped("Port-Channel1", c.lagRate);
   shaped("Port-Channel1.5", c.subRate);
   if (c.slicesShare) {
      auto const slice = Qos::SliceHwStatus::SliceHwStatusIs("0");
      slice->shapedLagSubIntfLoadbalanceIs(true);
      sliceDir->entryIs("0", slice);
   }
   // Speeds, membership, shaping and the slice are all in place by now, so the statuses checked
   // below come from start-up.
   build();
   // The test shapes no member sub-interface itself. These statuses are derived from
   // Port-Channel1.5, and both members have to get the same resolved rate.
   for (char const* member : {"Ethernet1.5", "Ethernet2.5"}) {
      auto const st = status->intfStatus(Plexa::IntfId(member));
      ASSERT_TRUE(st) << member;
      EXPECT_EQ(st->shapeRate().rate.value(), c.expected) << member;
      EXPECT_FALSE(st->shapeRate().percent.isValid()) << member;
   }
}

// Each member port runs at 100,000,000 kbps. A LAG at 25 % gives 25,000,000 and its sub-interface
// at 50 % 12,500,000. An unshaped LAG leaves the whole port, hence 50,000,000, and an absolute
// 40,000,000 gives 20,000,000. An absolute sub-interface rate ignores the LAG's percent. With a
// shared rate and a slice that balances, 12,500,000 is split over the two members, 6,250,000 each.
INSTANTIATE_TEST_SUITE_P(
    Lags, IntfStatusLagSubIntfTest,
    testing::Values(
        LagSubIntfCase{"PercentOfAPercentLag", percentRate(25), percentRate(50), false, 12'500'000},
        LagSubIntfCase{"PercentOfAnUnshapedLag", Qos::ShapeRate::unset(), percentRate(50), false,
                       50'000'000},
        LagSubIntfCase{"PercentOfAnAbsoluteLag", kbpsRate(40'000'000), percentRate(50), false,
                       20'000'000},
        LagSubIntfCase{"AbsoluteUnderAPercentLag", percentRate(25), kbpsRate(1'000), false, 1'000},
        LagSubIntfCase{"SharedPercentOverTwoMembers", percentRate(25), percentRate(50, true), true,
                       6'250'000}),
    [](auto const& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ConfigSmTest
