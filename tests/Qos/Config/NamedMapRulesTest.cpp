// The element rules of each family of named maps and profiles: which keys a
// whole-map copy visits, and what an unset or removed element becomes in
// the status.
#include "model/Qos/NamedMapEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Checks slot by slot what a copy writes into a status map and what it leaves alone. Most tests
// fill the status before build() and keep the map's pointer, so that start-up shows each slot as
// overwritten, erased or untouched; later edits followed by run() take the single-element path,
// which has its own rules. An absent source has different results by family: DSCP rewrite and EXP
// maps erase the element, the CoS families write a default or invalid pair in its place, and the
// tables write their unset value.
Qos::TcDpPair tcDp(int tc, int dp) {
   return {Qos::TrafficClass(tc), Qos::DropPrecedence(dp)};
}
Qos::CosDeiPair cosDei(int cos, int dei) {
   return {Qos::Cos(cos), Qos::Dei(dei)};
}
Qos::DscpRewriteMapName const rw("rw");

class NamedMapRulesTest : public Fixture {};

TEST_F(NamedMapRulesTest, DscpRewriteCopyVisitsTheHardwareTrafficClassesOnly) {
   // With 8 classes the copy visits traffic classes 0 to 7, each with drop precedences 0 to 2.
   // Keys outside that range are neither copied nor erased at start-up.
   hwStatus->numTrafficClassesIs(8);
   auto const left = status->dscpRewriteMapIs(rw);
   left->tcToDscpMapIs(tcDp(3, 1), Qos::Dscp(20));  // visited, not configured
   left->tcToDscpMapIs(tcDp(9, 0), Qos::Dscp(30));  // traffic class not visited
   left->tcToDscpMapIs(tcDp(0, 3), Qos::Dscp(5));   // drop precedence not visited
   auto const cfg = config->dscpRewriteMapIs(rw);
   cfg->tcToDscpMapIs(tcDp(0, 0), Qos::Dscp(10));
   cfg->tcToDscpMapIs(tcDp(7, 2), Qos::Dscp(46));
   // In a whole-map copy 64 passes as an ordinary value, unlike in the single change tested
   // further down.
   cfg->tcToDscpMapIs(tcDp(2, 1), Qos::Dscp(64));
   // Configured, but class 9 is not visited, so the status must keep its old 30 and not take 50.
   cfg->tcToDscpMapIs(tcDp(9, 0), Qos::Dscp(50));
   build();
   struct Case {
      Qos::TcDpPair key;
      // Null means that the status must hold no element under the key.
      Qos::Dscp const* expected;
   };
   // Named constants, because the table below stores their addresses.
   Qos::Dscp const d10(10), d46(46), d64(64), d30(30), d5(5);
   for (Case const& c :
        {Case{tcDp(0, 0), &d10}, Case{tcDp(7, 2), &d46}, Case{tcDp(2, 1), &d64},
         Case{tcDp(3, 1), nullptr}, Case{tcDp(9, 0), &d30}, Case{tcDp(0, 3), &d5}}) {
      Qos::Dscp const* got = left->tcToDscpMap(c.key);
      // Presence is compared first; a mismatch ends the test before the values are read.
      ASSERT_EQ(got == nullptr, c.expected == nullptr) << c.key;
      if (got) {
         EXPECT_EQ(*got, *c.expected) << c.key;
      }
   }

   // Singly, any key is copied, and DSCP 64 counts as absent.
   cfg->tcToDscpMapIs(tcDp(9, 0), Qos::Dscp(51));
   // The status held 10 here after start-up; 64 arriving as a single change erases it, while the
   // 64 copied into (2, 1) at start-up was stored.
   cfg->tcToDscpMapIs(tcDp(0, 0), Qos::Dscp(64));
   cfg->tcToDscpMapDel(tcDp(7, 2));
   run();
   ASSERT_TRUE(left->tcToDscpMap(tcDp(9, 0)));
   EXPECT_EQ(*left->tcToDscpMap(tcDp(9, 0)), Qos::Dscp(51));
   EXPECT_FALSE(left->tcToDscpMap(tcDp(0, 0)));
   EXPECT_FALSE(left->tcToDscpMap(tcDp(7, 2)));
}

TEST_F(NamedMapRulesTest, WithoutTrafficClassesANewMapStartsEmpty) {
   // With zero classes the whole-map copy has no key to visit, yet the status map itself must
   // still be created.
   hwStatus->numTrafficClassesIs(0);
   config->dscpRewriteMapIs(rw)->tcToDscpMapIs(tcDp(0, 0), Qos::Dscp(10));
   build();
   auto const st = status->dscpRewriteMap(rw);
   ASSERT_TRUE(st);
   EXPECT_EQ(st->tcToDscpMapSize(), 0u);
   // The single-element path does not depend on the class count, so the size goes from 0 to 1.
   config->dscpRewriteMap(rw)->tcToDscpMapIs(tcDp(0, 0), Qos::Dscp(11));
   run();
   EXPECT_EQ(st->tcToDscpMapSize(), 1u);
}

