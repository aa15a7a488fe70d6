// Collection building blocks: order, replacement and walks that remove the
// current entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <random>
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

namespace {

// The walk rule, kept by sequence numbers: a walk goes on with the first
// entry still there that was added after the current one.
class OrderModel {
public:
   void set(int k, int) {
      if (seq_.contains(k)) return;
      seq_[k] = next_;
      order_[next_++] = k;
   }
   void erase(int k) {
      if (auto it = seq_.find(k); it != seq_.end()) {
         order_.erase(it->second);
         seq_.erase(it);
      }
   }
   void clear() {
      order_.clear();
      seq_.clear();
   }
   template <class Fn>
   void forEach(Fn&& fn) {
      for (auto o = order_.begin(); o != order_.end();) {
         auto const seq = o->first;
         fn(o->second, 0);
         o = order_.upper_bound(seq);
      }
   }

private:
   std::map<int, std::uint64_t> seq_;
   std::map<std::uint64_t, int> order_;
   std::uint64_t next_ = 0;
};

// Every key the collection holds, in order, by firstKey/nextKey and by
// range-for (which must agree).
std::vector<int> keysOf(Kiv::HashedColl<int, int> const& c) {
   std::vector<int> byNext, byRange;
   for (int const* k = c.firstKey(); k; k = c.nextKey(*k)) byNext.push_back(*k);
   for (auto [k, v] : c) byRange.push_back(k);
   EXPECT_EQ(byNext, byRange);
   return byNext;
}
std::vector<int> keysOf(OrderModel& m) {
   std::vector<int> out;
   m.forEach([&](int k, int) { out.push_back(k); });
   return out;
}

// Random walks, nested up to three deep, that remove the current entry,
// the next, others, everything, and add entries (old and new keys): what
// each walk visits, and the order left, as the rule says.
template <class Coll>
std::vector<int> randomWalks(Coll& c, unsigned seed) {
   std::mt19937 rng(seed);
   auto const pick = [&](int n) { return static_cast<int>(rng() % n); };
   std::vector<int> log;
   for (int k = 0; k < 8; ++k) c.set(k, 0);
   std::function<void(int)> walk = [&](int depth) {
      log.push_back(-1 - depth);
      c.forEach([&](int k, int) {
         log.push_back(k);
         if (log.size() > 2000) return;  // bounds what re-adding the current entry brings
         switch (pick(depth < 3 ? 7 : 6)) {
            case 0:
               c.erase(k);
               break;
            case 1:
               c.erase(pick(12));
               break;
            case 2:
               c.erase(k);
               c.set(k, 0);
               break;
            case 3:
               c.set(pick(12), 0);
               break;
            case 4:
               if (pick(8) == 0) c.clear();
               break;
            case 5:
               break;
            default:
               walk(depth + 1);
         }
      });
   };
   for (int round = 0; round < 4; ++round) walk(0);
   log.push_back(-100);
   for (int k : keysOf(c)) log.push_back(k);
   return log;
}

TEST(HashedColl, WalksThatChangeTheCollectionFollowTheInsertionOrderRule) {
   for (unsigned seed = 1; seed <= 300; ++seed) {
      Kiv::HashedColl<int, int> c;
      OrderModel m;
      ASSERT_EQ(randomWalks(c, seed), randomWalks(m, seed)) << "seed " << seed;
   }
}

TEST(HashedColl, WalkRemovingTheNextEntriesGoesOnWithTheFirstLeft) {
   Kiv::HashedColl<int, int> c;
   for (int k : {1, 2, 3, 4, 5}) c.set(k, 0);
   std::vector<int> seen;
   c.forEach([&](int k, int) {
      seen.push_back(k);
      if (k == 1) {
         c.erase(1);
         c.erase(2);
         c.erase(3);
      }
      if (k == 5) c.erase(4);  // behind the walk
   });
   EXPECT_EQ(seen, (std::vector<int>{1, 4, 5}));
   EXPECT_EQ(keysOf(c), (std::vector<int>{5}));
}

TEST(HashedColl, WalkRemovingTheLastEntryGoesOnWithOneAddedAfter) {
   Kiv::HashedColl<int, int> c;
   for (int k : {1, 2}) c.set(k, 0);
   std::vector<int> seen;
   c.forEach([&](int k, int) {
      seen.push_back(k);
      if (k == 2 && seen.size() == 2) {
         c.erase(2);
         c.set(1, 9);  // replaced: keeps its place, before the walk
         c.set(2, 0);  // re-added: at the end, after the walk
      }
   });
   EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
   EXPECT_EQ(keysOf(c), (std::vector<int>{1, 2}));
   EXPECT_EQ(*c.find(1), 9);
}

TEST(HashedColl, CopiesAndMovesKeepTheOrderAndOwnTheirEntries) {
   Kiv::HashedColl<int, int> c;
   for (int k : {4, 1, 3, 2}) c.set(k, k);
   c.erase(1);
   c.set(1, 10);
   Kiv::HashedColl<int, int> copy(c);
   c.erase(3);
   c.set(5, 5);
   EXPECT_EQ(keysOf(copy), (std::vector<int>{4, 3, 2, 1}));
   copy.set(6, 6);
   EXPECT_EQ(keysOf(c), (std::vector<int>{4, 2, 1, 5}));

   Kiv::HashedColl<int, int> assigned;
   assigned.set(9, 9);
   assigned = copy;
   EXPECT_EQ(keysOf(assigned), (std::vector<int>{4, 3, 2, 1, 6}));

   Kiv::HashedColl<int, int> moved(std::move(copy));
   EXPECT_TRUE(copy.empty());
   EXPECT_EQ(copy.firstKey(), nullptr);
   moved.erase(4);
   moved.set(7, 7);
   EXPECT_EQ(keysOf(moved), (std::vector<int>{3, 2, 1, 6, 7}));
   assigned = std::move(moved);
   EXPECT_EQ(keysOf(assigned), (std::vector<int>{3, 2, 1, 6, 7}));
   copy.set(8, 8);  // a moved-from collection is an empty one
   EXPECT_EQ(keysOf(copy), (std::vector<int>{8}));
}

}  // namespace

