// A change of one slot of a global map writes exactly that slot of the
// status, whatever it holds.
#include "model/Qos/PolicingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using ConfigSmGlobalMapTest = Fixture;

// One row of the table: an edit of the configuration, a check that the status took the value over,
// and the single publication expected for it. Keeping the value check apart from the publication
// lets a row fail for a wrong value as well as for a write too many.
struct SlotCase {
   char const* name;
   std::function<void(Qos::Config&)> change;
   std::function<bool(Qos::Status const&)> copied;
   // The attribute as the status publishes it, not the one changed in the configuration.
   Pelko::FieldId statusAttr;
   // The raw index of the slot, compared with the key recorded in the publication.
   int slot;
};

class ConfigSmGlobalMapSlotTest : public Fixture, public testing::WithParamInterface<SlotCase> {};

TEST_P(ConfigSmGlobalMapSlotTest, WritesThatSlotAndNothingElse) {
   build();
   // This status exists only to be watched: without it the test could not show that a map change
   // leaves interface statuses alone.
   status->intfStatusIs("Ethernet1");
   // Both recorders start after build(), so what the machine writes when it starts is not counted.
   Publications written(*status);
   Publications intf(*status->intfStatus("Ethernet1"));
   GetParam().change(*config);
   // Lets the machine finish its reactions, so that late writes would be counted too.
   run();
   EXPECT_TRUE(GetParam().copied(*status));
   // An assertion that ends the test, because the next line reads the first element. A handler
   // that copied the whole map would show up here as more than one change.
   ASSERT_EQ(written.changes().size(), 1u);
   EXPECT_EQ(written.changes()[0], (Publications::Change{GetParam().statusAttr, GetParam().slot}));
   EXPECT_TRUE(intf.changes().empty()) << "no interface status is recomputed";
}