TEST_F(NamedMapRulesTest, TcDpToExpWritesEveryPresentValueAndRemovesAbsentOnes) {
   hwStatus->numTrafficClassesIs(8);
   Qos::TcDpToExpMapName const name("e");
   auto const cfg = config->tcDpToExpNamedMapIs(name);
   cfg->tcDpToExpMapIs(tcDp(1, 0), Qos::Exp(3));
   cfg->tcDpToExpMapIs(tcDp(2, 0), Qos::Exp(4));
   build();
   auto const st = status->tcDpToExpNamedMap(name);
   ASSERT_TRUE(st);
   // EXP has three bits, so 8 is out of range, yet it is copied as a value. Only a removed element
   // disappears, in contrast to DSCP 64 in the rewrite maps.
   cfg->tcDpToExpMapIs(tcDp(1, 0), Qos::Exp(8));
   cfg->tcDpToExpMapDel(tcDp(2, 0));
   run();
   ASSERT_TRUE(st->tcDpToExpMap(tcDp(1, 0)));
   EXPECT_EQ(*st->tcDpToExpMap(tcDp(1, 0)), Qos::Exp(8));
   EXPECT_FALSE(st->tcDpToExpMap(tcDp(2, 0)));
}

TEST_F(NamedMapRulesTest, CosToTcElementsAreNeverRemovedFromTheStatus) {
   Qos::CosToTcProfileName const name("p");
   auto const left = status->cosToTcProfileIs(name);
   // Present in the status only: the start-up copy must not reset it.
   left->cosToTcDpMapIs(cosDei(5, 1), tcDp(2, 2));
   auto const cfg = config->cosToTcProfileIs(name);
   cfg->cosToTcDpMapIs(cosDei(3, 0), tcDp(5, 1));
   build();
   ASSERT_TRUE(left->cosToTcDpMap(cosDei(3, 0)));
   EXPECT_EQ(*left->cosToTcDpMap(cosDei(3, 0)), tcDp(5, 1));
   ASSERT_TRUE(left->cosToTcDpMap(cosDei(5, 1))) << "a key the profile lacks keeps its value";
   EXPECT_EQ(*left->cosToTcDpMap(cosDei(5, 1)), tcDp(2, 2));

   // Removal after start-up is treated differently from a key that was missing at start-up: the
   // element stays, but its value is reset to the default pair.
   cfg->cosToTcDpMapDel(cosDei(3, 0));
   run();
   ASSERT_TRUE(left->cosToTcDpMap(cosDei(3, 0)));
   EXPECT_EQ(*left->cosToTcDpMap(cosDei(3, 0)), Qos::TcDpPair{});
}

TEST_F(NamedMapRulesTest, ExpToTcProfileCopiesAllNineEntriesInOrder) {
   Qos::ExpToTcProfileName const name("x");
   build();
   // Capturing begins after build(), so the recorded lines belong to the profile added next.
   Trace::CaptureSink capture("QosSm/8");
   auto const cfg = config->expToTcProfileIs(name);
   // Set before run(), so the machine meets the new profile with slot 5 already filled.
   cfg->expToTcDpMapIs(Qos::Exp(5), tcDp(4, 1));
   run();
   std::vector<std::string> writes;
   for (auto const& t : capture.texts("QosSm"))
      if (t.rfind("ConfigSm::handleExpToTcProfileMappingChange", 0) == 0) writes.push_back(t);
   // Nine is a lower bound, because the element change may be traced once more after the copy. The
   // first nine lines must be slots 0 to 8 in order.
   ASSERT_GE(writes.size(), 9u);
   for (int exp = 0; exp <= 8; ++exp)
      EXPECT_EQ(writes[exp],
                fmt::format("ConfigSm::handleExpToTcProfileMappingChange ( x , {} )", exp));
   auto const st = status->expToTcProfile(name);
   ASSERT_TRUE(st);
   for (int exp = 0; exp <= 8; ++exp)
      EXPECT_EQ(st->expToTcDpMap(Qos::Exp(exp)), exp == 5 ? tcDp(4, 1) : Qos::TcDpPair{}) << exp;

   // The default pair is copied like any other value, which is how a slot of this table is
   // cleared.
   cfg->expToTcDpMapIs(Qos::Exp(5), Qos::TcDpPair{});
   run();
   EXPECT_EQ(st->expToTcDpMap(Qos::Exp(5)), Qos::TcDpPair{});
}