namespace {

using Ordered = Kiv::OrderedColl<std::string, int>;
using OrderedModel = std::map<std::string, int>;

OrderedModel contentsOf(Ordered const& c) {
   OrderedModel out;
   for (auto const& [k, v] : c) out.emplace_hint(out.end(), k, v);
   EXPECT_EQ(out.size(), c.size());
   return out;
}

// Sets k as the generated factories do (find, else set): true when added.
bool findOrSet(Ordered& c, std::string const& k, int v) {
   if (int* const seen = c.find(k)) {
      *seen = v;
      return false;
   }
   return c.set(k, v);
}

// An ordered collection against std::map under random lookups, sets,
// removals, copies and moves: a lookup that missed hands its place to the
// next set, which must still put its key in order, whatever came between.
TEST(OrderedColl, SetsAfterMissedLookupsKeepKeyOrderWhateverCameBetween) {
   for (unsigned seed = 1; seed <= 200; ++seed) {
      std::mt19937 rng(seed);
      auto const key = [&] { return "Ethernet" + std::to_string(rng() % 40); };
      Ordered c;
      OrderedModel model;
      auto const expectSet = [&](Ordered& into, std::string const& k, int v) {
         EXPECT_EQ(into.set(k, v), !model.contains(k)) << "seed " << seed << " key " << k;
         model[k] = v;
      };
      for (int step = 0; step < 300; ++step) {
         std::string const k = key();
         std::string const other = key();
         int const v = step;
         switch (rng() % 7) {
            case 0:
               EXPECT_EQ(findOrSet(c, k, v), !model.contains(k)) << "seed " << seed;
               model[k] = v;
               break;
            case 1:  // a miss, then a set of another key
               (void)c.contains(k);
               expectSet(c, other, v);
               break;
            case 2:  // a miss, then the entry beside its place goes
               (void)c.find(k);
               c.erase(other);
               model.erase(other);
               expectSet(c, k, v);
               break;
            case 3: {  // a miss, then a copy takes the key
               (void)c.find(k);
               Ordered copy(c);
               expectSet(copy, k, v);  // the model follows the copy from here
               (void)c.find(other);
               c = copy;
               expectSet(c, other, v);
               break;
            }
            case 4: {  // a miss, then a move there and back
               (void)c.find(k);
               Ordered moved(std::move(c));
               (void)moved.find(other);
               c = std::move(moved);
               expectSet(c, k, v);
               break;
            }
            case 5:
               c.erase(k);
               model.erase(k);
               break;
            default:
               if (rng() % 20 == 0) {
                  (void)c.find(k);
                  c.clear();
                  model.clear();
               }
               expectSet(c, k, v);
         }
         ASSERT_EQ(contentsOf(c), model) << "seed " << seed << " step " << step;
      }
   }
}

}  // namespace

namespace {

// Lookups through a cursor answer as plain lookups do, whatever order they
// come in and whatever was added or replaced between them; its holder
// resets it when it removes entries.
TEST(HashedColl, LookupsThroughACursorAnswerAsPlainLookups) {
   for (unsigned seed = 1; seed <= 200; ++seed) {
      std::mt19937 rng(seed);
      Kiv::HashedColl<std::string, int> c;
      Kiv::HashedColl<std::string, int> other;
      Kiv::HashedColl<std::string, int>::Cursor at;
      auto const key = [&] { return "Ethernet" + std::to_string(rng() % 24); };
      for (int step = 0; step < 300; ++step) {
         std::string const k = key();
         switch (rng() % 8) {
            case 0:
               c.erase(k);
               at = {};
               break;
            case 1:
               c.set(k, step);
               break;
            case 2:
               if (rng() % 4 == 0) {
                  std::swap(c, other);
                  at = {};
               }
               break;
            case 3: {  // a reader in insertion order, as along another walk
               std::vector<std::string> inOrder;
               for (auto [stored, v] : c) inOrder.push_back(stored);
               for (auto const& next : inOrder) {
                  int* const v = c.find(next, at);
                  ASSERT_TRUE(v) << "seed " << seed;
                  EXPECT_EQ(v, c.find(next)) << "seed " << seed;
                  if (rng() % 5 == 0) {
                     c.erase(next);
                     at = {};
                  }
               }
               break;
            }
            default:
               EXPECT_EQ(c.find(k, at), c.find(k)) << "seed " << seed << " step " << step;
         }
      }
   }
}

}  // namespace
