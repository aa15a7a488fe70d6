// Collection building blocks: order, replacement and walks that remove the
// current entry.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Kiv/Collections.h"

namespace {

template <class Coll>
std::vector<int> walkRemovingEvens(Coll& c) {
   std::vector<int> seen;
   c.forEach([&](int k, auto const&) {
      seen.push_back(k);
      if (k % 2 == 0) c.erase(k);
   });
   return seen;
}

TEST(OrderedColl, IteratesByKeyAndToleratesRemovalOfTheCurrentEntry) {
   Kiv::OrderedColl<int, std::string> c;
   for (int k : {5, 2, 8, 1, 4}) c.set(k, "v" + std::to_string(k));
   EXPECT_EQ(walkRemovingEvens(c), (std::vector<int>{1, 2, 4, 5, 8}));
   EXPECT_EQ(c.size(), 2u);
   EXPECT_EQ(*c.firstKey(), 1);
   EXPECT_EQ(*c.nextKey(1), 5);
   EXPECT_EQ(c.nextKey(5), nullptr);
}

TEST(HashedColl, IteratesInInsertionOrderAndKeepsPlaceOnReplace) {
   Kiv::HashedColl<int, std::string> c;
   for (int k : {5, 2, 8, 1, 4}) c.set(k, "a");
   EXPECT_FALSE(c.set(2, "b"));
   EXPECT_EQ(*c.find(2), "b");
   EXPECT_EQ(walkRemovingEvens(c), (std::vector<int>{5, 2, 8, 1, 4}));
   std::vector<int> rest;
   for (int const* k = c.firstKey(); k; k = c.nextKey(*k)) rest.push_back(*k);
   EXPECT_EQ(rest, (std::vector<int>{5, 1}));
   c.set(2, "again");  // re-added: goes to the end
   EXPECT_EQ(*c.nextKey(1), 2);
}

TEST(HashedColl, WalkSeesEntriesAddedAfterTheCurrentOne) {
   Kiv::HashedColl<int, int> c;
   c.set(1, 0);
   std::vector<int> seen;
   c.forEach([&](int k, int) {
      seen.push_back(k);
      if (k < 3) c.set(k + 1, 0);
   });
   EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

// A key that knows whether it is still alive, so that a walk handing its
// callback the stored key of an entry the callback removes fails without a
// sanitizer too.
struct LiveKey {
   int id;
   explicit LiveKey(int i) : id(i) { live().insert(this); }
   LiveKey(LiveKey const& other) : id(other.id) { live().insert(this); }
   LiveKey& operator=(LiveKey const& other) = default;
   ~LiveKey() { live().erase(this); }
   // Compares addresses only: never reads a dead key.
   bool alive() const { return live().contains(this); }
   friend bool operator==(LiveKey const& a, LiveKey const& b) { return a.id == b.id; }
   friend bool operator<(LiveKey const& a, LiveKey const& b) { return a.id < b.id; }

   static std::set<LiveKey const*>& live() {
      static std::set<LiveKey const*> keys;
      return keys;
   }
};
struct LiveKeyHash {
   std::size_t operator()(LiveKey const& k) const { return std::hash<int>()(k.id); }
};

template <class Coll>
class WalkRemovingItsEntry : public testing::Test {};
using KeyedColls =
    testing::Types<Kiv::OrderedColl<LiveKey, int>, Kiv::HashedColl<LiveKey, int, LiveKeyHash>>;
TYPED_TEST_SUITE(WalkRemovingItsEntry, KeyedColls);

TYPED_TEST(WalkRemovingItsEntry, GoesOnFromItsOwnCopyOfTheKey) {
   TypeParam c;
   for (int k : {1, 2, 3, 4}) c.set(LiveKey(k), k * 10);
   std::vector<int> seen;
   c.forEach([&](LiveKey const& key, int const& value) {
      seen.push_back(value);
      c.erase(key);
      bool const alive = key.alive();
      EXPECT_TRUE(alive) << "the key handed over went with its entry";
      seen.push_back(alive ? key.id : -1);
   });
   EXPECT_EQ(seen, (std::vector<int>{10, 1, 20, 2, 30, 3, 40, 4}));
   EXPECT_TRUE(c.empty());
}

TEST(HashedColl, EraseReturnsTheRemovedValue) {
   Kiv::HashedColl<std::string, int> c;
   c.set("a", 7);
   EXPECT_EQ(c.erase("a"), 7);
   EXPECT_EQ(c.erase("a"), std::nullopt);
   EXPECT_TRUE(c.empty());
}

TEST(Table, HoldsEverySlotAndRefusesAnIndexBeyond) {
   Kiv::Table<int, 65> t(3);
   EXPECT_EQ(t.at(64), 3);
   t.at(64) = 9;
   EXPECT_EQ(t.at(64), 9);
   try {
      (void)t.at(65);
      FAIL();
   } catch (Pelko::IndexException const& e) {
      EXPECT_STREQ(e.what(), "cannot access index 65 of an array with size 65");
   }
}

TEST(SetColl, OrderedAndSafeToWalkWhileRemoving) {
   Kiv::SetColl<int> s;
   for (int k : {3, 1, 2}) s.insert(k);
   EXPECT_FALSE(s.insert(2));
   std::vector<int> seen;
   s.forEach([&](int k) {
      seen.push_back(k);
      s.erase(k);
   });
   EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
   EXPECT_TRUE(s.empty());
}

}  // namespace

namespace {

TEST(HashedColl, RangeForWalksInInsertionOrder) {
   Kiv::HashedColl<std::string, int> c;
   for (auto const* k : {"b", "a", "c"}) c.set(k, static_cast<int>(c.size()));
   std::vector<std::string> keys;
   for (auto [k, v] : c) keys.push_back(k + std::to_string(v));
   EXPECT_EQ(keys, (std::vector<std::string>{"b0", "a1", "c2"}));
}

}  // namespace
