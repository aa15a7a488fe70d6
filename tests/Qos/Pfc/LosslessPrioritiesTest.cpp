// The lossless priorities of the DCB configuration: counted from every port
// entry, whoever wrote it, and rebuilt at start-up.
#include <string>
#include <vector>

#include "tests/Qos/Pfc/PfcTestSupport.h"

namespace PfcTest {
namespace {

// Checks a reference count kept for each class. A port entry's priorities are a bit mask; every
// set bit adds one to the count of the class with that bit's number, and a class is listed as
// lossless while its count is above zero. The tests write masks through interface statuses,
// running the loop afterwards, or straight into the PFC configuration, where the effect is
// expected at once. They then compare the list and the counts.
class LosslessPrioritiesTest : public Fixture {
protected:
   Pelko::U32 count(unsigned cos) const { return sm->pfcStatus()->prioritiesCount(Qos::Cos(cos)); }
   using V = std::vector<Pelko::U8>;
};

TEST_F(LosslessPrioritiesTest, ClassStaysLosslessWhileAnyPortUsesIt) {
   auto const one = portStatusIs("Ethernet1", 0x08);
   build();
   // 0x0a has bits 1 and 3 set. With Ethernet1's 0x08, which is bit 3, class 3 is counted twice
   // and class 1 once.
   portStatusIs("Ethernet2", 0x0a);
   run();
   EXPECT_EQ(lossless(), (V{1, 3}));
   EXPECT_EQ(count(3), 2u);
   EXPECT_EQ(count(1), 1u);

   one->prioritiesIs(0x00);
   run();
   EXPECT_EQ(lossless(), (V{1, 3}));
   EXPECT_EQ(count(3), 1u);

   status->intfStatusDel(Plexa::IntfId("Ethernet2"));
   run();
   EXPECT_TRUE(lossless().empty());
   EXPECT_EQ(count(3), 0u);
   EXPECT_EQ(sm->pfcStatus()->portPrioritiesSize(), 1u) << "Ethernet1's entry, no priorities";
}

// Not only the entry added last: a change of any entry counts.
TEST_F(LosslessPrioritiesTest, EveryPortEntryIsFollowed) {
   build();
   std::vector<Pelko::Ptr<Pfc::PortConfig>> ports;
   for (std::string name : {"Ethernet1", "Ethernet2", "Ethernet3"})
      ports.push_back(portStatusIs(name, 0x01));
   run();
   EXPECT_EQ(count(0), 3u);
   // 0x40 is bit 6. After both writes class 0 falls from 3 to 1 and class 6 rises to 2, so both
   // are lossless until the third port lets go of class 0.
   ports[0]->prioritiesIs(0x40);
   ports[1]->prioritiesIs(0x40);
   run();
   EXPECT_EQ(lossless(), (V{0, 6}));
   EXPECT_EQ(count(0), 1u);
   EXPECT_EQ(count(6), 2u);
   ports[2]->prioritiesIs(0x00);
   run();
   EXPECT_EQ(lossless(), (V{6}));
}

TEST_F(LosslessPrioritiesTest, EntriesOfAnyWriterCount) {
   build();
   auto const e = pfcConfig->portConfigIs("Ethernet5");
   e->prioritiesIs(0x81);
   EXPECT_EQ(lossless(), (V{0, 7}));
   pfcConfig->portConfigDel("Ethernet5");
   EXPECT_TRUE(lossless().empty());
   // The local pointer keeps the removed entry alive, so it can still be written to.
   e->prioritiesIs(0x02);
   EXPECT_TRUE(lossless().empty()) << "a removed entry is no longer followed";
}

TEST_F(LosslessPrioritiesTest, StartUpRebuildsFromThePortEntries) {
   portStatusIs("Ethernet1", 0x08);
   portStatusIs("Ethernet2", 0x08);
   pfcConfig->losslessPrioritiesIs(3);
   pfcConfig->losslessPrioritiesIs(5);  // used by no port
   pfcConfig->losslessPrioritiesIs(8);  // the unset class, in no port's mask
   build();
   EXPECT_EQ(lossless(), (V{3}));
   EXPECT_EQ(count(3), 2u) << "the start-up entries are counted once, by the rebuild";
   EXPECT_EQ(count(5), 0u);
}

TEST_F(LosslessPrioritiesTest, ClearingAClassNoEntryCountedIsFatal) {
   build();
   try {
      // The old mask comes first and the new one second: bit 2 goes from set to clear while its
      // count is still 0, and lowering it would wrap below zero.
      sm->updatePfcPriorities(0x04, 0x00);
      FAIL() << "no port counted class 2";
   } catch (Pelko::FatalAssertion const& e) {
      EXPECT_EQ(e.failure.expression, "count > 0");
      EXPECT_EQ(e.failure.message, "Expected a positive ref count for cos: 2");
   }
}

TEST_F(LosslessPrioritiesTest, ReactorRunsWhileTheMirrorIsSwitchedOffOrAZombie) {
   build();
   sm->hasNotificationActiveIs(false);
   pfcConfig->portConfigIs("Ethernet1")->prioritiesIs(0x10);
   EXPECT_EQ(lossless(), (V{4}));
   sm->kivDoZombieReactors(true);
   // 0x20 adds class 5; class 4, from the 0x10 written while the machine was switched off, must
   // still be counted.
   pfcConfig->portConfigIs("Ethernet2")->prioritiesIs(0x20);
   EXPECT_EQ(lossless(), (V{4, 5}));
}

}  // namespace
}  // namespace PfcTest
