// The request task's backlog: first in, first out, its arrays added only
// when the last is full (sized from the records queued then, 8 to 8192
// slots) and released once emptied; and the text forms of its records.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/RequestBacklog.h"

namespace {

using Qos::Agent::RequestBacklog;
using Sizes = std::vector<std::size_t>;

// Each call makes a separate record, and the profile name is fixed at "p", so records differ only
// by object and `uniqueId`.
RequestBacklog::Record profileRequest(double uniqueId) {
   return Pelko::make<InterfacePolicing::CodefRequestProfile>(
       InterfacePolicing::ConfigType::configProfile_,
       InterfacePolicing::ConfigEventType::eventUpdate_, uniqueId,
       InterfacePolicing::PolicerName("p"));
}

TEST(RequestBacklogTest, ArraysGrowWithTheQueueAndGoWhenEmptied) {
   RequestBacklog b;
   EXPECT_FALSE(b.hasStorage());
   EXPECT_EQ(b.front(), nullptr);
   EXPECT_EQ(b.deq(), nullptr);
   std::vector<RequestBacklog::Record> records;
   // The steps build on one queue that is not drained between them, so `queued` must ascend. The
   // 9th record finds 8 slots full and adds 16; the 25th finds 8 + 16 = 24 full and adds 32.
   struct Step {
      std::size_t queued;
      Sizes arrays;
   } const steps[] = {{1, {8}}, {8, {8}}, {9, {8, 16}}, {24, {8, 16}}, {25, {8, 16, 32}}};
   for (auto const& s : steps) {
      while (records.size() < s.queued) {
         records.push_back(profileRequest(static_cast<double>(records.size())));
         b.enq(records.back());
      }
      EXPECT_EQ(b.chunkSizes(), s.arrays) << s.queued << " queued";
   }
   EXPECT_EQ(b.back(), records.back());
   // Taking 8 of the 25 records empties the first array exactly, leaving 17 in the other two, with
   // `records[8]` now the oldest.
   for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b.deq(), records[i]);
   EXPECT_EQ(b.chunkSizes(), (Sizes{16, 32})) << "the first array went with its last record";
   EXPECT_TRUE(b.holds(records[8].ptr()));
   EXPECT_FALSE(b.holds(records[0].ptr()));
   while (!b.empty()) b.deq();
   EXPECT_FALSE(b.hasStorage());
}

TEST(RequestBacklogTest, NoArrayExceedsItsBound) {
   RequestBacklog b;
   // One record is queued over and over: the backlog keeps duplicates, so the size counts every
   // `enq`, and `delAll` must drop all the copies before `holds` turns false.
   auto const record = profileRequest(1);
   for (int i = 0; i < 20'000; ++i) b.enq(record);
   for (std::size_t slots : b.chunkSizes()) EXPECT_LE(slots, RequestBacklog::maxChunk);
   // Without this check the loop above would also pass if the arrays stopped growing well below
   // the bound.
   EXPECT_EQ(b.chunkSizes().back(), RequestBacklog::maxChunk);
   EXPECT_EQ(b.size(), 20'000u);
   b.delAll();
   EXPECT_FALSE(b.holds(record.ptr()));
   EXPECT_FALSE(b.hasStorage());
}

TEST(RequestTextTest, FieldsAndIdentityStampsAsTheTracesWriteThem) {
   struct Row {
      double uniqueId;
      // Six significant digits are kept: 999999 still fits, while 1234567 is rounded and turns to
      // exponent form.
      char const* text;
   } const rows[] = {{11, "11"},         {12.5, "12.5"},           {1.5e9, "1.5e+09"},
                     {999999, "999999"}, {1234567, "1.23457e+06"}, {0, "0"}};
   for (auto const& r : rows) EXPECT_EQ(Qos::Agent::uniqueIdStr(r.uniqueId), r.text);
   EXPECT_EQ(Qos::Agent::codefRequestBaseStr(*profileRequest(1.5e9)),
             " Type: configProfile_ Event: eventUpdate_ uniqueId: 1.5e+09");
   // An absent half keeps its label, so the text ends in a space.
   EXPECT_EQ(Qos::Agent::intfPairKeyStr({Plexa::IntfId("Ethernet1"), Plexa::IntfId()}),
             "Member intf: Ethernet1, Lag intf: ");
   EXPECT_EQ(
       Qos::Agent::intfPairKeyStr({Plexa::IntfId("Ethernet1"), Plexa::IntfId("Port-Channel1.7")}),
       "Member intf: Ethernet1, Lag intf: Port-Channel1.7");
}

}  // namespace