using A = Qos::Status::Attr;
// Each map has at least one row. Several rows go one past the last real index or value, since such
// slots must be copied like the others. For example, cosToTcUnsetValue writes slot 8, although a
// CoS has three bits and ends at 7.
INSTANTIATE_TEST_SUITE_P(
    Maps, ConfigSmGlobalMapSlotTest,
    testing::Values(
        SlotCase{"dscpToTc46",
                 [](Qos::Config& c) { c.dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(5)); },
                 [](Qos::Status const& s) {
                    return s.dscpToTcMap(Qos::Dscp(46)) == Qos::TrafficClass(5);
                 },
                 A::dscpToTcMap, 46},
        SlotCase{"dscpToTcUnsetIndex",
                 [](Qos::Config& c) { c.dscpToTcMapIs(Qos::Dscp(64), Qos::TrafficClass(2)); },
                 [](Qos::Status const& s) {
                    // A DSCP has six bits, 0 to 63, so 64 is the slot just past the last code
                    // point. A copy limited to real code points would miss it.
                    return s.dscpToTcMap(Qos::Dscp(64)) == Qos::TrafficClass(2);
                 },
                 A::dscpToTcMap, 64},
        SlotCase{
            "cosToTcUnsetValue",
            [](Qos::Config& c) { c.cosToTcMapIs(Qos::Cos(8), Qos::TrafficClass(16)); },
            [](Qos::Status const& s) { return s.cosToTcMap(Qos::Cos(8)) == Qos::TrafficClass(16); },
            A::cosToTcMap, 8},
        SlotCase{"globalCosToDp",
                 [](Qos::Config& c) { c.globalCosToDpMapIs(Qos::Cos(3), Qos::DropPrecedence(2)); },
                 [](Qos::Status const& s) {
                    // Slot and value differ, here 3 and 2, so a handler that mixed up index and
                    // value would fail.
                    return s.globalCosToDpMap(Qos::Cos(3)) == Qos::DropPrecedence(2);
                 },
                 A::globalCosToDpMap, 3},
        SlotCase{"dscpToDp",
                 [](Qos::Config& c) { c.dscpToDpMapIs(Qos::Dscp(10), Qos::DropPrecedence(1)); },
                 [](Qos::Status const& s) {
                    return s.dscpToDpMap(Qos::Dscp(10)) == Qos::DropPrecedence(1);
                 },
                 A::dscpToDpMap, 10},
        SlotCase{
            "expToTc", [](Qos::Config& c) { c.expToTcMapIs(Qos::Exp(5), Qos::TrafficClass(4)); },
            [](Qos::Status const& s) { return s.expToTcMap(Qos::Exp(5)) == Qos::TrafficClass(4); },
            A::expToTcMap, 5},
        SlotCase{
            "tcToCosUnsetIndex",
            [](Qos::Config& c) { c.tcToCosMapIs(Qos::TrafficClass(16), Qos::Cos(7)); },
            [](Qos::Status const& s) { return s.tcToCosMap(Qos::TrafficClass(16)) == Qos::Cos(7); },
            A::tcToCosMap, 16},
        SlotCase{"tcToDscp",
                 [](Qos::Config& c) { c.tcToDscpMapIs(Qos::TrafficClass(2), Qos::Dscp(40)); },
                 [](Qos::Status const& s) {
                    return s.tcToDscpMap(Qos::TrafficClass(2)) == Qos::Dscp(40);
                 },
                 A::tcToDscpMap, 2},
        SlotCase{
            "tcToExp", [](Qos::Config& c) { c.tcToExpMapIs(Qos::TrafficClass(6), Qos::Exp(3)); },
            [](Qos::Status const& s) { return s.tcToExpMap(Qos::TrafficClass(6)) == Qos::Exp(3); },
            A::tcToExpMap, 6},
        SlotCase{
            "tcToTxQueue",
            [](Qos::Config& c) { c.tcToTxQueueMapIs(Qos::TrafficClass(7), Qos::TxQueueId(1)); },
            [](Qos::Status const& s) {
               return s.tcToTxQueueMap(Qos::TrafficClass(7)) == Qos::TxQueueId(1);
            },
            A::tcToTxQueueMap, 7},
        SlotCase{
            "tcToMcTxQueue",
            [](Qos::Config& c) { c.tcToMcTxQueueMapIs(Qos::TrafficClass(0), Qos::TxQueueId(9)); },
            [](Qos::Status const& s) {
               // Slot 0 covers the lower end: the lowest index is published like the others.
               return s.tcToMcTxQueueMap(Qos::TrafficClass(0)) == Qos::TxQueueId(9);
            },
            A::tcToMcTxQueueMap, 0},
        SlotCase{"deiToDpUnsetIndex",
                 [](Qos::Config& c) { c.deiToDpMapIs(Qos::Dei(2), Qos::DropPrecedence(3)); },
                 [](Qos::Status const& s) {
                    // The DEI is a single bit, so 0 and 1 are its real values and 2 is the slot
                    // past them.
                    return s.deiToDpMap(Qos::Dei(2)) == Qos::DropPrecedence(3);
                 },
                 A::deiToDpMap, 2},
        SlotCase{"sameValueWrittenAgain",
                 [](Qos::Config& c) { c.dscpToTcMapIs(Qos::Dscp(1), Qos::TrafficClass(0)); },
                 [](Qos::Status const& s) {
                    // This check holds without any write if the slot already contains traffic
                    // class 0, so what counts in this row is the one publication: the slot is
                    // written whether or not its value changes.
                    return s.dscpToTcMap(Qos::Dscp(1)) == Qos::TrafficClass(0);
                 },
                 A::dscpToTcMap, 1}),
    [](auto const& info) { return std::string(info.param.name); });

// The counterpart to the table: edits of the same configuration entity that must not reach the
// status at all.
TEST_F(ConfigSmGlobalMapTest, UnfollowedConfigurationAttributesDoNothing) {
   build();
   Publications written(*status);
   config->loadIntervalIs(Qos::LoadInterval(60));
   // Makes a child entity instead of setting a value, so a handler reacting to new entities would
   // be caught as well.
   config->policingConfigIs();
   config->subIntfTxQueueAllocationAlwaysIs(true);
   run();
   // Checked over all three edits together; a single publication from one of them fails the test.
   EXPECT_TRUE(written.changes().empty());
}

}  // namespace
}  // namespace ConfigSmTest