TEST_F(NamedMapRulesTest, TcToCosAbsentElementsBecomeTheInvalidPair) {
   Qos::TcToCosMapName const name("t");
   auto const left = status->tcToCosNamedMapIs(name);
   // Left in the status under a key the configuration never sets, to show that start-up does not
   // clear it.
   left->tcToCosNamedMapIs(tcDp(6, 0), cosDei(1, 1));
   auto const cfg = config->tcToCosNamedMapIs(name);
   cfg->tcToCosNamedMapIs(tcDp(1, 0), cosDei(4, 0));
   cfg->tcToCosNamedMapIs(tcDp(2, 0), cosDei(5, 1));
   build();
   ASSERT_TRUE(left->tcToCosNamedMap(tcDp(6, 0)));
   EXPECT_EQ(*left->tcToCosNamedMap(tcDp(6, 0)), cosDei(1, 1)) << "unvisited key keeps its value";
   ASSERT_TRUE(left->tcToCosNamedMap(tcDp(1, 0)));
   EXPECT_EQ(*left->tcToCosNamedMap(tcDp(1, 0)), cosDei(4, 0));

   // Removed and explicitly invalid give the same status.
   cfg->tcToCosNamedMapDel(tcDp(1, 0));
   // CoS 8 and DEI 2 lie just past what three bits and one bit can hold, so the pair cannot be a
   // real marking.
   cfg->tcToCosNamedMapIs(tcDp(2, 0), cosDei(8, 2));
   run();
   for (auto const key : {tcDp(1, 0), tcDp(2, 0)}) {
      ASSERT_TRUE(left->tcToCosNamedMap(key)) << key;
      EXPECT_EQ(*left->tcToCosNamedMap(key), cosDei(8, 2)) << key;
   }

   // Added again, the map starts from an empty status map.
   config->tcToCosNamedMapDel(name);
   // Processed before the map is added again, so the machine sees a removal and then an addition.
   // The old map is still held as left, which is why the new one is looked up by name.
   run();
   config->tcToCosNamedMapIs(name);
   run();
   ASSERT_TRUE(status->tcToCosNamedMap(name));
   EXPECT_EQ(status->tcToCosNamedMap(name)->tcToCosNamedMapSize(), 0u);
}

TEST_F(NamedMapRulesTest, DscpTablesAreRewrittenInAllSlotsAtStartUp) {
   Qos::DscpToDscpMapName const dd("dd");
   Qos::DscpToTcMapName const dt("dt");
   auto const leftDd = status->dscpToDscpNamedMapIs(dd);
   leftDd->inDscpToOutDscpMapIs(Qos::Dscp(3), Qos::Dscp(7));
   // Slot 64 follows the 64 real DSCP values, 0 to 63. It is filled with a stale value to catch a
   // copy that stops at 63.
   leftDd->inDscpToOutDscpMapIs(Qos::Dscp(64), Qos::Dscp(9));
   auto const leftDt = status->dscpToTcNamedMapIs(dt);
   leftDt->dscpToTcDpNamedMapIs(Qos::Dscp(64), tcDp(3, 3));
   config->dscpToDscpNamedMapIs(dd)->inDscpToOutDscpMapIs(Qos::Dscp(3), Qos::Dscp(20));
   config->dscpToTcNamedMapIs(dt)->dscpToTcDpNamedMapIs(Qos::Dscp(10), tcDp(1, 1));
   build();
   EXPECT_EQ(leftDd->inDscpToOutDscpMap(Qos::Dscp(3)), Qos::Dscp(20));
   EXPECT_EQ(leftDd->inDscpToOutDscpMap(Qos::Dscp(64)), Qos::Dscp(64)) << "slot 64 included";
   EXPECT_EQ(leftDt->dscpToTcDpNamedMap(Qos::Dscp(10)), tcDp(1, 1));
   EXPECT_EQ(leftDt->dscpToTcDpNamedMap(Qos::Dscp(64)), Qos::TcDpPair{});

   // Set back to unset, a slot writes the unset value.
   Publications written(*leftDd);
   // For this table 64 is the unset value, so it is stored in slot 3 in place of 20. A single
   // publication shows that the other slots are not rewritten.
   config->dscpToDscpNamedMap(dd)->inDscpToOutDscpMapIs(Qos::Dscp(3), Qos::Dscp(64));
   run();
   EXPECT_EQ(written.changes().size(), 1u);
   EXPECT_EQ(leftDd->inDscpToOutDscpMap(Qos::Dscp(3)), Qos::Dscp(64));
}

}  // namespace
}  // namespace ConfigSmTest
